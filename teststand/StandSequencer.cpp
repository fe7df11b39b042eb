/*
 * Drives the stand's automatic sequences over one StandCycle, reading and writing its inputs,
 * display fields and request flags directly. The timed test run moves through TestRunStep once per
 * process tick, and SecondTick counts down how long each set point is held. The three collection
 * procedures move phase by phase through CollectionTick on the sequencer's own timer, and
 * SecondTick ends any phase that outlasts the give-up time. Most buttons only raise a request flag
 * that the cycle sends at its next tick. Parameter loads are asked for by flags and carried out in
 * ParameterLoads.
 */
#include "teststand/StandSequencer.h"

#include "teststand/StandCycle.h"

#include "common/Notifier.h"
#include "common/NumberText.h"
#include "teststand/Correction.h"

#include <cmath>

namespace corvane::stand {

namespace {

int IntValue(const QString& text) { return int(WholePart(LeadingNumber(text))); }

} // namespace

// The collection interval starts at the stand default. The timer's timeout feeds CollectionTick,
// so each procedure phase moves on at most once per interval.
StandSequencer::StandSequencer(StandCycle& cycle) : cycle_(cycle), collectionMs_(Timings{}.standCollectionMs)
{
    connect(&collectionTimer_, &QTimer::timeout, this, &StandSequencer::CollectionTick);
}

void StandSequencer::StartTimer()
{
    // Applies the on/off state and interval that SetCollectionTimer recorded, because that method
    // only touches the timer once the cycle has started.
    if (collectionOn_)
        collectionTimer_.start(collectionMs_);
}

void StandSequencer::StopTimer() { collectionTimer_.stop(); }

void StandSequencer::SetCollectionTimer(bool on, int intervalMs)
{
    // The state is recorded even before the cycle has started, so StartTimer can apply it later.
    collectionOn_ = on;
    collectionMs_ = intervalMs;
    if (!cycle_.started_)
        return;
    if (on)
        collectionTimer_.start(intervalMs);
    else
        collectionTimer_.stop();
}

void StandSequencer::RequestLimitLoads()
{
    ratedThrustLoad_ = true;
    speedLimitLoad_ = true;
}

// ---- parameter loads ------------------------------------------------------------------------

void StandSequencer::ParameterLoads()
{
    // A parameter the menus do not have is not read: menu 0, parameter 0 would put another
    // parameter's value in its place. One the ECU does not answer keeps the value the menu
    // table holds for this ECU.
    auto read = [this](const char* f1, const char* f2) -> std::optional<double> {
        const StandParam param = cycle_.ecu_.FindParameter(QLatin1String(f1), QLatin1String(f2));
        if (!param.found)
            return std::nullopt;
        cycle_.ecu_.ReadParameterValue(param);
        return cycle_.ecu_.ParameterValue(param);
    };
    if (speedLimitLoad_) {
        // Each load flag is cleared before its reads. A load broken off by Gone() is therefore not
        // retried at the next tick unless it is asked for again.
        speedLimitLoad_ = false;
        const auto minimum = read("Minimum", "RPM");
        if (cycle_.Gone())
            return;
        const auto maximum = read("Maximum", "RPM");
        if (cycle_.Gone())
            return;
        if (minimum)
            cycle_.inputs_.idleRpm = NumText(*minimum);
        if (maximum)
            cycle_.inputs_.maxRpm = NumText(*maximum);
        // InputsWritten runs even when neither limit was answered; fields without an answer keep
        // their text.
        cycle_.InputsWritten();
    }
    if (ratedThrustLoad_) {
        ratedThrustLoad_ = false;
        const auto thrust = read("Max-Thrust", "(N)");
        if (cycle_.Gone())
            return;
        if (thrust) {
            ratedThrust_ = float(*thrust);
            cycle_.inputs_.ratedThrust = SingleText(ratedThrust_);
        }
        // The correction factors are recomputed whether or not a thrust value came back.
        cycle_.UpdateCorrectionFactors();
    }
    if (engineLimitLoad_) {
        engineLimitLoad_ = false;
        const auto temp = read("MaxTemp", "MaxTemp");
        // After Gone(), the remaining reads are skipped, but any value already read is still
        // stored.
        const auto rpm = cycle_.Gone() ? std::nullopt : read("MaxRpm", "MaxRpm");
        const auto pump = cycle_.Gone() ? std::nullopt : read("MaxPump", "MaxPump");
        if (temp)
            ecuMaxTemp_ = float(*temp);
        if (rpm)
            ecuMaxRpm_ = float(*rpm);
        if (pump)
            ecuMaxPump_ = float(*pump);
    }
}

// ---- test run ---------------------------------------------------------------------------------

// The test run and the procedures drive a running engine: with the engine off they would
// alternate set points and log standstill rows without end. A start that goes ahead clears
// what the sequencer line said before.
bool StandSequencer::RefuseStart()
{
    // Returns true when the start is refused. The message names the turbine state only once
    // racGood_ says there is an engine reading.
    if (cycle_.EngineRunning()) {
        cycle_.display_.sequencerStatus.clear();
        return false;
    }
    cycle_.display_.sequencerStatus = QStringLiteral("Not started: the engine is not running (%1). Start the engine first.")
                                   .arg(cycle_.racGood_ ? QStringLiteral("turbine state ") + cycle_.display_.turbineState
                                                 : QStringLiteral("no engine reading yet"));
    cycle_.Changed();
    return true;
}

void StandSequencer::StartOrAbortTestRun()
{
    // With another ECU flagged, the button does nothing: no start and no abort.
    if (cycle_.display_.anotherEcu)
        return;
    // A running step becomes step 100, so the abort's idle request goes out at the next
    // TestRunStep rather than here.
    if (testStep_ != 0) {
        testStep_ = 100;
        cycle_.display_.testRunCaption = QStringLiteral("Start Test-Run");
    } else {
        if (RefuseStart())
            return;
        // cyclesLeft_ counts the repeats after the first idle-max pass. With cycles 2, step 3
        // lowers it 2→1→0 and then goes to step 100, so three passes run. With cycles 0, the
        // passes repeat without end.
        cyclesLeft_ = IntValue(cycle_.inputs_.cycles);
        cycle_.inputs_.testCycles = QString::number(cyclesLeft_);
        testStep_ = 1;
        cycle_.display_.testRunCaption = QStringLiteral("Abort Test-Run");
        cycle_.InputsWritten();
    }
    cycle_.Changed();
}

// A set point of the test run: one the ECU does not answer (or that falls in an outage) is
// dropped, never sent again after the outage, and the test run ends as at its give-up.
bool StandSequencer::SendTestRunSpeed(const QString& text)
{
    const double rpm = LeadingNumber(text);
    // No send is tried while the line is down. A refused or failed send falls through and ends the
    // test run.
    if (!cycle_.LineDown() && cycle_.SendSetPoint(StandCycle::SetPointKind::Speed, rpm))
        return true;
    // With the cycle gone, nothing more is changed and the caller stays at its step.
    if (cycle_.Gone())
        return false;
    // The step is saved for the give-up text before testStep_ is zeroed.
    const int step = testStep_;
    testStep_ = 0;
    stepSeconds_ = 0;
    cycle_.display_.testRunCaption = QStringLiteral("Start Test-Run");
    cycle_.inputs_.rpmSet = cycle_.inputs_.idleRpm;
    cycle_.RequestIdle(StandCycle::IdleRequest::Speed);
    cycle_.InputsWritten();
    GiveUp(QStringLiteral("Test run"),
           QStringLiteral("step %1: %2 not sent, the ECU does not answer").arg(step).arg(cycle_.SetPointText(StandCycle::SetPointKind::Speed, rpm)),
           QStringLiteral("idle speed"));
    return false;
}

// One step per tick.
void StandSequencer::TestRunStep()
{
    switch (testStep_) {
    case 1:
        // Step 1 commands idle speed and loads the idle hold time. If the send fails,
        // SendTestRunSpeed has already ended the run and testStep_ is 0.
        if (SendTestRunSpeed(cycle_.inputs_.idleRpm)) {
            stepSeconds_ = IntValue(cycle_.inputs_.idleTime);
            testStep_ = 2;
        }
        break;
    case 2:
        // Step 2 waits until SecondTick has counted the idle hold down to zero. It then logs a row
        // at idle before asking for maximum speed; an idle time of 0 moves on at the next tick.
        if (stepSeconds_ == 0) {
            cycle_.WriteRow();
            if (SendTestRunSpeed(cycle_.inputs_.maxRpm)) {
                stepSeconds_ = IntValue(cycle_.inputs_.maxRpmTime);
                testStep_ = 3;
            }
        }
        break;
    case 3:
        if (stepSeconds_ == 0) {
            cycle_.WriteRow();
            // The cycles input is read again at each pass end, so a changed value takes effect
            // here. 0 loops forever; otherwise the counter chooses between another pass and step
            // 100.
            const int cycles = IntValue(cycle_.inputs_.cycles);
            if (cycles != 0 && cyclesLeft_ != 0) {
                --cyclesLeft_;
                cycle_.inputs_.testCycles = QString::number(cyclesLeft_);
                cycle_.InputsWritten();
                testStep_ = 1;
            } else {
                testStep_ = cycles == 0 ? 1 : 100;
            }
        }
        break;
    case 100:
        // The abort's idle request: kept until the ECU has answered it.
        cycle_.RequestIdle(StandCycle::IdleRequest::Speed);
        cycle_.ServeIdleRequest();
        cycle_.display_.testRunCaption = QStringLiteral("Start Test-Run");
        stepSeconds_ = 0;
        // Step 0 falls to the default case and does nothing until the next start.
        testStep_ = 0;
        cycle_.Changed();
        break;
    default:
        break;
    }
}

void StandSequencer::SecondTick()
{
    // The hold countdown stops at zero, which is the value steps 2 and 3 wait for.
    if (stepSeconds_ > 0)
        --stepSeconds_;
    // A procedure's waiting phase (its speed, its sampling) ends at the give-up time. A test
    // run never waits: a set point the ECU does not answer ends it at once.
    if (collectMode_ != 0 && ++waitSeconds_ >= cycle_.timings_.giveUpSeconds) {
        // Phase 2 is sampling in every procedure, and phase 5 only in mode 1. Every other phase
        // counts as still waiting for its target. SetPhase resets waitSeconds_, so with a give-up
        // time of 60 the 60th second spent in one phase ends the procedure.
        const bool sampling = collectPhase_ == 2 || (collectMode_ == 1 && collectPhase_ == 5);
        // Mode 1 names its rpm set point; the percent procedures name their percent.
        const QString target = collectMode_ == 1 ? QStringLiteral("%1 rpm").arg(cycle_.inputs_.rpmSet.trimmed())
                                                 : QStringLiteral("%1 %").arg(cycle_.inputs_.rpmPerc.trimmed());
        EndProcedure(sampling ? QStringLiteral("sampling at %1 not finished within %2 s (no steady measurement)")
                                    .arg(target)
                                    .arg(cycle_.timings_.giveUpSeconds)
                              : QStringLiteral("%1 not reached within %2 s").arg(target).arg(cycle_.timings_.giveUpSeconds));
    }
}

// Giving up: the protocol says why, and so do the sequencer line and a message.
void StandSequencer::GiveUp(const QString& what, const QString& reason, const QString& requested)
{
    // The protocol line says "stopped" and the status line says "given up". Notice carries the
    // status text.
    const QString text = QStringLiteral("%1 stopped: %2; %3 requested").arg(what, reason, requested);
    cycle_.protocol_.Note(cycle_.Header(), cycle_.inputs_.columns, text);
    cycle_.display_.sequencerStatus = QStringLiteral("%1 given up: %2; %3 requested").arg(what, reason, requested);
    cycle_.Changed();
    Q_EMIT cycle_.Notice(cycle_.display_.sequencerStatus);
}

// ---- set-point buttons --------------------------------------------------------------------------

void StandSequencer::StartEngine()
{
    // Starting the engine also queues reading the speed limits and rated thrust at the next
    // ParameterLoads.
    cycle_.startRequest_ = true;
    ratedThrustLoad_ = true;
    speedLimitLoad_ = true;
}

void StandSequencer::StopEngine() { cycle_.stopRequest_ = true; }

void StandSequencer::SetRpm() { cycle_.speedRequest_ = true; }

void StandSequencer::SetPercent() { cycle_.percentRequest_ = true; }

void StandSequencer::EmergencyStop()
{
    if (cycle_.display_.anotherEcu)
        return;
    // StopTests clears the start, speed and percent requests first, so only the stop request is
    // left pending.
    StopTests(QStringLiteral("Test stopped: emergency stop (F12)"));
    cycle_.stopRequest_ = true; // goes out again until the ECU has answered it
    cycle_.Changed();
}

// Ends a running test run or procedure, with a protocol line saying why; no set point, percent
// or start request is left to follow.
void StandSequencer::StopTests(const QString& why)
{
    // A protocol line is written only when a test run or procedure was running. The requests,
    // steps and procedure state are reset either way.
    if (testStep_ != 0 || collectMode_ != 0)
        cycle_.protocol_.Note(cycle_.Header(), cycle_.inputs_.columns, why);
    cycle_.speedRequest_ = cycle_.percentRequest_ = cycle_.startRequest_ = false;
    testStep_ = stepSeconds_ = 0;
    cycle_.display_.testRunCaption = QStringLiteral("Start Test-Run");
    collectMode_ = collectPhase_ = 0;
    SetCollectionTimer(false, collectionMs_);
    // All three procedure buttons come back unless another ECU is flagged.
    cycle_.display_.collect2PointEnabled = cycle_.display_.collectIncrEnabled = cycle_.display_.sweepEnabled = !cycle_.display_.anotherEcu;
}

void StandSequencer::PercentUp()
{
    // The current percent is cut to a whole number, the increment is added, the sum is rounded and
    // then capped at 100. For example, 95 plus 10 gives 100.
    const double percent = std::min<double>(100, RoundEven(IntValue(cycle_.inputs_.rpmPerc) + LeadingNumber(cycle_.inputs_.incrPerc)));
    cycle_.inputs_.rpmPerc = NumText(percent);
    cycle_.percentRequest_ = true;
    cycle_.InputsWritten();
}

void StandSequencer::PercentDown()
{
    // Works like PercentUp with the decrement, floored at 0. For example, 5 minus 10 gives 0.
    const double percent = std::max<double>(0, RoundEven(IntValue(cycle_.inputs_.rpmPerc) - LeadingNumber(cycle_.inputs_.decrPerc)));
    cycle_.inputs_.rpmPerc = NumText(percent);
    cycle_.percentRequest_ = true;
    cycle_.InputsWritten();
}

// "100%" and "0%" end a running procedure; all three procedure buttons come back.
void StandSequencer::Percent100() { PercentEndingProcedure(QStringLiteral(" 100")); }

void StandSequencer::Percent0() { PercentEndingProcedure(QStringLiteral(" 0")); }

void StandSequencer::PercentEndingProcedure(const QString& percent)
{
    // The percent text is stored exactly as given. collectMode_ is cleared, but collectPhase_
    // stays until SetPhase runs at the next start.
    cycle_.inputs_.rpmPerc = percent;
    cycle_.percentRequest_ = true;
    collectMode_ = 0;
    cycle_.display_.sweepEnabled = cycle_.display_.collect2PointEnabled = cycle_.display_.collectIncrEnabled = !cycle_.display_.anotherEcu;
    SetCollectionTimer(false, collectionMs_);
    cycle_.InputsWritten();
    cycle_.Changed();
}

// ---- data-collection procedures ------------------------------------------------------------------

void StandSequencer::CollectIdleMax()
{
    // Mode 1 also queues reloading the speed limits and rated thrust. Each procedure disables only
    // its own button.
    if (cycle_.display_.anotherEcu || RefuseStart())
        return;
    ratedThrustLoad_ = true;
    speedLimitLoad_ = true;
    collectMode_ = 1;
    SetPhase(0);
    cycle_.display_.collect2PointEnabled = false;
    SetCollectionTimer(true, collectionMs_);
    cycle_.Changed();
}

void StandSequencer::CollectAndIncrement()
{
    if (cycle_.display_.anotherEcu || RefuseStart())
        return;
    collectMode_ = 2;
    SetPhase(0);
    cycle_.display_.collectIncrEnabled = false;
    SetCollectionTimer(true, collectionMs_);
    cycle_.Changed();
}

void StandSequencer::Sweep()
{
    if (cycle_.display_.anotherEcu || RefuseStart())
        return;
    collectMode_ = 3;
    SetPhase(0);
    cycle_.display_.sweepEnabled = false;
    SetCollectionTimer(true, collectionMs_);
    cycle_.Changed();
}

// The request is out and the set speed read back well after it (a collection tick can come
// while the tick that sent the request still waits for its engine read, and the first read may
// still show the old set speed).
bool StandSequencer::Reached(bool requestPending, double k) const
{
    // Returns false while the request is pending, while read-backs are outstanding, or while the
    // read-back set speed is zero. Otherwise it is true when the measured speed lies within k of
    // the set speed: a set speed of 100000 with k 0.03 accepts 97500, a difference of 2500 against
    // 3000.
    return !requestPending && cycle_.readBacksPending_ == 0 && cycle_.setRpm1_ != 0 && std::fabs(double(cycle_.rpm1_) - double(cycle_.setRpm1_)) < k * double(cycle_.setRpm1_);
}

void StandSequencer::StartSampling()
{
    // The timer switches to 100 ms so the end of sampling, seen as takeSamples going false, is
    // noticed quickly.
    cycle_.SetTakeSamples(true);
    SetCollectionTimer(true, 100);
}

void StandSequencer::SetPhase(int phase)
{
    // Each phase change restarts the give-up count in SecondTick.
    collectPhase_ = phase;
    waitSeconds_ = 0;
}

void StandSequencer::EndProcedure(const QString& giveUpReason)
{
    // The mode is saved first because PercentEndingProcedure clears collectMode_.
    const int mode = collectMode_;
    if (cycle_.inputs_.takeSamples)
        cycle_.SetTakeSamples(false); // a sampling run given up writes nothing more
    // Mode 1 returns to idle speed and brings back only its own button. Modes 2 and 3 fall back to
    // 0 % with an idle request by percent.
    if (mode == 1) {
        cycle_.inputs_.rpmSet = cycle_.inputs_.idleRpm;
        cycle_.RequestIdle(StandCycle::IdleRequest::Speed);
        cycle_.display_.collect2PointEnabled = true;
        SetCollectionTimer(false, collectionMs_);
        collectMode_ = 0;
        cycle_.InputsWritten();
    } else {
        PercentEndingProcedure(QStringLiteral(" 0")); // ends the procedure, its button back
        cycle_.RequestIdle(StandCycle::IdleRequest::Percent);
    }
    // An empty reason ends the procedure quietly, with no protocol line and no message.
    if (!giveUpReason.isEmpty())
        GiveUp(QStringLiteral("Procedure"), giveUpReason, mode == 1 ? QStringLiteral("idle speed") : QStringLiteral("0 %"));
    cycle_.Changed();
}

void StandSequencer::CollectionTick()
{
    // Mode 1 samples at idle and then at maximum speed. Mode 2 samples once at the present percent
    // and then steps the percent up. Mode 3 samples and steps up until 100 %, then returns to 0 %.
    switch (collectMode_) {
    case 1:
        switch (collectPhase_) {
        case 0:
            // Phase 0 lasts one tick. The speed request goes out at the cycle's next tick, and the
            // timer slows to 1 s while the speed settles.
            cycle_.inputs_.rpmSet = cycle_.inputs_.idleRpm;
            cycle_.speedRequest_ = true;
            SetCollectionTimer(true, 1000);
            cycle_.InputsWritten();
            SetPhase(1);
            break;
        case 1:
            // Idle counts as reached within 3 %; maximum speed, further below, needs 1 %.
            if (Reached(cycle_.speedRequest_, 0.03)) {
                StartSampling();
                SetPhase(2);
            }
            break;
        case 2:
            if (!cycle_.inputs_.takeSamples)
                SetPhase(3);
            break;
        case 3:
            cycle_.inputs_.rpmSet = cycle_.inputs_.maxRpm;
            cycle_.speedRequest_ = true;
            SetCollectionTimer(true, 1000);
            // Clearing the read-back set speed keeps Reached false until a new set speed has been
            // read. Without this, the idle set point still being reported could pass as maximum
            // reached.
            cycle_.setRpm1_ = 0;
            cycle_.InputsWritten();
            SetPhase(4);
            break;
        case 4:
            if (Reached(cycle_.speedRequest_, 0.01)) {
                StartSampling();
                SetPhase(5);
            }
            break;
        case 5:
            if (!cycle_.inputs_.takeSamples) {
                cycle_.inputs_.rpmSet = cycle_.inputs_.idleRpm;
                cycle_.RequestIdle(StandCycle::IdleRequest::Speed);
                cycle_.display_.collect2PointEnabled = true;
                SetCollectionTimer(false, collectionMs_);
                // After both samplings, the engine limits are queued for the next ParameterLoads.
                engineLimitLoad_ = true;
                collectMode_ = 0;
                cycle_.InputsWritten();
            }
            break;
        }
        break;
    case 2:
        switch (collectPhase_) {
        case 0:
            SetCollectionTimer(true, 100);
            cycle_.percentRequest_ = true;
            SetPhase(1);
            break;
        case 1:
            if (Reached(cycle_.percentRequest_, 0.02)) {
                StartSampling();
                SetPhase(2);
            }
            break;
        case 2:
            if (!cycle_.inputs_.takeSamples) {
                // PercentUp raises the percent and sets the percent request, so the next step's
                // set point is already on its way when the button comes back.
                PercentUp();
                cycle_.display_.collectIncrEnabled = true;
                SetCollectionTimer(false, collectionMs_);
                collectMode_ = 0;
            }
            break;
        }
        break;
    case 3:
        switch (collectPhase_) {
        case 0:
            // The sweep checks every 500 ms while the speed settles.
            SetCollectionTimer(true, 500);
            cycle_.percentRequest_ = true;
            SetPhase(1);
            break;
        case 1:
            if (Reached(cycle_.percentRequest_, 0.01)) {
                StartSampling();
                SetPhase(2);
            }
            break;
        case 2:
            if (!cycle_.inputs_.takeSamples) {
                // The sweep ends after sampling at 100 %. Otherwise it steps up and goes back to
                // phase 0, which sends the new percent again.
                if (LeadingNumber(cycle_.inputs_.rpmPerc) == 100) {
                    PercentEndingProcedure(QStringLiteral(" 0"));
                    cycle_.RequestIdle(StandCycle::IdleRequest::Percent);
                } else {
                    PercentUp();
                    SetPhase(0);
                }
            }
            break;
        }
        break;
    default:
        break;
    }
    // Each tick reports a change, whatever the mode.
    cycle_.Changed();
}

} // namespace corvane::stand
