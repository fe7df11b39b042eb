/*
 * Reads the stand's three meters over serial ports. The force and pressure meters send text lines,
 * which are collected as their bytes arrive. The torque sensor is asked with a request byte and
 * answers with four bytes. Each LineReader keeps the line in progress, the last complete line and
 * a line count. Restart marks the count as taken and skips the partial line, so only a line that
 * begins and ends after the restart is returned. Reads block in a local event loop until data
 * arrives, a device is lost, an abort comes or a deadline passes. A port that went away is
 * reopened from the number remembered when it was opened.
 */
#include "teststand/StandInstruments.h"

#include "common/Notifier.h"
#include "link/SerialPort.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace corvane::stand {

StandInstruments::StandInstruments(SerialPort& forceCom, SerialPort& pressureCom, SerialPort& torqueCom,
                                   Notifier* notifier, QObject* parent)
    : QObject(parent), force_(forceCom), pressure_(pressureCom), torque_(torqueCom), notifier_(notifier)
{
    // The clock starts before any reader is restarted, because lastLineMs and every deadline are
    // measured on it.
    clock_.start();
    // Only force and pressure get a reader wired to DataArrived; torque bytes are collected only
    // inside Measure, through DrainTorque.
    for (LineReader* reader : {&forceReader_, &pressureReader_}) {
        reader->port = reader == &forceReader_ ? &force_ : &pressure_;
        connect(reader->port, &SerialPort::DataArrived, this, [this, reader] { Drain(*reader); });
    }
}

// Maps a port to its slot in wanted_: 0 for force, 1 for pressure, and any other port to 2.
int& StandInstruments::Wanted(SerialPort& port) { return wanted_[&port == &force_ ? 0 : &port == &pressure_ ? 1 : 2]; }

bool StandInstruments::OpenPort(SerialPort& port, int portNumber, qint32 baud)
{
    // An open port is left as it is, with its baud and reader state; its wanted number is not
    // updated in that case.
    if (port.IsOpen())
        return true;
    if (!port.Open(portNumber, baud)) {
        if (notifier_)
            notifier_->Beep();
        return false;
    }
    // Remembered so that Reopen can bring the port back after it goes away; a number of zero or
    // below means the port is not wanted.
    Wanted(port) = portNumber;
    port.DiscardInput();
    // Torque has no line reader to restart.
    if (&port != &torque_)
        Restart(Reader(port));
    return true;
}

bool StandInstruments::Reopen(SerialPort& port)
{
    if (port.IsOpen())
        return true;
    const int number = Wanted(port);
    // Reopening uses kInstrumentBaud, not the baud given to OpenPort. A port closed on request
    // (wanted 0) stays closed.
    if (number <= 0 || !port.Open(number, kInstrumentBaud))
        return false;
    port.DiscardInput();
    return true;
}

bool StandInstruments::OpenForceComPort(int portNumber, qint32 baud) { return OpenPort(force_, portNumber, baud); }
bool StandInstruments::OpenPressureComPort(int portNumber, qint32 baud) { return OpenPort(pressure_, portNumber, baud); }
bool StandInstruments::OpenTorqueComPort(int portNumber, qint32 baud) { return OpenPort(torque_, portNumber, baud); }

void StandInstruments::CloseForceComPort()
{
    // The wanted number is cleared first, so Reopen will not open the port again after this close.
    wanted_[0] = 0;
    if (force_.IsOpen())
        force_.Close();
}
void StandInstruments::ClosePressureComPort()
{
    wanted_[1] = 0;
    if (pressure_.IsOpen())
        pressure_.Close();
}
void StandInstruments::CloseTorqueComPort()
{
    wanted_[2] = 0;
    if (torque_.IsOpen())
        torque_.Close();
}

void StandInstruments::ClearBufferForceCOM()
{
    force_.DiscardInput();
    Restart(forceReader_);
}
void StandInstruments::ClearBufferPressureCOM()
{
    pressure_.DiscardInput();
    Restart(pressureReader_);
}
void StandInstruments::ClearBufferTorqueCOM() { torque_.DiscardInput(); }

void StandInstruments::Abort()
{
    // The flag ends each waiting loop at its next check, and the signal wakes a WaitFor that is
    // blocked. Each read entry point clears the flag again.
    aborted_ = true;
    Q_EMIT AbortRequested();
}

// ---- the line meters, read as their bytes arrive ---------------------------------------------

