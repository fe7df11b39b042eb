// The test-run sequencer, the data-collection procedures, the parameter loads and the set-point
// buttons of the test stand.
#include "teststand/StandCycle.h"

#include "common/Notifier.h"
#include "common/NumberText.h"
#include "teststand/Correction.h"

#include <QDateTime>
#include <cmath>

namespace corvane::stand {

namespace {

int IntValue(const QString& text) { return int(WholePart(LeadingNumber(text))); }

} // namespace

// ---- parameter loads ------------------------------------------------------------------------

void StandCycle::ParameterLoads()
{
    // A parameter the menus do not have is not read: menu 0, parameter 0 would put another
    // parameter's value in its place. One the ECU does not answer keeps the value the menu
    // table holds for this ECU.
    auto read = [this](const char* f1, const char* f2) -> std::optional<double> {
        const StandParam param = ecu_.FindParameter(QLatin1String(f1), QLatin1String(f2));
        if (!param.found)
            return std::nullopt;
        ecu_.ReadParameterValue(param);
        return ecu_.ParameterValue(param);
    };
    if (speedLimitLoad_) {
        speedLimitLoad_ = false;
        const auto minimum = read("Minimum", "RPM");
        if (Gone())
            return;
        const auto maximum = read("Maximum", "RPM");
        if (Gone())
            return;
        if (minimum)
            inputs_.idleRpm = NumText(*minimum);
        if (maximum)
            inputs_.maxRpm = NumText(*maximum);
        InputsWritten();
    }
    if (ratedThrustLoad_) {
        ratedThrustLoad_ = false;
        const auto thrust = read("Max-Thrust", "(N)");
        if (Gone())
            return;
        if (thrust) {
            ratedThrust_ = float(*thrust);
            inputs_.ratedThrust = SingleText(ratedThrust_);
        }
        UpdateCorrectionFactors();
    }
    if (engineLimitLoad_) {
        engineLimitLoad_ = false;
        const auto temp = read("MaxTemp", "MaxTemp");
        const auto rpm = Gone() ? std::nullopt : read("MaxRpm", "MaxRpm");
        const auto pump = Gone() ? std::nullopt : read("MaxPump", "MaxPump");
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
bool StandCycle::RefuseStart()
{
    if (EngineRunning()) {
        display_.sequencerStatus.clear();
        return false;
    }
    display_.sequencerStatus = QStringLiteral("Not started: the engine is not running (%1). Start the engine first.")
                                   .arg(racGood_ ? QStringLiteral("turbine state ") + display_.turbineState
                                                 : QStringLiteral("no engine reading yet"));
    Changed();
    return true;
}

void StandCycle::StartOrAbortTestRun()
{
    if (display_.anotherEcu)
        return;
    if (testStep_ != 0) {
        testStep_ = 100;
        display_.testRunCaption = QStringLiteral("Start Test-Run");
    } else {
        if (RefuseStart())
            return;
        cyclesLeft_ = IntValue(inputs_.cycles);
        inputs_.testCycles = QString::number(cyclesLeft_);
        testStep_ = 1;
        display_.testRunCaption = QStringLiteral("Abort Test-Run");
        InputsWritten();
    }
    Changed();
}

// A set point of the test run: one the ECU does not answer (or that falls in an outage) is
// dropped, never sent again after the outage, and the test run ends as at its give-up.
bool StandCycle::SendTestRunSpeed(const QString& text)
{
    const double rpm = LeadingNumber(text);
    if (!LineDown() && SendSetPoint(SetPointKind::Speed, rpm))
        return true;
    if (Gone())
        return false;
    const int step = testStep_;
    testStep_ = 0;
    stepSeconds_ = 0;
    display_.testRunCaption = QStringLiteral("Start Test-Run");
    inputs_.rpmSet = inputs_.idleRpm;
    RequestIdle(IdleRequest::Speed);
    InputsWritten();
    GiveUp(QStringLiteral("Test run"),
           QStringLiteral("step %1: %2 not sent, the ECU does not answer").arg(step).arg(SetPointText(SetPointKind::Speed, rpm)),
           QStringLiteral("idle speed"));
    return false;
}

// One step per tick.
void StandCycle::TestRunStep()
{
    switch (testStep_) {
    case 1:
        if (SendTestRunSpeed(inputs_.idleRpm)) {
            stepSeconds_ = IntValue(inputs_.idleTime);
            testStep_ = 2;
        }
        break;
    case 2:
        if (stepSeconds_ == 0) {
            WriteRow();
            if (SendTestRunSpeed(inputs_.maxRpm)) {
                stepSeconds_ = IntValue(inputs_.maxRpmTime);
                testStep_ = 3;
            }
        }
        break;
    case 3:
        if (stepSeconds_ == 0) {
            WriteRow();
            const int cycles = IntValue(inputs_.cycles);
            if (cycles != 0 && cyclesLeft_ != 0) {
                --cyclesLeft_;
                inputs_.testCycles = QString::number(cyclesLeft_);
                InputsWritten();
                testStep_ = 1;
            } else {
                testStep_ = cycles == 0 ? 1 : 100;
            }
        }
        break;
    case 100:
        // The abort's idle request: kept until the ECU has answered it.
        RequestIdle(IdleRequest::Speed);
        ServeIdleRequest();
        display_.testRunCaption = QStringLiteral("Start Test-Run");
        stepSeconds_ = 0;
        testStep_ = 0;
        Changed();
        break;
    default:
        break;
    }
}

void StandCycle::SecondTick()
{
    display_.date = QStringLiteral("Date: ") + DateTimeText(QDateTime::currentDateTime());
    if (stepSeconds_ > 0)
        --stepSeconds_;
    // A procedure's waiting phase (its speed, its sampling) ends at the give-up time. A test
    // run never waits: a set point the ECU does not answer ends it at once.
    if (collectMode_ != 0 && ++waitSeconds_ >= timings_.giveUpSeconds) {
        const bool sampling = collectPhase_ == 2 || (collectMode_ == 1 && collectPhase_ == 5);
        const QString target = collectMode_ == 1 ? QStringLiteral("%1 rpm").arg(inputs_.rpmSet.trimmed())
                                                 : QStringLiteral("%1 %").arg(inputs_.rpmPerc.trimmed());
        EndProcedure(sampling ? QStringLiteral("sampling at %1 not finished within %2 s (no steady measurement)")
                                    .arg(target)
                                    .arg(timings_.giveUpSeconds)
                              : QStringLiteral("%1 not reached within %2 s").arg(target).arg(timings_.giveUpSeconds));
    }
    Changed();
}

// Giving up: the protocol says why, and so do the sequencer line and a message.
void StandCycle::GiveUp(const QString& what, const QString& reason, const QString& requested)
{
    const QString text = QStringLiteral("%1 stopped: %2; %3 requested").arg(what, reason, requested);
    protocol_.Note(Header(), inputs_.columns, text);
    display_.sequencerStatus = QStringLiteral("%1 given up: %2; %3 requested").arg(what, reason, requested);
    Changed();
    Q_EMIT Notice(display_.sequencerStatus);
}

// ---- set-point buttons --------------------------------------------------------------------------

void StandCycle::StartEngine()
{
    startRequest_ = true;
    ratedThrustLoad_ = true;
    speedLimitLoad_ = true;
}

void StandCycle::StopEngine() { stopRequest_ = true; }

void StandCycle::EmergencyStop()
{
    if (display_.anotherEcu)
        return;
    StopTests(QStringLiteral("Test stopped: emergency stop (F12)"));
    stopRequest_ = true; // goes out again until the ECU has answered it
    Changed();
}

// Ends a running test run or procedure, with a protocol line saying why; no set point, percent
// or start request is left to follow.
void StandCycle::StopTests(const QString& why)
{
    if (testStep_ != 0 || collectMode_ != 0)
        protocol_.Note(Header(), inputs_.columns, why);
    speedRequest_ = percentRequest_ = startRequest_ = false;
    testStep_ = stepSeconds_ = 0;
    display_.testRunCaption = QStringLiteral("Start Test-Run");
    collectMode_ = collectPhase_ = 0;
    SetCollectionTimer(false, collectionMs_);
    display_.collect2PointEnabled = display_.collectIncrEnabled = display_.sweepEnabled = !display_.anotherEcu;
}

void StandCycle::PercentUp()
{
    const double percent = std::min<double>(100, RoundEven(IntValue(inputs_.rpmPerc) + LeadingNumber(inputs_.incrPerc)));
    inputs_.rpmPerc = NumText(percent);
    percentRequest_ = true;
    InputsWritten();
}

void StandCycle::PercentDown()
{
    const double percent = std::max<double>(0, RoundEven(IntValue(inputs_.rpmPerc) - LeadingNumber(inputs_.decrPerc)));
    inputs_.rpmPerc = NumText(percent);
    percentRequest_ = true;
    InputsWritten();
}

// "100%" and "0%" end a running procedure; all three procedure buttons come back.
void StandCycle::Percent100() { PercentEndingProcedure(QStringLiteral(" 100")); }

void StandCycle::Percent0() { PercentEndingProcedure(QStringLiteral(" 0")); }

void StandCycle::PercentEndingProcedure(const QString& percent)
{
    inputs_.rpmPerc = percent;
    percentRequest_ = true;
    collectMode_ = 0;
    display_.sweepEnabled = display_.collect2PointEnabled = display_.collectIncrEnabled = !display_.anotherEcu;
    SetCollectionTimer(false, collectionMs_);
    InputsWritten();
    Changed();
}

// ---- data-collection procedures ------------------------------------------------------------------

void StandCycle::CollectIdleMax()
{
    if (display_.anotherEcu || RefuseStart())
        return;
    ratedThrustLoad_ = true;
    speedLimitLoad_ = true;
    collectMode_ = 1;
    SetPhase(0);
    display_.collect2PointEnabled = false;
    SetCollectionTimer(true, collectionMs_);
    Changed();
}

void StandCycle::CollectAndIncrement()
{
    if (display_.anotherEcu || RefuseStart())
        return;
    collectMode_ = 2;
    SetPhase(0);
    display_.collectIncrEnabled = false;
    SetCollectionTimer(true, collectionMs_);
    Changed();
}

void StandCycle::Sweep()
{
    if (display_.anotherEcu || RefuseStart())
        return;
    collectMode_ = 3;
    SetPhase(0);
    display_.sweepEnabled = false;
    SetCollectionTimer(true, collectionMs_);
    Changed();
}

// The request is out and the set speed read back well after it (a collection tick can come
// while the tick that sent the request still waits for its engine read, and the first read may
// still show the old set speed).
bool StandCycle::Reached(bool requestPending, double k) const
{
    return !requestPending && readBacksPending_ == 0 && setRpm1_ != 0 && std::fabs(double(rpm1_) - double(setRpm1_)) < k * double(setRpm1_);
}

void StandCycle::StartSampling()
{
    SetTakeSamples(true);
    SetCollectionTimer(true, 100);
}

void StandCycle::SetPhase(int phase)
{
    collectPhase_ = phase;
    waitSeconds_ = 0;
}

void StandCycle::EndProcedure(const QString& giveUpReason)
{
    const int mode = collectMode_;
    if (inputs_.takeSamples)
        SetTakeSamples(false); // a sampling run given up writes nothing more
    if (mode == 1) {
        inputs_.rpmSet = inputs_.idleRpm;
        RequestIdle(IdleRequest::Speed);
        display_.collect2PointEnabled = true;
        SetCollectionTimer(false, collectionMs_);
        collectMode_ = 0;
        InputsWritten();
    } else {
        PercentEndingProcedure(QStringLiteral(" 0")); // ends the procedure, its button back
        RequestIdle(IdleRequest::Percent);
    }
    if (!giveUpReason.isEmpty())
        GiveUp(QStringLiteral("Procedure"), giveUpReason, mode == 1 ? QStringLiteral("idle speed") : QStringLiteral("0 %"));
    Changed();
}

void StandCycle::CollectionTick()
{
    switch (collectMode_) {
    case 1:
        switch (collectPhase_) {
        case 0:
            inputs_.rpmSet = inputs_.idleRpm;
            speedRequest_ = true;
            SetCollectionTimer(true, 1000);
            InputsWritten();
            SetPhase(1);
            break;
        case 1:
            if (Reached(speedRequest_, 0.03)) {
                StartSampling();
                SetPhase(2);
            }
            break;
        case 2:
            if (!inputs_.takeSamples)
                SetPhase(3);
            break;
        case 3:
            inputs_.rpmSet = inputs_.maxRpm;
            speedRequest_ = true;
            SetCollectionTimer(true, 1000);
            setRpm1_ = 0;
            InputsWritten();
            SetPhase(4);
            break;
        case 4:
            if (Reached(speedRequest_, 0.01)) {
                StartSampling();
                SetPhase(5);
            }
            break;
        case 5:
            if (!inputs_.takeSamples) {
                inputs_.rpmSet = inputs_.idleRpm;
                RequestIdle(IdleRequest::Speed);
                display_.collect2PointEnabled = true;
                SetCollectionTimer(false, collectionMs_);
                engineLimitLoad_ = true;
                collectMode_ = 0;
                InputsWritten();
            }
            break;
        }
        break;
    case 2:
        switch (collectPhase_) {
        case 0:
            SetCollectionTimer(true, 100);
            percentRequest_ = true;
            SetPhase(1);
            break;
        case 1:
            if (Reached(percentRequest_, 0.02)) {
                StartSampling();
                SetPhase(2);
            }
            break;
        case 2:
            if (!inputs_.takeSamples) {
                PercentUp();
                display_.collectIncrEnabled = true;
                SetCollectionTimer(false, collectionMs_);
                collectMode_ = 0;
            }
            break;
        }
        break;
    case 3:
        switch (collectPhase_) {
        case 0:
            SetCollectionTimer(true, 500);
            percentRequest_ = true;
            SetPhase(1);
            break;
        case 1:
            if (Reached(percentRequest_, 0.01)) {
                StartSampling();
                SetPhase(2);
            }
            break;
        case 2:
            if (!inputs_.takeSamples) {
                if (LeadingNumber(inputs_.rpmPerc) == 100) {
                    PercentEndingProcedure(QStringLiteral(" 0"));
                    RequestIdle(IdleRequest::Percent);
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
    Changed();
}

} // namespace corvane::stand
