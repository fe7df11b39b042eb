#pragma once
// The test stand's three measuring instruments, each on a serial port of its own (ForceCOM,
// PressureCOM, TorqueCOM): opening, emptying, and the reads that return one value each.
//
// Every read waits in the event loop with a time-out and gives no reading when the instrument
// stays silent, sends a garbled line or its port is closed; it never returns an invented 0.
#include "common/Timings.h"
#include "teststand/InstrumentDecode.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <optional>

namespace corvane {

class Notifier;
class SerialPort;

namespace stand {

struct InstrumentTimings {
    int lineTimeoutMs = Timings{}.instrumentLineTimeoutMs;     // the whole of one line of the force or pressure meter
    int torqueTimeoutMs = Timings{}.instrumentTorqueTimeoutMs; // the four torque bytes
};

// The longest line a meter plausibly sends (a framed line has 15 characters, a signed text
// line 10): a longer one is garbage and gives no reading.
constexpr int kLongestInstrumentLine = 64;

// What the measurement cycle reads. Each call gives a value or nothing.
class InstrumentSource {
public:
    virtual ~InstrumentSource() = default;
    virtual std::optional<float> GetForce() = 0;
    virtual std::optional<float> GetNewForce() = 0;
    virtual std::optional<float> GetPressure() = 0;
    virtual std::optional<float> GetTorque() = 0; // N·m as the sensor gives it
    // The pressure and force readings of one measurement, each as its own read gives it. The
    // meters send on their own, so both may be awaited at the same time.
    struct Pair {
        std::optional<float> pressure, force;
    };
    virtual Pair GetPressureAndForce(bool pressure, bool force, bool newForce)
    {
        Pair pair;
        if (pressure)
            pair.pressure = GetPressure();
        if (force)
            pair.force = newForce ? GetNewForce() : GetForce();
        return pair;
    }
    // Ends a read in progress at once (it gives no reading).
    virtual void Abort() {}
};

constexpr qint32 kInstrumentBaud = 9600;

class StandInstruments : public QObject, public InstrumentSource {
    Q_OBJECT
public:
    StandInstruments(SerialPort& forceCom, SerialPort& pressureCom, SerialPort& torqueCom, Notifier* notifier = nullptr,
                     QObject* parent = nullptr);

    void SetTimings(const InstrumentTimings& timings) { timings_ = timings; }
    const InstrumentTimings& Timings() const { return timings_; }
    // UseNewForceMeter_Check: the force meter sends signed text lines ending in CR LF.
    void SetNewForceMeter(bool on) { newForceMeter_ = on; }
    bool NewForceMeter() const { return newForceMeter_; }

    // Opens the port when it is not open yet (then empties it); an open port is left as it
    // is. False, with a beep, when it cannot be opened.
    bool OpenForceComPort(int portNumber, qint32 baud = kInstrumentBaud);
    bool OpenPressureComPort(int portNumber, qint32 baud = kInstrumentBaud);
    bool OpenTorqueComPort(int portNumber, qint32 baud = kInstrumentBaud);
    void CloseForceComPort();
    void ClosePressureComPort();
    void CloseTorqueComPort();
    void ClearBufferForceCOM();
    void ClearBufferPressureCOM();
    void ClearBufferTorqueCOM();

    // One whole line (terminator removed), or nothing when it did not end in time (each line,
    // the partial one skipped first and the one read, has its own deadline) or grew past the
    // longest plausible line.
    std::optional<QByteArray> ReadLineFromForceCOM();
    std::optional<QByteArray> ReadLineFromPressureCOM();

    std::optional<float> GetForce() override;
    std::optional<float> GetNewForce() override;
    std::optional<float> GetPressure() override;
    std::optional<float> GetTorque() override;
    // Both meters' lines awaited together: the measurement waits for the slower one only.
    Pair GetPressureAndForce(bool pressure, bool force, bool newForce) override;

    // Force port scan: the ports 1..10 that cannot be opened (the ECU's port counts as such;
    // the others beep as OpenForceComPort does), then the force port is opened again on
    // `forceComPort` and emptied.
    QList<int> ScanForcePorts(int ecuPort, int forceComPort);

    void Abort() override;

    SerialPort& ForcePort() { return force_; }
    SerialPort& PressurePort() { return pressure_; }
    SerialPort& TorquePort() { return torque_; }

Q_SIGNALS:
    void AbortRequested();

private:
    bool OpenPort(SerialPort& port, int portNumber, qint32 baud);
    // A port that went away (adapter unplugged) is opened again on the number it had.
    bool Reopen(SerialPort& port);
    int& Wanted(SerialPort& port);
    std::optional<QByteArray> ReadLine(SerialPort& port);
    std::optional<char> NextChar(SerialPort& port, const QDeadlineTimer& deadline);

    SerialPort& force_;
    SerialPort& pressure_;
    SerialPort& torque_;
    Notifier* notifier_;
    InstrumentTimings timings_;
    bool newForceMeter_ = true;
    // The port numbers opened and not closed on purpose, per port (force, pressure, torque).
    int wanted_[3] = {0, 0, 0};
    bool aborted_ = false;
};

} // namespace stand
} // namespace corvane