void StandInstruments::Restart(LineReader& reader)
{
    reader.partial.clear();
    // Skipping drops the rest of a line already in progress. Setting taken to lines makes every
    // line finished before now count as consumed. lastLineMs restarts the deadline from this
    // point.
    reader.skipping = true;
    reader.overlong = false;
    reader.run = 0;
    reader.taken = reader.lines;
    reader.lastLineMs = clock_.elapsed();
}

void StandInstruments::Drain(LineReader& reader)
{
    if (!reader.port->IsOpen())
        return;
    while (const auto c = reader.port->TakeChar()) {
        // Either CR or LF ends a line. A terminator always clears skipping and overlong, so a
        // discarded or overlong line affects only itself.
        if (*c == '\r' || *c == '\n') {
            // With CR LF pairs the LF ends an empty line: nothing.
            if (!reader.skipping && !reader.overlong && !reader.partial.isEmpty()) {
                reader.line = reader.partial;
                ++reader.lines;
                reader.lastLineMs = clock_.elapsed();
            }
            reader.skipping = reader.overlong = false;
            reader.partial.clear();
            reader.run = 0;
            continue;
        }
        // run counts every byte since the last terminator, skipped ones included, so TakeLine can
        // give up on a meter that never ends its lines.
        ++reader.run;
        if (!reader.skipping && !reader.overlong) {
            reader.partial += *c;
            // Example: once kLongestInstrumentLine bytes are held, the next byte marks the line
            // overlong, and neither its later bytes nor its terminator produce a line.
            if (reader.partial.size() > kLongestInstrumentLine) {
                reader.overlong = true; // garbage: no reading from it
                reader.partial.clear();
            }
        }
    }
}

StandInstruments::Take StandInstruments::TakeLine(LineReader& reader, QByteArray* line)
{
    Drain(reader);
    // Only a line completed since the last take or restart is returned; the same line is never
    // returned twice.
    if (reader.lines > reader.taken) {
        reader.taken = reader.lines;
        *line = reader.line;
        return Take::Line;
    }
    // A meter whose line in progress is already past the longest sends garbage: not waited for.
    if (aborted_ || !reader.port->IsOpen() || clock_.elapsed() >= LineDeadlineMs(reader)
        || reader.run > kLongestInstrumentLine)
        return Take::None;
    return Take::Wait;
}

void StandInstruments::WaitFor(const QList<SerialPort*>& ports, qint64 ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (SerialPort* port : ports) {
        connect(port, &SerialPort::DataArrived, &loop, &QEventLoop::quit);
        connect(port, &SerialPort::DeviceLost, &loop, &QEventLoop::quit);
    }
    connect(this, &StandInstruments::AbortRequested, &loop, &QEventLoop::quit);
    // Wakes on data or loss at any listed port, on an abort, or after ms. The value is clamped to
    // 1..60000, so a deadline already past still waits 1 ms. Callers re-check after waking, since
    // waking does not mean a line is complete.
    timer.start(int(std::clamp<qint64>(ms, 1, 60000)));
    loop.exec();
}

std::optional<QByteArray> StandInstruments::ReadLine(SerialPort& port)
{
    aborted_ = false;
    if (!Reopen(port))
        return std::nullopt;
    LineReader& reader = Reader(port);
    // Input is discarded and the reader restarted, so the line returned was sent after this call.
    port.DiscardInput();
    Restart(reader);
    for (;;) {
        QByteArray line;
        switch (TakeLine(reader, &line)) {
        case Take::Line: return line;
        case Take::None: return std::nullopt;
        case Take::Wait: break;
        }
        WaitFor({&port}, LineDeadlineMs(reader) - clock_.elapsed());
    }
}

// ---- the torque sensor ---------------------------------------------------------------------------

void StandInstruments::RequestTorque()
{
    aborted_ = false;
    // Any earlier torque answer is dropped. torquePending_ is set only after the request byte is
    // written, so a failed reopen or write gives no torque reading.
    torquePending_ = false;
    torqueBytes_.clear();
    if (!Reopen(torque_))
        return;
    // A late answer to an earlier request would shift every byte of this one.
    torque_.DiscardInput();
    if (!torque_.Write(QByteArrayLiteral("2")))
        return;
    torquePending_ = true;
    torqueDeadlineMs_ = clock_.elapsed() + timings_.torqueTimeoutMs;
}

void StandInstruments::DrainTorque()
{
    if (!torquePending_ || !torque_.IsOpen())
        return;
    // At most four bytes are taken; any later bytes stay in the port until the next DiscardInput.
    while (torqueBytes_.size() < 4) {
        const auto c = torque_.TakeChar();
        if (!c)
            break;
        torqueBytes_ += *c;
    }
}

