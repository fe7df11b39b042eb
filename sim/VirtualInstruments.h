#pragma once
// The virtual test-stand instruments, each on a pseudo-terminal of its own: a force meter
// (framed lines with a unit code and a decimal digit, or the "new" signed-text lines), a
// pressure meter (framed lines with a polarity digit) and a torque sensor (answers "2" with
// four bytes of a little-endian float). They run on a thread of their own and are fed by the
// engine speed: thrust rises with the square of the speed to the rated thrust at full speed,
// with a little noise. Every public member is safe to call from any thread.
#include <QString>
#include <functional>
#include <memory>

namespace corvane::sim {

class VirtualInstrumentsPrivate;

enum class Instrument { Force = 0, Pressure = 1, Torque = 2 };

class VirtualInstruments {
public:
    VirtualInstruments();
    ~VirtualInstruments();
    VirtualInstruments(const VirtualInstruments&) = delete;
    VirtualInstruments& operator=(const VirtualInstruments&) = delete;

    // The engine speed the readings follow (called on the instruments' thread; must be
    // thread-safe, e.g. VirtualEcu::CoreRpm). Set before Start.
    void SetSpeedSource(std::function<double()> rpm);
    // Full speed and the thrust (N) there; the torque (N·m) at full speed, 0 for an engine
    // without output shaft.
    void SetRatedThrust(double newtons, double fullRpm);
    void SetRatedTorque(double newtonMetres);

    bool Start(QString* error = nullptr);
    void Stop();
    QString DevicePath(Instrument instrument) const;

    // Knobs.
    void SetSilent(Instrument instrument, bool silent);   // sends nothing, answers nothing
    void SetGarbage(Instrument instrument, bool garbage); // lines (or torque bytes) of noise
    void SetEndlessLine(Instrument instrument, bool on);  // digits that never end a line (force, pressure)
    void SetNewForceFormat(bool on);   // signed-text lines ending in CR LF (default on)
    void SetForceUnitCode(int code);   // framed format: 5 kgf, 6 lbf, any other N (default 0)
    void SetForceDecimals(int digits); // framed format: decimal places (default 1)
    void SetNoise(double fraction);    // relative noise of the readings (default 0.005)
    void SetLineIntervalMs(int ms);    // how often the meters send a line (default 50)
    // One meter's line interval (force or pressure), e.g. 1000 / lines a second.
    void SetLineIntervalMs(Instrument instrument, int ms);
    // The meter (force or pressure) stops in the middle of its next line and sends nothing more
    // until this is cleared.
    void SetStopMidLine(Instrument instrument, bool on);

    // The values behind the last lines sent (N, mbar, N·m), for tests.
    double LastForce() const;
    double LastPressure() const;
    double LastTorque() const;
    int TorqueRequests() const;

private:
    std::unique_ptr<VirtualInstrumentsPrivate> d_;
};

} // namespace corvane::sim
