#pragma once
// Throttle and auxiliary pulse constants of PC control and the formulas that turn lever
// positions into the pulse a radio receiver would deliver, or into a speed set-point.
#include <QString>

namespace corvane {

class Reply;

struct PulseConstants {
    double PulseMin = 2000;
    double PulseIdle = 3000;
    double PulseMax = 4000;
    double AuxPulseLow = 2000;
    double AuxPulseMid = 3000;
    double AuxPulseHigh = 4000;

    // From an RSP reply (fields 3..8); a field that is 0 keeps its default. A failed read
    // (nullptr) gives the defaults.
    static PulseConstants FromReply(const Reply* rsp);

    // Pulse per lever percent and per trim percent.
    double ThrottleSlope() const { return (PulseMax - PulseIdle) / 100.0; }
    double TrimSlope() const { return (PulseIdle - PulseMin) / 100.0; }

    // Trim 0 % gives PulseMin, 100 % gives PulseIdle.
    double TrimPulse(double trimPos) const { return TrimSlope() * trimPos + PulseMin; }
    // Under PC control the lever adds to the trim pulse.
    double ControlPulse(double throttlePos, double trimPulse) const { return ThrottleSlope() * throttlePos + trimPulse; }
    // Display only (PC control off): the lever adds to the idle pulse.
    double DisplayPulse(double throttlePos) const { return ThrottleSlope() * throttlePos + PulseIdle; }
    // Trim percent that gives this pulse (inverse of TrimPulse), limited to 0..100.
    double TrimFromPulse(double pulse) const;
    // Auxiliary pulse for a selector position: 0 or less low, 1 mid, 2 high, others the position.
    long long AuxPulse(int position) const;
};

// Speed set-point for a lever position: (max - min) * pos / 100 + min, the difference in 32 bits.
double RpmSetpoint(qint32 rpmMin, qint32 rpmMax, double throttlePos);

// The PC control's constants and lever state are the program's, not one window's: kept for the
// run and tied to the serial number of the ECU they were read from. Another ECU starts from the
// defaults and must give its own before PC control.
struct PcControlMemory {
    QString serial;      // empty: nothing read in this run
    PulseConstants pulses;
    double throttlePos = 0, trimPos = 0, trimPulse = 0, throttlePulseValue = 0;
    // The last live window closed with this ECU under PC control: until its hand-back lines are
    // delivered the ECU stays under PC control, and the next window takes it over from there.
    bool leftUnderPc = false;
    bool Belongs(const QString& ecuSerial) const { return !serial.isEmpty() && serial == ecuSerial; }
};

// Command texts.
QString PulseText(double pulse);      // "####"
QString SetpointText(double rpm);     // "######"

} // namespace corvane
