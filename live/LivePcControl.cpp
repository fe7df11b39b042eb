#include "live/LivePcControl.h"

#include "link/EcuIdentity.h"
#include "link/Reply.h"
#include "live/LiveFormat.h"

namespace corvane {

LivePcControl::LivePcControl(LiveControlLine& line, LiveDisplay& display, LiveRunValues& run)
    : line_(line), display_(display), run_(run)
{
    run_.trimPulse = pulses_.TrimPulse(0);
}

Reply LivePcControl::Send(const QString& command) { return line_.Send(command); }

const QString& LivePcControl::Serial() const { return line_.Id().EcuSerial; }

// ---- the run ----------------------------------------------------------------------------------

void LivePcControl::BeginRun()
{
    RemoteToggled = AuxChanged = ThrottleMoved = StartRequested = StopRequested = false;
    pulsesRead_ = false;
    resumed_ = false;
}

bool LivePcControl::LeftUnderPc() const
{
    return memory_ && memory_->leftUnderPc && memory_->Belongs(Serial());
}

void LivePcControl::AdoptPulses(const Reply* rsp)
{
    if (rsp) {
        pulses_ = PulseConstants::FromReply(rsp);
        pulsesRead_ = true;
    }
    if (memory_) {
        const QString serial = Serial();
        if (pulsesRead_) {
            // What RSP gave now holds; it is kept for the run only under a known serial.
            if (!serial.isEmpty()) {
                if (!memory_->Belongs(serial))
                    *memory_ = PcControlMemory{};
                memory_->serial = serial;
                memory_->pulses = pulses_;
            }
        } else if (memory_->Belongs(serial)) {
            // The constants this ECU gave in an earlier opening of the run.
            pulses_ = memory_->pulses;
        } else {
            pulses_ = PulseConstants{};
        }
        if (memory_->Belongs(serial)) {
            run_.throttlePos = memory_->throttlePos;
            run_.trimPos = memory_->trimPos;
            run_.throttlePulseValue = memory_->throttlePulseValue;
        }
    }
    run_.trimPulse = pulses_.TrimPulse(run_.trimPos);
}

bool LivePcControl::ResumeUnderPc()
{
    if (!memory_ || !memory_->Belongs(Serial()))
        return false;
    resumed_ = true;
    display_.remoteOn = true;
    display_.leversEditable = true;
    display_.throttle = run_.throttlePos;
    display_.trim = run_.trimPos;
    display_.turbStartVisible = true;
    display_.turbStartOn = false; // "Stop Turbine" until a read shows the engine off
    display_.linkNote = QStringLiteral("This ECU is still under PC control from the last time this window "
                                       "was open: stop the engine or switch back to Radio.");
    return true;
}

void LivePcControl::Remember()
{
    if (!memory_ || !memory_->Belongs(Serial()))
        return;
    memory_->throttlePos = run_.throttlePos;
    memory_->trimPos = run_.trimPos;
    memory_->trimPulse = run_.trimPulse;
    memory_->throttlePulseValue = run_.throttlePulseValue;
    memory_->leftUnderPc = display_.remoteOn;
}

void LivePcControl::ForeignEcu()
{
    // The new unit was never put under PC control by this window: the switch shows the radio,
    // and no engine button is offered for it.
    display_.foreignEcu = true;
    display_.remoteOn = false;
    display_.leversEditable = false;
    display_.turbStartVisible = false;
    UpdateAvailability();
    display_.stopPending = false;
    StopRequested = StartRequested = false;
    display_.linkNote = QStringLiteral("Another ECU answers on this line: this window sends it no engine "
                                       "commands. Close the window and open it again.");
}

// ---- whether PC control is possible -------------------------------------------------------------

bool LivePcControl::Allowed() const
{
    if (!memory_)
        return pulsesRead_;
    return memory_->Belongs(Serial());
}

void LivePcControl::UpdateAvailability()
{
    display_.pcControlAvailable = Allowed() && !display_.foreignEcu;
    if (display_.pcControlAvailable)
        display_.pcControlWhy.clear();
    else if (display_.foreignEcu)
        display_.pcControlWhy = QStringLiteral("PC control is off: another ECU answers on this line.");
    else
        display_.pcControlWhy = QStringLiteral("PC control is not available: the identity and the pulse constants "
                                               "of this ECU could not be read. Close the window and open it again "
                                               "when the ECU answers.");
}

void LivePcControl::Refuse()
{
    // Levers turned into pulses with another ECU's constants, or with the defaults, would drive
    // the engine to speeds nobody chose.
    display_.remoteOn = false;
    display_.linkNote = QStringLiteral("PC control needs the identity and the pulse constants of the ECU connected, "
                                       "and they could not be read. Close the window and open it again when the "
                                       "ECU answers.");
    line_.Changed();
}

// ---- serving the requests --------------------------------------------------------------------

void LivePcControl::ServeRequests()
{
    if (line_.LinkDown() || display_.foreignEcu) {
        // What the operator asked for now would reach the engine late or not at all: it is
        // dropped, visibly, never replayed later by surprise.
        if (RemoteToggled) {
            // The switch goes back to what the ECU still has.
            display_.remoteOn = !display_.remoteOn;
            NotSent(QStringLiteral("the switch between radio and PC control"));
        }
        if (AuxChanged)
            NotSent(QStringLiteral("the auxiliary channel"));
        if (ThrottleMoved)
            NotSent(QStringLiteral("the throttle lever"));
        RemoteToggled = AuxChanged = ThrottleMoved = false;
        return;
    }
    if (RemoteToggled && display_.remoteOn && !Allowed()) {
        RemoteToggled = false;
        Refuse();
    }
    if (RemoteToggled) {
        RemoteToggled = false;
        run_.setpointSent = false; // no set point of this window is in force any more
        if (!display_.remoteOn) {
            Send(QStringLiteral("1,WSM,0"));
            if (line_.Id().AcsFlag)
                Send(QStringLiteral("1,TCO,2"));
        } else {
            // The idle pulse stands for lever 0 with the trim fully up: the trim lever shows
            // that too, so that the first lever move continues from idle instead of from the
            // engine-off pulse of a trim left at 0.
            display_.throttle = 0;
            display_.trim = 100;
            run_.trimPos = 100;
            run_.trimPulse = pulses_.TrimPulse(run_.trimPos);
            Send(QStringLiteral("1,WTH,") + PulseText(pulses_.PulseIdle));
            display_.auxPosition = 1;
            Send(QStringLiteral("1,WAU,") + PulseText(pulses_.AuxPulseMid));
            Send(QStringLiteral("1,WSM,1"));
        }
    }
    if (AuxChanged) {
        AuxChanged = false;
        Send(QStringLiteral("1,WAU,") + PulseText(double(pulses_.AuxPulse(display_.auxPosition))));
    }
    if (ThrottleMoved) {
        ThrottleMoved = false;
        run_.throttlePos = display_.throttle;
        if (!display_.alternate) {
            run_.throttlePulseValue = pulses_.ControlPulse(run_.throttlePos, run_.trimPulse);
            display_.throttlePulse = PulseText(run_.throttlePulseValue);
            Send(QStringLiteral("1,WTH,") + PulseText(run_.throttlePulseValue));
        } else {
            run_.rpmSetpoint = RpmSetpoint(run_.rpmMinInt, run_.rpmMaxInt, run_.throttlePos);
            run_.setpointSent = true;
            Send(QStringLiteral("1,WRP,") + SetpointText(run_.rpmSetpoint));
        }
    }
}

void LivePcControl::StartButton()
{
    const double rpm = display_.rpmReadout;
    const double egt = display_.egt;
    const int state = run_.goodState;
    const bool hotOrTurning = rpm > 1000 || egt > 100;
    // A stop given during an outage stays pending until the ECU reports the engine off or
    // slowing down.
    if (display_.stopPending && !StopRequested && !line_.LinkDown() && IsOffOrSlowing(state)) {
        display_.stopPending = false;
        display_.turbStartOn = true;
    }
    if (resumed_ && !line_.LinkDown() && line_.HadGoodRead()) {
        // Taken over under PC control: the first good read tells whether there is an engine to stop.
        resumed_ = false;
        if (IsOffOrSlowing(state))
            display_.turbStartOn = true;
    }
    display_.turbStartVisible = display_.remoteOn && !(hotOrTurning && IsOffOrSlowing(state));
    if (display_.remoteOn && !IsOffOrSlowing(state) && (rpm > 5000 || egt > 200) && display_.turbStartOn)
        display_.turbStartOn = false;
    if (!IsOffOrSlowing(run_.lastState) && IsOffOrSlowing(state))
        display_.turbStartOn = true;

    if (StartRequested) {
        StartRequested = false;
        if (line_.LinkDown() || display_.foreignEcu)
            NotSent(QStringLiteral("the start"));
        else if (display_.remoteOn)
            StartEngine();
    }
    if (StopRequested) {
        if (display_.foreignEcu) {
            StopRequested = false;
            NotSent(QStringLiteral("the stop"));
        } else if (line_.LinkDown()) {
            // A stop the operator gave is kept and goes out as soon as the ECU answers.
            StopPending();
        } else {
            StopRequested = false;
            if (display_.remoteOn && run_.goodState != 0) {
                if (!StopEngine()) {
                    StopRequested = true; // tried again on the next turn
                    StopPending();
                    return;
                }
            }
            if (display_.stopPending) {
                display_.linkNote = QStringLiteral("The stop was sent.");
                display_.stopPending = !IsOffOrSlowing(state);
                display_.turbStartOn = !display_.stopPending;
            }
        }
    }
}

void LivePcControl::StopPending()
{
    if (!display_.stopPending)
        display_.linkNote = QStringLiteral("Stop pending: it is sent as soon as the ECU answers.");
    display_.stopPending = true;
    display_.turbStartOn = false; // "Stop Turbine", held until the engine is reported off
}

void LivePcControl::NotSent(const QString& what)
{
    display_.linkNote = QStringLiteral("Not sent, the ECU does not answer: %1.").arg(what);
    if (display_.foreignEcu)
        display_.linkNote = QStringLiteral("Not sent to another ECU: %1.").arg(what);
}

void LivePcControl::StartEngine()
{
    if (display_.alternate || run_.goodState != 0) {
        display_.throttle = 0;
        display_.trim = 100;
        run_.setpointSent = false; // the ECU runs up to its own idle
        line_.Changed();
        Send(QStringLiteral("1,TCO,1"));
        return;
    }
    // The radio start sequence: trim down and auxiliary low, auxiliary to run, idle, full
    // throttle, back to idle.
    display_.turbStartOn = false;
    display_.throttle = 0;
    display_.trim = 0;
    display_.auxPosition = 0;
    line_.Changed();
    Send(QStringLiteral("1,WTH,") + PulseText(pulses_.PulseMin));
    Send(QStringLiteral("1,WAU,") + PulseText(pulses_.AuxPulseLow));
    line_.StartSequencePause(0);
    display_.auxPosition = 1;
    line_.Changed();
    Send(QStringLiteral("1,WAU,") + PulseText(pulses_.AuxPulseMid));
    display_.throttle = 0;
    display_.trim = 100;
    line_.Changed();
    Send(QStringLiteral("1,WTH,") + PulseText(pulses_.PulseIdle));
    line_.StartSequencePause(1);
    display_.throttle = 100;
    line_.Changed();
    Send(QStringLiteral("1,WTH,") + PulseText(pulses_.PulseMax));
    line_.StartSequencePause(2);
    display_.throttle = 0;
    line_.Changed();
    Send(QStringLiteral("1,WTH,") + PulseText(pulses_.PulseIdle));
}

bool LivePcControl::StopEngine()
{
    if (!display_.alternate) {
        display_.turbStartOn = true;
        display_.throttle = 0;
        display_.trim = 0;
        display_.auxPosition = 0;
        line_.Changed();
        Send(QStringLiteral("1,WTH,") + PulseText(pulses_.PulseMin));
        return !Send(QStringLiteral("1,WAU,") + PulseText(pulses_.AuxPulseMid)).ComFailed;
    }
    display_.throttle = 0;
    display_.trim = 100;
    display_.auxPosition = 0;
    run_.setpointSent = false; // the stop ends the set point
    line_.Changed();
    return !Send(QStringLiteral("1,TCO,0")).ComFailed;
}

// ---- operator actions -----------------------------------------------------------------------

void LivePcControl::SetRemoteControl(bool on)
{
    // While the window loads the constants may still be on their way: the switch is judged
    // when its request is served.
    if (on && !line_.Loading() && !Allowed()) {
        Refuse();
        return;
    }
    display_.remoteOn = on;
    RemoteToggled = true;
}

void LivePcControl::SetThrottleLever(double percent)
{
    display_.throttle = percent;
    ThrottleMoved = true;
}

void LivePcControl::SetTrimLever(double percent)
{
    display_.trim = percent;
    ThrottleMoved = true;
}

void LivePcControl::SetAuxPosition(int position)
{
    display_.auxPosition = position;
    AuxChanged = true;
}

void LivePcControl::ClickStart()
{
    // The button shows what was sent: a command that cannot go out leaves it as it is.
    const bool asksStop = !display_.turbStartOn;
    if (display_.foreignEcu || (!asksStop && (line_.LinkDown() || display_.stale))) {
        NotSent(asksStop ? QStringLiteral("the stop") : QStringLiteral("the start"));
        line_.Changed();
        return;
    }
    if (asksStop) {
        AskStop();
        return;
    }
    display_.turbStartOn = false;
    StartRequested = true;
    line_.Changed();
}

void LivePcControl::EmergencyStop()
{
    if (display_.foreignEcu) {
        NotSent(QStringLiteral("the stop"));
        line_.Changed();
        return;
    }
    if (!display_.remoteOn) {
        display_.linkNote = QString::fromLatin1(kNoEngineUnderPc);
        line_.Changed();
        return;
    }
    StartRequested = false;
    AskStop();
}

void LivePcControl::AskStop()
{
    StopRequested = true;
    // The last read failed, or no good reply came for a second (a read may still be waiting).
    if (line_.LinkDown() || display_.stale)
        StopPending();
    else
        display_.turbStartOn = true;
    line_.Changed();
}

void LivePcControl::SetAlternateControl(bool on)
{
    display_.alternate = on;
    line_.Changed();
}

} // namespace corvane
