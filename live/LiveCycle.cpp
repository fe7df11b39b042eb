/*
 * Runs the live window's poll cycle. Load reads the pulse constants and identity. Run does
 * StartUp, then loops: each turn runs the fast or slow tick whose timer raised its flag, then
 * waits in a nested event loop for the next flag. Ticks read the ECU through Send and ReRead,
 * decode the replies into display_ and run_, feed the strip series and the recorder, and publish
 * every change through Changed. Once a close is requested inside a load, start-up or turn, Send
 * and ReRead throw TurnAbandoned, which drops the rest of that work. After the loop, Leave and
 * Unload stop the timers and deliver the leave lines once per run.
 */
#include "live/LiveCycle.h"

#include "common/Modes.h"
#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/RacReply.h"
#include "live/LiveFormat.h"
#include "live/LiveRecording.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QtGlobal>
#include <cmath>

namespace corvane {

namespace {

// Thrown when the operator asked to close while a turn was still sending: the rest of the
// turn is dropped so that a slow or silent ECU does not hold the window open.
class TurnAbandoned : public LiveFault {
public:
    // Run catches this type ahead of the generic exception handler, so a close never counts as an
    // abandoned turn.
    TurnAbandoned() : LiveFault("close requested") {}
};

constexpr double kSpan = StripSeries::kSpanSeconds;

} // namespace

// All intervals come from the channel's timing. The fast and slow timeouts go through
// RaiseLoopFlag, so a waiting loop wakes at once. The GPS timeout only sets its flag, and the next
// fast tick picks it up.
LiveCycle::LiveCycle(CommandChannel& channel, LiveEcuAccess& ecu, GpsAltitudeStats& gpsStats, QObject* parent)
    : QObject(parent), channel_(channel), ecu_(ecu), gps_(gpsStats)
{
    fastTimer_.setInterval(channel_.Timing().liveFastTickMs);
    slowTimer_.setInterval(channel_.Timing().liveSlowTickMs);
    gpsTimer_.setInterval(channel_.Timing().liveGpsTickMs);
    connect(&fastTimer_, &QTimer::timeout, this, [this] { RaiseLoopFlag(FastTickDue); });
    connect(&slowTimer_, &QTimer::timeout, this, [this] { RaiseLoopFlag(SlowTickDue); });
    connect(&gpsTimer_, &QTimer::timeout, this, [this] { GpsTickDue = true; });
    staleTimer_.setInterval(channel_.Timing().liveStaleTickMs);
    // Runs beside the loop, so the stale mark and its seconds keep moving while a read is blocked.
    // Changed fires only when either one moved, for example staleSeconds going from 2 to 3.
    connect(&staleTimer_, &QTimer::timeout, this, [this] {
        const bool was = display_.stale;
        const int seconds = display_.staleSeconds;
        UpdateStale();
        if (display_.stale != was || display_.staleSeconds != seconds)
            Changed();
    });
    // Started here so SinceCycleStart has a value before StartUp restarts it.
    cycleClock_.start();
}

// Pairs with the StopExchanges that RequestClose issues on the channel.
LiveCycle::~LiveCycle()
{
    // A window torn down in the middle of a close must not leave the line closed to others.
    if (CloseRequested)
        channel_.AllowExchanges();
}

// ---- exchanges --------------------------------------------------------------------------

bool LiveCycle::Exchange(const QString& command, Reply* reply)
{
    // The reply is copied out even when it is not good; only the return value tells a good reply
    // from a bad one.
    const Reply answer = Send(command);
    if (reply)
        *reply = answer;
    return answer.Good();
}

Reply LiveCycle::Send(const QString& command)
{
    // Throws only inside a load, start-up or turn. Outside them, as for the leave lines sent from
    // Unload after the loop, commands still go out.
    if (CloseRequested && (inTurn_ || loading_ || startingUp_))
        throw TurnAbandoned();
    return channel_.SendCommand(command);
}

// `step` must be a valid index into startPulseStepsMs.
void LiveCycle::StartSequencePause(int step) { channel_.WaitMs(channel_.Timing().startPulseStepsMs[step]); }

// Has the ECU access read the parameter again, then returns the value it now holds. Closes are
// checked exactly as in Send.
double LiveCycle::ReRead(ParamLocation location)
{
    if (CloseRequested && (inTurn_ || loading_ || startingUp_))
        throw TurnAbandoned();
    ecu_.ReadParameterValue(location);
    return ecu_.ParameterValue(location);
}

// ---- window load --------------------------------------------------------------------------

void LiveCycle::Load()
{
    // The window is on screen while it loads: what the operator does meanwhile (the exchanges
    // below wait in the event loop) is kept for the run, a close included.
    loading_ = true;
    // Cleared only here at the start, so a close asked for during the exchanges below is still set
    // when Run begins.
    CloseRequested = false;
    // Every run starts as a freshly loaded window: PC control off, nothing decoded yet.
    display_ = LiveDisplay{};
    run_ = LiveRunValues{};
    linkDown_ = false;
    // Until the first good RAC, UpdateStale takes the stale mark from linkDown_ alone, and
    // HadGoodRead reports false.
    lastGood_.invalidate();
    for (StripSeries& series : series_)
        series.Clear();
    gpsTimer_.stop();
    FastTickDue = GpsTickDue = SlowTickDue = false;
    control_.BeginRun();
    // StartUp later replaces this with the identity's CapFlag2.
    display_.showGpsVisible = (ecu_.ModeBits() & Modes::kMasterBit) != 0;
    unloaded_ = false;
    // An ECU the last window left under PC control, whose hand-back lines could not be
    // delivered yet, is still under PC control: this window takes it over from there, and the
    // lines go out again when it closes.
    QStringList withdrawn;
    // The owed lines are taken back only when the last window left the ECU under PC control. They
    // are kept here so they can be owed again below.
    if (control_.LeftUnderPc() && leave_.Withdraw(LeaveLines()))
        withdrawn = LeaveLines();
    // Stays empty when RSP fails or the load is closed first; AdoptPulses then receives nullptr.
    std::optional<Reply> rsp;
    try {
        Reply reply;
        if (Exchange(QStringLiteral("1,RSP,0"), &reply))
            rsp = reply;
        // Catches a close that arrived while the RSP exchange waited. Send only throws if the
        // close came before the exchange, so the identity read is skipped either way.
        if (CloseRequested)
            throw TurnAbandoned();
        ecu_.ReadIdentity();
    } catch (const TurnAbandoned&) {
        // Closed while loading: the run that follows leaves at once.
    }
    control_.AdoptPulses(rsp ? &*rsp : nullptr);
    // Another ECU answers: the lines stay owed to the old one.
    if (!withdrawn.isEmpty() && !control_.ResumeUnderPc())
        leave_.Owe(withdrawn);
    // Built from whatever identity is held, which is the earlier one if the read was skipped.
    display_.typeInfo = TypeInfoLine(Id());
    control_.UpdateAvailability();
    fastTimer_.setInterval(channel_.Timing().liveFastTickMs);
    loading_ = false;
    Changed();
}

// ---- start-up -----------------------------------------------------------------------------

void LiveCycle::StartUp()
{
    // Start and stop requests left over from before this run are dropped.
    control_.StartRequested = false;
    control_.StopRequested = false;
    gps_.Reset();
    run_.lastState = 0;
    run_.goodState = 0;

    // Each location is looked up by two texts. The ticks read the values later through ReRead.
    loc_.fuelRest = ecu_.FindParameter(QStringLiteral("rest"), QStringLiteral("fuel"));
    loc_.fuelFlow = ecu_.FindParameter(QStringLiteral("ml/min"), QStringLiteral("fuelflow"));
    loc_.tankSize = ecu_.FindParameter(QStringLiteral("size"), QStringLiteral("tank"));
    loc_.rpmMin = ecu_.FindParameter(QStringLiteral("RPM"), QStringLiteral("Minimum"));
    loc_.rpmMax = ecu_.FindParameter(QStringLiteral("RPM"), QStringLiteral("Maximum"));
    loc_.failSafeCount = ecu_.FindParameter(QStringLiteral("Count"), QStringLiteral("FailSafe"));
    loc_.failSafeTime = ecu_.FindParameter(QStringLiteral("(s)"), QStringLiteral("FailSafeTime"));

    display_.rotorVisible = false;
    // Only a nonzero engine class shows the rotor gauge; otherwise it stays hidden.
    if (Id().EngineClass != 0)
        SetUpShaftEngine();

    // Fuel window first, then the air speed, core speed and EGT charts: all cleared.
    for (StripSeries& series : series_)
        series.Clear();
    // Emitted after the series are emptied, so the window drops the points it plotted.
    Q_EMIT ChartsCleared();
    // Any of these reads can throw TurnAbandoned, leaving the later values and the scale layout
    // undone.
    display_.tankSize = ReRead(loc_.tankSize);
    run_.rpmMinInt = qint32(RoundEven(ReRead(loc_.rpmMin)));
    run_.rpmMaxInt = qint32(RoundEven(ReRead(loc_.rpmMax)));

    if (!Id().AcsFlag) {
        display_.alternateVisible = false;
        display_.alternate = false;
    } else {
        display_.showAirSpeed = true;
        display_.showBattery = true;
        display_.showBatteryVisible = false;
        display_.alternateVisible = true;
        display_.alternate = true;
    }

    // A small engine lays the scale out again with 180, which replaces the first layout entirely.
    LayOutRpmScale(run_.rpmMaxInt / 1000.0 + 10.0);
    if (IsSmallEngine(Id().EcuType))
        LayOutRpmScale(180.0);

    // Replaces the mode-bit visibility that Load set.
    display_.showGpsVisible = Id().CapFlag2;
    // Chart x values and elapsedSec_ count from here.
    cycleClock_.restart();
    elapsedSec_ = 0;
    Changed();
}

void LiveCycle::SetUpShaftEngine()
{
    display_.airSpeedVisible = false;
    loc_.turbRatio = ecu_.FindParameter(QStringLiteral("Turb-"), QStringLiteral("Ratio"));
    run_.turbRatio = ReRead(loc_.turbRatio);
    loc_.gearRatio = ecu_.FindParameter(QStringLiteral("TShaft"), QStringLiteral("GearRatio"));
    run_.gearRatio = ReRead(loc_.gearRatio);
    loc_.lowLimit = ecu_.FindParameter(QStringLiteral("LowLimit"), QStringLiteral("MaxRPM"));
    run_.lowLimitRpm = ReRead(loc_.lowLimit);
    loc_.limitRpm = ecu_.FindParameter(QStringLiteral("Limit-RPM"), QStringLiteral("Max."));
    run_.limitRpm = ReRead(loc_.limitRpm);
    loc_.wheelRpm = ecu_.FindParameter(QStringLiteral("WheelRpm"), QStringLiteral("MaxLim"));
    run_.wheelRpmMax = ReRead(loc_.wheelRpm);

    // Class 1 uses a gear ratio of 1 whatever the ECU holds.
    if (Id().EngineClass == 1)
        run_.gearRatio = 1.0;
    display_.rotorVisible = true;
    // A zero ratio in the ECU would make the scale meaningless: the gauge keeps its layout and
    // the loop leaves its needles alone until the ratios are set.
    if (run_.turbRatio == 0.0 || run_.gearRatio == 0.0)
        return;
    // Example: class 1 with limitRpm 120000 and turbRatio 2 gives scaleMax 60000. With lowLimitRpm
    // 9000 and gearRatio 1, border is (9000-3000)/1/2 = 3000. That gives bands [3000,60000] and
    // [0,3000].
    const double scaleMax = Id().EngineClass == 1 ? run_.limitRpm / run_.turbRatio
                                                       : run_.wheelRpmMax / run_.gearRatio / run_.turbRatio;
    const double border = (run_.lowLimitRpm - 3000.0) / run_.gearRatio / run_.turbRatio;
    display_.rotorScaleMax = scaleMax;
    display_.rotorBands[0] = {border, scaleMax};
    display_.rotorBands[1] = {0.0, border};
}

// Example: rpmMinInt 33000 and rpmMaxInt 120000 give scaleMax 130 and low 28. The bands are then
// [28,125], [125,130] and [0,28].
void LiveCycle::LayOutRpmScale(double scaleMax)
{
    const double low = run_.rpmMinInt / 1000.0 - 5.0;
    display_.rpmScaleMax = scaleMax;
    display_.rpmBands[0] = {low, scaleMax - 5.0};
    display_.rpmBands[1] = {scaleMax - 5.0, scaleMax};
    display_.rpmBands[2] = {0.0, low};
}

// ---- the loop -------------------------------------------------------------------------------

void LiveCycle::Run()
{
    running_ = true;
    // Cleared so that ticks raised before the run do not fire at once.
    FastTickDue = GpsTickDue = SlowTickDue = false;
    // A close asked for while the window loaded ends the run before it polls.
    if (!CloseRequested) {
        // Lets Send and ReRead throw during the start-up reads. The timers start only after
        // StartUp completes, so a close during start-up leaves them stopped.
        startingUp_ = true;
        try {
            StartUp();
            fastTimer_.start();
            slowTimer_.start();
            staleTimer_.start();
        } catch (const TurnAbandoned&) {
            // Closed during the start-up reads: nothing more is read.
        }
        startingUp_ = false;
    }
    while (!CloseRequested) {
        inTurn_ = true;
        try {
            UpdateElapsed();
            // Each flag is cleared before its tick, so a timeout during the tick's exchanges
            // raises it again for the next turn.
            if (FastTickDue) {
                FastTickDue = false;
                FastTick();
            }
            if (SlowTickDue) {
                SlowTickDue = false;
                SlowTick();
            }
        } catch (const TurnAbandoned&) {
            // The operator closed the window: the rest of the turn is not needed.
        } catch (const std::exception& fault) {
            // The rest of this turn is dropped; the loop goes on with the next one.
            ++abandonedTurns_;
            // Changed lets the window show the new AbandonedTurns count.
            qWarning("Corvane live: turn abandoned: %s", fault.what());
            Changed();
        }
        inTurn_ = false;
        if (CloseRequested)
            break;
        WaitForFlag();
    }
    // Runs however the loop ended, including when the program quits.
    Leave();
    running_ = false;
}

void LiveCycle::WaitForFlag()
{
    // A flag raised during the tick only lets pending events through, and the loop turns again
    // without waiting.
    if (FastTickDue || SlowTickDue || CloseRequested) {
        QCoreApplication::processEvents();
        return;
    }
    // RaiseLoopFlag quits this loop. waitLoop_ points to it only while exec runs.
    QEventLoop loop;
    waitLoop_ = &loop;
    // The program is ending (every event loop was told to quit and a new one returns at once):
    // leave like a close instead of turning without waiting.
    if (loop.exec() < 0) {
        quitting_ = true;
        CloseRequested = true;
    }
    waitLoop_ = nullptr;
}

// Takes a reference to one of the public loop flags.
void LiveCycle::RaiseLoopFlag(bool& flag)
{
    flag = true;
    if (waitLoop_)
        waitLoop_->quit();
}

// Nanoseconds converted to seconds: 1.5e9 gives 1.5.
double LiveCycle::SinceCycleStart() const { return cycleClock_.nsecsElapsed() / 1e9; }

// Whole seconds, used as the x value of the air speed and fuel charts. The rpm and EGT points use
// the fractional SinceCycleStart instead.
void LiveCycle::UpdateElapsed() { elapsedSec_ = int(RoundEven(SinceCycleStart())); }

void LiveCycle::AddPoint(LiveSeries series, double x, double y)
{
    // The enum value is the index into series_. PointAdded lets the window append the point
    // without reading the series.
    series_[int(series)].AddPoint(x, y);
    Q_EMIT PointAdded(series, x, y);
}

// ---- fast tick ------------------------------------------------------------------------------

void LiveCycle::FastTick()
{
    // Reset each tick so that a read failing now leaves its CSV columns empty instead of repeating
    // the last tick.
    ++fastTicks_;
    tickReads_ = LiveCsvReads{};
    display_.turbAddress = QString::number(channel_.MultiModeAdr);
    // NoAnswer returns before any other read goes out. OtherEcu tells PC control, then the tick
    // reads as usual.
    if (channel_.Quarantined()) {
        // The device was lost: nothing but the probe and the identity read goes out until the
        // ECU that answers has been identified.
        switch (ecu_.Reidentify()) {
        case Reidentified::NoAnswer:
            linkDown_ = true;
            UpdateStale();
            Changed();
            return;
        case Reidentified::OtherEcu:
            control_.ForeignEcu();
            break;
        case Reidentified::SameEcu:
            break;
        }
    }
    // A good RAC restarts the stale clock. The note is set only when the link was down and the ECU
    // is not foreign, and stopPending picks its wording.
    if (const std::optional<RacValues> rac = DecodeRacReply(Send(QStringLiteral("1,RAC,1")))) {
        tickReads_.rac = *rac;
        lastGood_.restart();
        if (linkDown_ && !display_.foreignEcu)
            display_.linkNote = display_.stopPending ? QStringLiteral("The ECU answers again: sending the stop.")
                                                     : QStringLiteral("The ECU answers again.");
        linkDown_ = false;
        DecodeRac(*rac);
        StateMemory();
        ThrottleDisplay(rac->throttle);
        ShaftSpeed();
    } else {
        // A failed RAC marks the link down, but the GPS, air speed and battery reads of this tick
        // still go out.
        linkDown_ = true;
    }
    UpdateStale();
    if (GpsTickDue) {
        GpsTickDue = false;
        GpsReads();
    }
    AirSpeedRead();
    BatteryAndFuelReads();
    // The recorder gets this tick's reads, with RAC absent when it failed.
    if (recorder_)
        recorder_->Write(SinceCycleStart(), tickReads_);
    // PC control runs after the reads, so it sees this tick's state and linkDown_.
    control_.ServeRequests();
    control_.StartButton();
    // Copied after PC control has run, so StateMemory on the next tick compares against this
    // tick's state.
    run_.lastState = run_.goodState;
    Changed();
}

void LiveCycle::DecodeRac(const RacValues& rac)
{
    const double rpm = rac.rpm;
    // The needle shows thousands: 85000 rpm gives 85.
    display_.rpmNeedle = rpm / 1000.0;
    display_.rpmReadout = RpmReadout(rpm);
    AddPoint(LiveSeries::Rpm, SinceCycleStart(), display_.rpmReadout);

    display_.egt = rac.egt;
    AddPoint(LiveSeries::Egt, SinceCycleStart(), display_.egt);

    display_.pump = rac.pump;

    // Toggles on each good decode; UpdateStale forces it off while stale.
    display_.actLed = !display_.actLed;
    display_.pumpLed = display_.pump >= kPumpRunningVolts;
    run_.goodState = StateIndex(rac.state);
    display_.stateIndex = run_.goodState;
    display_.stateName = StateName(run_.goodState);
}

void LiveCycle::StateMemory()
{
    // Only a change into an off or slowing state resets the aux switch to 0, and it tells PC
    // control so.
    if (run_.goodState != run_.lastState && IsOffOrSlowing(run_.goodState)) {
        display_.auxPosition = 0;
        control_.AuxChanged = true;
    }
}

void LiveCycle::ThrottleDisplay(double racThrottle)
{
    const PulseConstants& pulses = control_.Pulses();
    // Under PC control the levers come from the operator's display values and the RAC throttle is
    // ignored. In set-point mode the text stays empty until a set-point was sent.
    if (display_.remoteOn) {
        display_.leversEditable = true;
        run_.throttlePos = display_.throttle;
        run_.trimPos = display_.trim;
        run_.trimPulse = pulses.TrimPulse(run_.trimPos);
        run_.throttlePulseValue = pulses.ControlPulse(run_.throttlePos, run_.trimPulse);
        if (!display_.alternate)
            display_.throttlePulse = PulseText(run_.throttlePulseValue);
        else
            display_.throttlePulse = run_.setpointSent ? SetpointText(run_.rpmSetpoint) : QString();
        return;
    }
    // The pulse is computed from the unclamped RAC value. For example, -5 clamps the throttle to 0
    // and derives the trim from that pulse. Between 0 and 100 the trim keeps its last value.
    run_.throttlePos = racThrottle;
    run_.throttlePulseValue = pulses.DisplayPulse(run_.throttlePos);
    if (run_.throttlePos > 100) {
        run_.throttlePos = 100;
        run_.trimPos = 100;
    }
    if (run_.throttlePos < 0) {
        run_.throttlePos = 0;
        run_.trimPos = pulses.TrimFromPulse(run_.throttlePulseValue);
    }
    display_.throttle = run_.throttlePos;
    display_.throttlePulse = PulseText(run_.throttlePulseValue);
    display_.trim = run_.trimPos;
    display_.leversEditable = false;
}

void LiveCycle::ShaftSpeed()
{
    // A zero ratio leaves the needles where they are instead of dividing by it.
    if (run_.turbRatio == 0.0 || run_.gearRatio == 0.0)
        return;
    // Class 2 reads RS1 and leaves the needles unchanged if it fails. Class 1 derives them from
    // the read-out and the RFI set speed. Other classes leave them unchanged.
    if (Id().EngineClass == 2) {
        Reply rs1;
        if (Exchange(QStringLiteral("1,RS1,1"), &rs1)) {
            display_.rotorNeedle = rs1.RecValue(5).value_or(0) / run_.turbRatio;
            display_.rotorSetNeedle = rs1.RecValue(3).value_or(0) / run_.gearRatio / run_.turbRatio;
        }
    } else if (Id().EngineClass == 1) {
        display_.rotorNeedle = display_.rpmReadout / run_.turbRatio;
        display_.rotorSetNeedle = run_.setRpm / run_.turbRatio;
    }
}

void LiveCycle::GpsReads()
{
    // One reply object serves all three exchanges. Each decode runs only after a good reply, in
    // the order RG2, RG1, RG3.
    Reply reply;
    if (Exchange(QStringLiteral("1,RG2,1"), &reply))
        gps_.DecodeRg2(reply, display_.gps);
    if (Exchange(QStringLiteral("1,RG1,1"), &reply))
        gps_.DecodeRg1(reply, display_.gps);
    if (Exchange(QStringLiteral("1,RG3,1"), &reply))
        gps_.DecodeRg3(reply, display_.gps);
}

void LiveCycle::AirSpeedRead()
{
    // A failed read keeps the last run_.airSpeed, so the chart repeats it. When hidden, the gauge
    // shows 0 but the chart point still uses run_.airSpeed.
    if (display_.showAirSpeed) {
        Reply reply;
        if (Id().AcsFlag) {
            if (Exchange(QStringLiteral("1,RAI,0"), &reply)) {
                tickReads_.rai = reply;
                run_.airSpeed = reply.RecValue(3).value_or(0);
                run_.airSpeedSet = reply.RecValue(4).value_or(0);
                run_.flightDistance = reply.RecValue(5).value_or(0);
                run_.maxSpeed = reply.RecValue(6).value_or(0);
                run_.avgSpeed = reply.RecValue(7).value_or(0);
                display_.distanceLine = DistanceLine(run_.flightDistance, run_.maxSpeed, run_.avgSpeed);
            }
        } else if (Exchange(QStringLiteral("1,RSS,0"), &reply)) {
            tickReads_.rss = reply;
            run_.airSpeed = reply.RecValue(5).value_or(0);
            display_.distanceLine.clear();
        }
        display_.airSpeed = run_.airSpeed;
        display_.airSpeedSet = run_.airSpeedSet;
    } else {
        display_.airSpeed = 0;
        display_.airSpeedSet = 0;
    }
    AddPoint(LiveSeries::AirSpeed, elapsedSec_, run_.airSpeed);
}

void LiveCycle::BatteryAndFuelReads()
{
    // Reset each tick, so a failed read or a hidden battery on non-ACS firmware shows 0 volts.
    run_.batteryVolts = 0;
    Reply reply;
    if (Id().AcsFlag && Exchange(QStringLiteral("1,RFI,0"), &reply)) {
        tickReads_.rfi = reply;
        run_.fuelFlow = reply.RecValue(3).value_or(0);
        run_.fuelRest = reply.RecValue(4).value_or(0);
        run_.setRpm = reply.RecValue(5).value_or(0);
        run_.batteryVolts = reply.RecValue(6).value_or(0);
        run_.runTimeSec = reply.RecValue(7).value_or(0);
        display_.setRpmNeedle = run_.setRpm / 1000.0;
    }
    if (display_.showBattery && !Id().AcsFlag && Exchange(QStringLiteral("1,RSY,0"), &reply)) {
        tickReads_.rsy = reply;
        run_.batteryVolts = RsyBatteryVolts(reply.RecValue(5).value_or(0));
    }
    display_.battery = run_.batteryVolts;
}

void LiveCycle::UpdateStale()
{
    // Example: 2500 ms since the last good reply gives stale with 2 seconds, since the division
    // truncates.
    if (!lastGood_.isValid()) {
        display_.stale = linkDown_;
        display_.staleSeconds = 0;
    } else {
        const qint64 since = lastGood_.elapsed();
        display_.stale = since >= 1000;
        display_.staleSeconds = int(since / 1000);
    }
    if (display_.stale)
        display_.actLed = false;
}

// ---- slow tick ------------------------------------------------------------------------------

void LiveCycle::SlowTick()
{
    // The fail-safe values are read again every slow tick; any nonzero count turns red.
    display_.failSafeTime = GeneralNumber(ReRead(loc_.failSafeTime));
    const double count = ReRead(loc_.failSafeCount);
    display_.failSafeCount = GeneralNumber(count);
    display_.failSafeCountRed = count != 0.0;
    UpdateElapsed();
    // ACS firmware charts what RFI stored in the fast tick. Other firmware charts fuel only after
    // a good RI1.
    if (Id().AcsFlag) {
        display_.runTime = RunTimeText(run_.runTimeSec);
        AddFuel(run_.fuelRest);
        AddFuelFlow(run_.fuelFlow);
    } else {
        Reply ri1;
        if (Exchange(QStringLiteral("1,RI1,"), &ri1)) {
            display_.runTime = RunTimeText(ri1.RecValue(6).value_or(0));
            AddFuel(ReRead(loc_.fuelRest));
            AddFuelFlow(ReRead(loc_.fuelFlow));
        }
    }
    Changed();
}

void LiveCycle::AddFuel(double rest)
{
    AddPoint(LiveSeries::FuelRest, elapsedSec_, rest);
    display_.tankLevel = rest;
    display_.tankCaption = TankCaption(rest, display_.tankSize);
}

void LiveCycle::AddFuelFlow(double flow)
{
    AddPoint(LiveSeries::FuelFlow, elapsedSec_, flow);
    display_.flowText = FlowText(flow);
}

// Computed at each call, since foreignEcu and quitting_ can change during the run.
QStringList LiveCycle::LeaveLines() const { return LiveLeave::Lines(display_.foreignEcu, quitting_, Id().AcsFlag); }

void LiveCycle::Leave()
{
    fastTimer_.stop();
    // Cleared so the destructor does not treat the window as still closing.
    CloseRequested = false;
    Unload();
}

void LiveCycle::Unload()
{
    // The timers stop and Remember runs on every call. The lines and Unloaded go out only once per
    // run, through unloaded_, which Load clears.
    staleTimer_.stop();
    control_.Remember();
    fastTimer_.stop();
    slowTimer_.stop();
    gpsTimer_.stop();
    if (unloaded_)
        return;
    unloaded_ = true;
    // Records whether PC control was on when the window unloaded.
    handedBack_ = display_.remoteOn;
    // Send runs outside a turn here, so a close does not stop these lines.
    leave_.Deliver(LeaveLines(), quitting_, channel_, [this](const QString& line) { Send(line); });
    Q_EMIT Unloaded();
}

// ---- operator actions -----------------------------------------------------------------------

void LiveCycle::SetShowAirSpeed(bool on) { display_.showAirSpeed = on; }
void LiveCycle::SetShowBattery(bool on) { display_.showBattery = on; }

void LiveCycle::RequestClose()
{
    // With no load or loop running, the unload happens at once. Otherwise StopExchanges ends
    // pending reads and the raised flag wakes the wait.
    if (!Running()) {
        Unload();
        return;
    }
    // No read of this window waits out its time-outs any more.
    channel_.StopExchanges();
    RaiseLoopFlag(CloseRequested);
}

void LiveCycle::OpenGps() { gpsTimer_.start(); }
void LiveCycle::CloseGps()
{
    // A tick already due sends nothing more for a window that is gone.
    gpsTimer_.stop();
    // A GPS tick already due is dropped as well.
    GpsTickDue = false;
}

void LiveCycle::ResetGpsAltitude()
{
    gps_.ResetAltitude(display_.gps);
    Changed();
}

} // namespace corvane