// ---- one measurement -----------------------------------------------------------------------------

InstrumentSource::Readings StandInstruments::Measure(bool pressure, bool force, bool newForce, bool torque)
{
    aborted_ = false;
    // A torque request still pending from an earlier call is used instead of sending a new one.
    if (torque && !torquePending_)
        RequestTorque();
    struct Wanted {
        LineReader* reader;
        bool open;
        std::optional<QByteArray> line;
    };
    Wanted lines[2] = {{&pressureReader_, pressure, {}}, {&forceReader_, force, {}}};
    for (Wanted& w : lines) {
        if (!w.open)
            continue;
        if (!w.reader->port->IsOpen()) {
            // Gone away: opened again, and read from a fresh start.
            w.open = Reopen(*w.reader->port);
            if (w.open)
                Restart(*w.reader);
        }
    }
    // Torque is waited for only when a request is actually out.
    bool torqueOpen = torque && torquePending_;
    for (;;) {
        QList<SerialPort*> waiting;
        qint64 until = -1;
        // until becomes the earliest deadline among everything still waited for.
        auto waitUntil = [&](qint64 ms) { until = until < 0 ? ms : std::min(until, ms); };
        for (Wanted& w : lines) {
            if (!w.open)
                continue;
            QByteArray line;
            switch (TakeLine(*w.reader, &line)) {
            case Take::Line:
                w.line = line;
                w.open = false;
                break;
            case Take::None: w.open = false; break;
            case Take::Wait:
                waiting << w.reader->port;
                waitUntil(LineDeadlineMs(*w.reader));
                break;
            }
        }
        if (torqueOpen) {
            DrainTorque();
            // Torque waiting ends on four bytes, an abort, a closed port or its deadline.
            if (torqueBytes_.size() >= 4 || aborted_ || !torque_.IsOpen() || clock_.elapsed() >= torqueDeadlineMs_) {
                torqueOpen = false;
            } else {
                waiting << &torque_;
                waitUntil(torqueDeadlineMs_);
            }
        }
        // The loop ends once nothing waits; each TakeLine drains new bytes before deciding.
        if (waiting.isEmpty())
            break;
        WaitFor(waiting, until - clock_.elapsed());
    }
    Readings r;
    if (lines[0].line)
        r.pressure = DecodeFramedPressure(*lines[0].line);
    if (lines[1].line)
        r.force = newForce ? DecodeNewForce(*lines[1].line) : DecodeFramedForce(*lines[1].line);
    if (torque && torquePending_) {
        // The pending request is cleared either way; fewer than four bytes gives no torque
        // reading.
        torquePending_ = false;
        if (torqueBytes_.size() == 4)
            r.torque = DecodeTorqueBytes(torqueBytes_);
    }
    return r;
}

std::optional<QByteArray> StandInstruments::ReadLineFromForceCOM() { return ReadLine(force_); }
std::optional<QByteArray> StandInstruments::ReadLineFromPressureCOM() { return ReadLine(pressure_); }

std::optional<float> StandInstruments::GetForce()
{
    const auto line = ReadLineFromForceCOM();
    return line ? DecodeFramedForce(*line) : std::nullopt;
}

std::optional<float> StandInstruments::GetNewForce()
{
    const auto line = ReadLineFromForceCOM();
    return line ? DecodeNewForce(*line) : std::nullopt;
}

std::optional<float> StandInstruments::GetPressure()
{
    const auto line = ReadLineFromPressureCOM();
    return line ? DecodeFramedPressure(*line) : std::nullopt;
}

// Asks for torque only, reusing a pending request, and waits for it alone.
std::optional<float> StandInstruments::GetTorque() { return Measure(false, false, false, true).torque; }

QList<int> StandInstruments::ScanForcePorts(int ecuPort, int forceComPort)
{
    QList<int> unavailable;
    // Tries ports 1 to 10 as the force port, counting the ECU's port as unavailable without
    // opening it. The list returned holds every port that could not be used.
    for (int port = 1; port <= 10; ++port) {
        if (port == ecuPort) {
            unavailable << port;
            continue;
        }
        CloseForceComPort();
        if (!OpenForceComPort(port)) // a beep for each port that cannot be opened
            unavailable << port;
    }
    CloseForceComPort();
    // The configured force port is reopened afterwards, and its buffer is cleared only if that
    // open succeeds.
    if (OpenForceComPort(forceComPort))
        ClearBufferForceCOM();
    return unavailable;
}

} // namespace corvane::stand
