#include "teststand/StandInstruments.h"

#include "common/Notifier.h"
#include "link/SerialPort.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace corvane::stand {

StandInstruments::StandInstruments(SerialPort& forceCom, SerialPort& pressureCom, SerialPort& torqueCom,
                                   Notifier* notifier, QObject* parent)
    : QObject(parent), force_(forceCom), pressure_(pressureCom), torque_(torqueCom), notifier_(notifier)
{
}

int& StandInstruments::Wanted(SerialPort& port) { return wanted_[&port == &force_ ? 0 : &port == &pressure_ ? 1 : 2]; }

bool StandInstruments::OpenPort(SerialPort& port, int portNumber, qint32 baud)
{
    if (port.IsOpen())
        return true;
    if (!port.Open(portNumber, baud)) {
        if (notifier_)
            notifier_->Beep();
        return false;
    }
    Wanted(port) = portNumber;
    port.DiscardInput();
    return true;
}

bool StandInstruments::Reopen(SerialPort& port)
{
    if (port.IsOpen())
        return true;
    const int number = Wanted(port);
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

void StandInstruments::ClearBufferForceCOM() { force_.DiscardInput(); }
void StandInstruments::ClearBufferPressureCOM() { pressure_.DiscardInput(); }
void StandInstruments::ClearBufferTorqueCOM() { torque_.DiscardInput(); }

void StandInstruments::Abort()
{
    aborted_ = true;
    Q_EMIT AbortRequested();
}

// One character, waiting in the event loop until one arrives, the deadline passes, the port
// goes away or the read is aborted.
std::optional<char> StandInstruments::NextChar(SerialPort& port, const QDeadlineTimer& deadline)
{
    for (;;) {
        if (aborted_ || !port.IsOpen())
            return std::nullopt;
        if (const auto c = port.TakeChar())
            return c;
        if (deadline.hasExpired())
            return std::nullopt;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&port, &SerialPort::DataArrived, &loop, &QEventLoop::quit);
        connect(&port, &SerialPort::DeviceLost, &loop, &QEventLoop::quit);
        connect(this, &StandInstruments::AbortRequested, &loop, &QEventLoop::quit);
        timer.start(int(std::max<qint64>(1, deadline.remainingTime())));
        loop.exec();
    }
}

std::optional<QByteArray> StandInstruments::ReadLine(SerialPort& port)
{
    aborted_ = false;
    if (!Reopen(port))
        return std::nullopt;
    port.DiscardInput();
    // The line in progress when the buffer was emptied is incomplete: read past its end. A
    // meter that never ends a line gives up here, at its deadline or its length.
    QDeadlineTimer deadline(timings_.lineTimeoutMs);
    int skipped = 0;
    for (;;) {
        const std::optional<char> c = NextChar(port, deadline);
        if (!c)
            return std::nullopt;
        if (*c == '\r' || *c == '\n')
            break;
        if (++skipped > kLongestInstrumentLine)
            return std::nullopt;
    }
    // The next line, with a deadline of its own. With CR LF pairs the LF of the pair may still
    // be due, and an emptied buffer can have split a pair: line ends before the first character
    // are skipped, so no character of the line itself is ever taken for the pair's LF.
    deadline = QDeadlineTimer(timings_.lineTimeoutMs);
    QByteArray line;
    for (;;) {
        const std::optional<char> c = NextChar(port, deadline);
        if (!c)
            return std::nullopt;
        if (*c == '\r' || *c == '\n') {
            if (line.isEmpty())
                continue;
            return line;
        }
        line += *c;
        if (line.size() > kLongestInstrumentLine)
            return std::nullopt;
    }
}

InstrumentSource::Pair StandInstruments::GetPressureAndForce(bool pressure, bool force, bool newForce)
{
    // Each port as in ReadLine: emptied, the line in progress skipped, the next whole line
    // taken; each line with its own deadline and the same longest line.
    struct Line {
        SerialPort* port = nullptr;
        bool wanted = false;
        int phase = 0; // 0 skipping the partial line, 1 reading the line, 2 done
        QDeadlineTimer deadline;
        QByteArray text;
        int skipped = 0;
        std::optional<QByteArray> result;
    };
    aborted_ = false;
    Line lines[2];
    lines[0].port = &pressure_;
    lines[0].wanted = pressure;
    lines[1].port = &force_;
    lines[1].wanted = force;
    for (Line& l : lines) {
        if (!l.wanted || !Reopen(*l.port)) {
            l.phase = 2;
            continue;
        }
        l.port->DiscardInput();
        l.deadline = QDeadlineTimer(timings_.lineTimeoutMs);
    }
    for (;;) {
        bool open = false;
        qint64 wait = -1;
        for (Line& l : lines) {
            while (l.phase < 2) {
                if (aborted_ || !l.port->IsOpen()) {
                    l.phase = 2;
                    break;
                }
                const auto c = l.port->TakeChar();
                if (!c) {
                    if (l.deadline.hasExpired())
                        l.phase = 2;
                    break;
                }
                const bool end = *c == '\r' || *c == '\n';
                if (l.phase == 0) {
                    if (end) {
                        l.phase = 1;
                        l.deadline = QDeadlineTimer(timings_.lineTimeoutMs);
                    } else if (++l.skipped > kLongestInstrumentLine) {
                        l.phase = 2;
                    }
                } else if (!end) {
                    l.text += *c;
                    if (l.text.size() > kLongestInstrumentLine)
                        l.phase = 2; // garbage: no reading
                } else if (!l.text.isEmpty()) {
                    l.result = l.text;
                    l.phase = 2;
                }
            }
            if (l.phase < 2) {
                open = true;
                const qint64 left = std::max<qint64>(1, l.deadline.remainingTime());
                wait = wait < 0 ? left : std::min(wait, left);
            }
        }
        if (!open)
            break;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        for (Line& l : lines) {
            if (l.phase < 2) {
                connect(l.port, &SerialPort::DataArrived, &loop, &QEventLoop::quit);
                connect(l.port, &SerialPort::DeviceLost, &loop, &QEventLoop::quit);
            }
        }
        connect(this, &StandInstruments::AbortRequested, &loop, &QEventLoop::quit);
        timer.start(int(wait));
        loop.exec();
    }
    Pair pair;
    if (lines[0].result)
        pair.pressure = DecodeFramedPressure(*lines[0].result);
    if (lines[1].result)
        pair.force = newForce ? DecodeNewForce(*lines[1].result) : DecodeFramedForce(*lines[1].result);
    return pair;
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

std::optional<float> StandInstruments::GetTorque()
{
    aborted_ = false;
    if (!Reopen(torque_))
        return std::nullopt;
    // A late answer to an earlier request would shift every byte of this one.
    torque_.DiscardInput();
    if (!torque_.Write(QByteArrayLiteral("2")))
        return std::nullopt;
    const QDeadlineTimer deadline(timings_.torqueTimeoutMs);
    QByteArray bytes;
    while (bytes.size() < 4) {
        const auto c = NextChar(torque_, deadline);
        if (!c)
            return std::nullopt;
        bytes += *c;
    }
    return DecodeTorqueBytes(bytes);
}

QList<int> StandInstruments::ScanForcePorts(int ecuPort, int forceComPort)
{
    QList<int> unavailable;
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
    if (OpenForceComPort(forceComPort))
        ClearBufferForceCOM();
    return unavailable;
}

} // namespace corvane::stand
