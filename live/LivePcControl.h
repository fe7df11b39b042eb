#pragma once
// PC control of the engine from the live window: the operator's switch, levers, auxiliary
// selector and start/stop button raise requests; once per fast tick, after the reads, the
// requests are served on the line (switch, pulses, set point, the radio start sequence, the
// stop). A command that cannot reach the engine now is dropped and said so, never replayed
// later; only the operator's stop is kept until the ECU answers. The pulse constants and lever
// state of the run are kept between openings, tied to the ECU they were read from.
#include "live/LiveDisplay.h"
#include "session/PulseControl.h"

#include <QString>

namespace corvane {

class EcuIdentity;
class Reply;

// What PC control needs of the poll cycle it runs in.
class LiveControlLine {
public:
    virtual ~LiveControlLine() = default;
    // One exchange of the turn in progress.
    virtual Reply Send(const QString& command) = 0;
    // The pause after step 0, 1 or 2 of the radio start sequence, spent in the event loop.
    virtual void StartSequencePause(int step) = 0;
    virtual void Changed() = 0;
    virtual const EcuIdentity& Id() const = 0;
    // The last read got no good reply.
    virtual bool LinkDown() const = 0;
    // The window is loading: the pulse constants may still be on their way.
    virtual bool Loading() const = 0;
    // A good reply came since the window opened.
    virtual bool HadGoodRead() const = 0;
};

class LivePcControl {
public:
    LivePcControl(LiveControlLine& line, LiveDisplay& display, LiveRunValues& run);

    // Where the pulse constants and lever state of this run are kept between openings.
    void SetMemory(PcControlMemory* memory) { memory_ = memory; }

    // A new opening of the window: no request pending, no constants read yet.
    void BeginRun();
    // The last window closed with this ECU under PC control and its hand-back is still owed.
    bool LeftUnderPc() const;
    // The constants of this opening: those just read (RSP), else those this ECU gave earlier
    // in the run, else the defaults; the remembered lever state of this ECU.
    void AdoptPulses(const Reply* rsp);
    // Takes over an ECU still under PC control from the last opening; false when another ECU
    // answers now (its hand-back stays owed to the old one).
    bool ResumeUnderPc();
    // Keeps the lever state for the next opening (at the unload).
    void Remember();
    // Another ECU answers on the line: this window never put it under PC control.
    void ForeignEcu();

    const PulseConstants& Pulses() const { return pulses_; }
    bool Allowed() const;
    void Refuse();
    void UpdateAvailability();
    // PC control is on and the engine is not off.
    bool EngineUnderPc() const { return display_.remoteOn && (run_.goodState != 0 || display_.rpmReadout > 0); }

    // Operator actions: they change what the controls show and raise the request flags only.
    void SetRemoteControl(bool on);
    void SetThrottleLever(double percent);
    void SetTrimLever(double percent);
    void SetAuxPosition(int position);
    void ClickStart();
    void EmergencyStop();
    void SetAlternateControl(bool on);

    // The requests of the switch, the auxiliary selector and the levers, served on the line.
    void ServeRequests();
    // The start/stop button: what it shows, and the start or stop asked for.
    void StartButton();

    // Request flags, all false when a run starts.
    bool RemoteToggled = false;
    bool AuxChanged = false;
    bool ThrottleMoved = false;
    bool StartRequested = false;
    bool StopRequested = false;

private:
    void StartEngine();
    // False when the ECU did not answer the last of its lines (the stop is tried again).
    bool StopEngine();
    // The operator's stop: sent at the next turn, or pending while the line is down.
    void AskStop();
    // The stop waits for the line: "Stop Turbine" stays, disabled, until the engine is off.
    void StopPending();
    // Drops an operator command the ECU cannot take now, saying so.
    void NotSent(const QString& what);
    Reply Send(const QString& command);
    const QString& Serial() const;

    LiveControlLine& line_;
    LiveDisplay& display_;
    LiveRunValues& run_;
    PulseConstants pulses_;
    PcControlMemory* memory_ = nullptr;
    bool pulsesRead_ = false; // this opening read the pulse constants
    bool resumed_ = false;    // taken over under PC control, no good read since
};

} // namespace corvane
