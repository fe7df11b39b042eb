#pragma once
// The test stand's three measuring instruments, each on a serial port of its own (ForceCOM,
// PressureCOM, TorqueCOM): opening, emptying, and the reads that return one value each.
//
// The force and pressure meters send lines on their own; their ports are read as the bytes
// arrive, and the newest whole line is kept with its arrival time. A measurement takes, for each
// meter, the newest line completed since the previous measurement; when there is none it waits
// for one, at most until the meter's deadline: the line time-out counted from its last whole
// line, so a meter silent for longer is not waited for at all. The torque request goes out
// beside the line reads. Every read gives no reading when the instrument stays silent, sends a
// garbled line or its port is closed; it never returns an invented 0.
#include "common/Timings.h"
#include "teststand/InstrumentDecode.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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
    // The readings of one measurement, each as its own read gives it (nothing for a meter not
    // asked for). The meters send on their own and the torque sensor answers its request, so
    // all three may be awaited at the same time.
    struct Readings {
        std::optional<float> pressure, force, torque;
    };
    virtual Readings Measure(bool pressure, bool force, bool newForce, bool torque)
    {
        Readings r;
        if (pressure)
            r.pressure = GetPressure();
        if (force)
            r.force = newForce ? GetNewForce() : GetForce();
        if (torque)
            r.torque = GetTorque();
        return r;
    }
    // The torque request of the coming measurement, sent ahead so that its answer arrives while
    // the ECU is polled.
    virtual void RequestTorque() {}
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

    // The port emptied, then the next whole line (terminator removed; the line in progress is
    // skipped), or nothing when none ended within the line time-out. A line longer than the
    // longest plausible one is garbage and never taken.
    std::optional<QByteArray> ReadLineFromForceCOM();
    std::optional<QByteArray> ReadLineFromPressureCOM();

    std::optional<float> GetForce() override;
    std::optional<float> GetNewForce() override;
    std::optional<float> GetPressure() override;
    std::optional<float> GetTorque() override;
    // The meters' newest fresh lines and the torque answer, awaited together.
    Readings Measure(bool pressure, bool force, bool newForce, bool torque) override;
    void RequestTorque() override;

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
    // A line meter's reader: fed by every byte that arrives on its port.
    struct LineReader {
        SerialPort* port = nullptr;
        QByteArray partial;
        bool skipping = true;  // the line in progress when reading began is incomplete
        bool overlong = false; // the line in progress grew past the longest: dropped at its end
        int run = 0;           // characters since the last line end
        QByteArray line;       // the newest whole line
        quint64 lines = 0;     // whole lines so far
        quint64 taken = 0;     // lines up to this one were there at the previous measurement
        qint64 lastLineMs = 0; // arrival of the newest whole line, or the start of reading
    };
    enum class Take { Line, Wait, None };

    bool OpenPort(SerialPort& port, int portNumber, qint32 baud);
    // A port that went away (adapter unplugged) is opened again on the number it had.
    bool Reopen(SerialPort& port);
    int& Wanted(SerialPort& port);
    LineReader& Reader(SerialPort& port) { return &port == &force_ ? forceReader_ : pressureReader_; }
    void Restart(LineReader& reader);
    void Drain(LineReader& reader);
    // The newest line completed since the previous take (into `line`), or whether to wait.
    Take TakeLine(LineReader& reader, QByteArray* line);
    qint64 LineDeadlineMs(const LineReader& reader) const { return reader.lastLineMs + timings_.lineTimeoutMs; }
    std::optional<QByteArray> ReadLine(SerialPort& port);
    void DrainTorque();
    // Waits in the event loop until a byte arrives on one of `ports`, `ms` pass, or an abort.
    void WaitFor(const QList<SerialPort*>& ports, qint64 ms);

    SerialPort& force_;
    SerialPort& pressure_;
    SerialPort& torque_;
    Notifier* notifier_;
    InstrumentTimings timings_;
    bool newForceMeter_ = true;
    // The port numbers opened and not closed on purpose, per port (force, pressure, torque).
    int wanted_[3] = {0, 0, 0};
    bool aborted_ = false;
    QElapsedTimer clock_;
    LineReader forceReader_, pressureReader_;
    // The torque request in flight: its answer's bytes and deadline.
    bool torquePending_ = false;
    QByteArray torqueBytes_;
    qint64 torqueDeadlineMs_ = 0;
};

} // namespace stand
} // namespace corvane
