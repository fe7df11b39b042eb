/*
 * Simulates three serial instruments, each on its own pseudo-terminal: a force meter and a
 * pressure meter that send a line at their own timer interval, and a torque sensor that answers
 * each '2' byte with four bytes. The public setters write knobs into VirtualInstrumentsPrivate
 * under its mutex. Start opens the terminals, moves an anchor object to a worker thread and
 * creates the timers and the read notifier there, so Tick and TorqueRequest run only on that
 * thread. Each reading is a rated value times the squared speed share, with relative noise, and
 * the value behind each line is kept for the Last getters. Stop removes the thread's objects and
 * ends the thread before the terminals close.
 */
#include "sim/VirtualInstruments.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace corvane::sim {

namespace {

// One pseudo-terminal: the simulator reads and writes the master end, the slave is held open here,
// and path names it for a client; both descriptors are -1 when closed.
struct Pty {
    int master = -1;
    int slave = -1;
    QString path;

    // Creates the master, unlocks it and gets the slave's name. On any failure it fills error if
    // given, closes whatever was opened and returns false, so a failed Open leaves both
    // descriptors at -1.
    bool Open(QString* error)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
            if (error)
                *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            Close();
            return false;
        }
        // A slave kept open in raw mode: no echo, no translation, no hang-up between clients.
        slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        if (slave < 0 || tcgetattr(slave, &tio) != 0) {
            if (error)
                *error = QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(name));
            Close();
            return false;
        }
        // Raw mode at 9600 baud, so bytes pass unaltered in both directions.
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tcsetattr(slave, TCSANOW, &tio);
        // A non-blocking master lets Read drain until no data is waiting, instead of blocking on
        // the client.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
        return true;
    }
    // Resetting to -1 means a second Close, which Start's cleanup and Stop can both cause, does
    // nothing; path is left as it was.
    void Close()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
    }
    // Does nothing on a closed terminal; the count written is discarded and a short write is not
    // retried.
    void Write(const QByteArray& bytes) const
    {
        if (master >= 0)
            (void)!::write(master, bytes.constData(), size_t(bytes.size()));
    }
    // Whatever the client sent.
    QByteArray Read() const
    {
        // Reads 256-byte chunks until read returns 0 or an error, which on the non-blocking master
        // includes no data waiting, and returns everything gathered, or an empty array if nothing
        // came.
        QByteArray all;
        char buf[256];
        for (;;) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            all.append(buf, int(n));
        }
        return all;
    }
};

} // namespace

// State shared between the caller's thread and the instruments' thread: the knobs and Last values
// are guarded by mutex, while the terminals, timers and notifier are touched only by Start, Stop
// and the worker thread.
class VirtualInstrumentsPrivate {
public:
    // Mutable so the const getters can lock it.
    mutable QMutex mutex;
    std::function<double()> rpm;
    double ratedThrust = 180, fullRpm = 120000, ratedTorque = 0;
    // Per-instrument flags indexed by int(Instrument): 0 force, 1 pressure, 2 torque. stopped is
    // set by Tick after a cut line and cleared only by SetStopMidLine(false) or a tick with the
    // cut off.
    std::array<bool, 3> silent{}, garbage{}, endless{}, stopMidLine{}, stopped{};
    bool newFormat = true;
    int unitCode = 0;
    int decimals = 1;
    double noise = 0.005;
    // Read only at Start and when an interval changes; SetLineIntervalMs keeps each at least 5.
    std::array<int, 2> intervalMs{50, 50}; // force, pressure
    double lastForce = 0, lastPressure = 0, lastTorque = 0;
    int torqueRequests = 0;

    QThread thread;
    QObject* anchor = nullptr;
    std::array<Pty, 3> ptys;
    std::array<QTimer*, 2> timers{}; // force, pressure
    QSocketNotifier* torqueNotifier = nullptr;
    bool running = false;

    // Scales value by a uniform factor in [1 - fraction, 1 + fraction): with fraction 0.005, a 45
    // N reading lands between 44.775 and 45.225.
    double Noise(double value, double fraction)
    {
        return value * (1.0 + fraction * (QRandomGenerator::global()->generateDouble() * 2 - 1));
    }
    // Fraction of full speed, squared, with the speed clamped to 0..1.2 of fullRpm. 60000 of
    // 120000 rpm gives 0.25, and 150000 is clamped to 1.2 and gives 1.44. No speed source, or a
    // fullRpm of 0 or less, gives 0. Called with mutex held.
    double Share() const
    {
        const double speed = rpm ? rpm() : 0.0;
        const double share = fullRpm > 0 ? std::clamp(speed / fullRpm, 0.0, 1.2) : 0.0;
        return share * share;
    }
    // Twelve printable ASCII characters (32 to 126) for the garbage knob.
    static QByteArray Noise()
    {
        QByteArray bytes;
        for (int n = 0; n < 12; ++n)
            bytes += char(QRandomGenerator::global()->bounded(32, 127));
        return bytes;
    }

    // Takes the mutex itself, so callers must not hold it; records the reading before formatting
    // it.
    QByteArray ForceLine()
    {
        QMutexLocker lock(&mutex);
        // Rated thrust times Share with relative noise, plus an offset in [-0.1, 0.1), floored at
        // 0: 180 N at a share of 0.25 gives about 45 N.
        const double n = std::max(0.0, Noise(ratedThrust * Share(), noise) + (QRandomGenerator::global()->generateDouble() - 0.5) * 0.2);
        lastForce = n;
        if (garbage[0])
            return Noise() + (newFormat ? "\r\n" : "\r");
        if (newFormat) {
            // Sign, blank, eight characters of reading in N.
            return (n < 0 ? QByteArray("- ") : QByteArray("+ ")) + QByteArray::number(std::fabs(n), 'f', 2).rightJustified(8, '0') + "\r\n";
        }
        // Converts newtons to the unit of the code: 45 N is 4.587 kgf with code 5 or 10.12 lbf
        // with code 6; any other code sends newtons.
        double shown = n;
        if (unitCode == 5)
            shown = n / 9.81;
        else if (unitCode == 6)
            shown = n / 4.44602609;
        // Scaled to an integer by the decimal count: 45 N with one decimal gives 450, sent as
        // 00000450. right(8) keeps only the last eight digits of a longer number.
        const qint64 digits = qint64(std::llround(shown * std::pow(10.0, decimals)));
        QByteArray line;
        // Framed layout: STX, 001, the unit digit, 0, the decimal count, eight digits, then CR.
        line += char(2);
        line += "001";
        line += char('0' + (unitCode % 10));
        line += '0';
        line += char('0' + decimals);
        line += QByteArray::number(digits).rightJustified(8, '0').right(8);
        return line + "\r";
    }

    // Takes the mutex itself. At zero speed Noise returns 0, so p is exactly -0.5; it is sent as
    // polarity 1 and magnitude 00000001, because llround rounds halves away from zero.
    QByteArray PressureLine()
    {
        QMutexLocker lock(&mutex);
        // The intake depression grows with the speed: a negative reading.
        const double p = -Noise(80.0 * Share(), noise) - 0.5;
        // Rounded to match the digits sent: -20.5 is stored as -21.
        lastPressure = std::round(p);
        if (garbage[1])
            return Noise() + "\r";
        QByteArray line;
        line += char(2);
        line += "002";
        line += '0';
        // Polarity digit: 1 for a negative reading.
        line += p < 0 ? '1' : '0';
        line += '0';
        line += QByteArray::number(qint64(std::llround(std::fabs(p)))).rightJustified(8, '0');
        return line + "\r";
    }

    // Counts every request, garbage ones included, and encodes the noisy torque as a float floored
    // at 0; with ratedTorque 0 the reading is always 0.
    QByteArray TorqueBytes()
    {
        QMutexLocker lock(&mutex);
        ++torqueRequests;
        const float t = float(std::max(0.0, Noise(ratedTorque * Share(), noise)));
        lastTorque = t;
        if (garbage[2])
            return QByteArray::fromHex("0000c07f"); // not a number
        // The float's bits go out lowest byte first whatever the host's byte order, because they
        // are shifted out rather than copied from memory.
        quint32 bits;
        std::memcpy(&bits, &t, sizeof bits);
        QByteArray bytes;
        for (int n = 0; n < 4; ++n)
            bytes += char((bits >> (8 * n)) & 0xFF);
        return bytes;
    }

    // One line of a streaming meter (0 force, 1 pressure), at its own interval.
    void Tick(int meter)
    {
        // The knobs are copied under the lock, which is released before ForceLine or PressureLine
        // take the same non-recursive mutex themselves.
        bool quiet, streaming, cut;
        {
            QMutexLocker lock(&mutex);
            quiet = silent[meter] || stopped[meter];
            streaming = endless[meter];
            cut = stopMidLine[meter];
            // Storing cut here makes the meter quiet from the next tick on, once a half line has
            // gone out; with the cut off it also clears a stale stop.
            stopped[meter] = cut;
        }
        // A meter gone wrong that streams characters and never a line end.
        const QByteArray digits("0123456789");
        if (!quiet) {
            const QByteArray line = streaming ? digits : meter == 0 ? ForceLine() : PressureLine();
            // A cut line is its first half: the 12-byte new-format line "+ 00045.00" CR LF goes
            // out as "+ 0004".
            ptys[meter].Write(cut ? line.left(line.size() / 2) : line);
        }
        // Discard whatever the client sent to the streaming meter.
        ptys[meter].Read();
    }

    // Runs when the notifier sees input on the torque master. It drains all of it and sends one
    // reply per '2' byte, so "22" gets two replies and other bytes get none; a silent sensor still
    // drains its input.
    void TorqueRequest()
    {
        const QByteArray in = ptys[2].Read();
        bool quiet;
        {
            QMutexLocker lock(&mutex);
            // Read once and unlocked before the loop, because TorqueBytes takes the mutex for each
            // reply.
            quiet = silent[2];
        }
        for (char c : in)
            if (c == '2' && !quiet)
                ptys[2].Write(TorqueBytes());
    }
};

VirtualInstruments::VirtualInstruments() : d_(std::make_unique<VirtualInstrumentsPrivate>()) {}

// Ends the thread and closes the terminals even when the owner never called Stop.
VirtualInstruments::~VirtualInstruments() { Stop(); }

void VirtualInstruments::SetSpeedSource(std::function<double()> rpm)
{
    QMutexLocker lock(&d_->mutex);
    d_->rpm = std::move(rpm);
}

void VirtualInstruments::SetRatedThrust(double newtons, double fullRpm)
{
    QMutexLocker lock(&d_->mutex);
    d_->ratedThrust = newtons;
    d_->fullRpm = fullRpm;
}

void VirtualInstruments::SetRatedTorque(double newtonMetres)
{
    QMutexLocker lock(&d_->mutex);
    d_->ratedTorque = newtonMetres;
}

// Reports success without doing anything when already running. If any terminal fails to open, all
// three are closed, so none stays half open.
bool VirtualInstruments::Start(QString* error)
{
    if (d_->running)
        return true;
    for (Pty& pty : d_->ptys) {
        if (!pty.Open(error)) {
            for (Pty& p : d_->ptys)
                p.Close();
            return false;
        }
    }
    // The anchor lives on the worker thread, so the timers and notifier parented to it, and their
    // slots, run there.
    d_->anchor = new QObject;
    d_->anchor->moveToThread(&d_->thread);
    // The thread must run before the blocking call below, which waits for this thread's event loop
    // to execute the lambda.
    d_->thread.start();
    // Copied under the lock and captured by value, so the lambda reads no shared state unlocked.
    std::array<int, 2> intervals;
    {
        QMutexLocker lock(&d_->mutex);
        intervals = d_->intervalMs;
    }
    // Timers and notifier are created on the worker thread itself, where they must be started; the
    // call returns once they exist.
    QMetaObject::invokeMethod(
        d_->anchor,
        [this, intervals] {
            for (int meter = 0; meter < 2; ++meter) {
                d_->timers[meter] = new QTimer(d_->anchor);
                QObject::connect(d_->timers[meter], &QTimer::timeout, d_->anchor, [this, meter] { d_->Tick(meter); });
                d_->timers[meter]->start(intervals[meter]);
            }
            d_->torqueNotifier = new QSocketNotifier(d_->ptys[2].master, QSocketNotifier::Read, d_->anchor);
            QObject::connect(d_->torqueNotifier, &QSocketNotifier::activated, d_->anchor, [this] { d_->TorqueRequest(); });
        },
        Qt::BlockingQueuedConnection);
    d_->running = true;
    return true;
}

void VirtualInstruments::Stop()
{
    if (!d_->running)
        return;
    // Deletes the timers and notifier on the thread that owns them, before that thread stops.
    QMetaObject::invokeMethod(
        d_->anchor,
        [this] {
            delete d_->torqueNotifier;
            d_->torqueNotifier = nullptr;
            for (QTimer*& timer : d_->timers) {
                delete timer;
                timer = nullptr;
            }
        },
        Qt::BlockingQueuedConnection);
    // The anchor is deleted and the terminals closed only after the thread has finished, so no
    // Tick or TorqueRequest can use a closed descriptor.
    d_->thread.quit();
    d_->thread.wait();
    delete d_->anchor;
    d_->anchor = nullptr;
    for (Pty& pty : d_->ptys)
        pty.Close();
    d_->running = false;
}

// Empty before the first Start; after Stop it still returns the last path.
QString VirtualInstruments::DevicePath(Instrument instrument) const { return d_->ptys[int(instrument)].path; }

void VirtualInstruments::SetSilent(Instrument instrument, bool silent)
{
    QMutexLocker lock(&d_->mutex);
    d_->silent[int(instrument)] = silent;
}

void VirtualInstruments::SetGarbage(Instrument instrument, bool garbage)
{
    QMutexLocker lock(&d_->mutex);
    d_->garbage[int(instrument)] = garbage;
}

void VirtualInstruments::SetEndlessLine(Instrument instrument, bool on)
{
    QMutexLocker lock(&d_->mutex);
    d_->endless[int(instrument)] = on;
}

void VirtualInstruments::SetNewForceFormat(bool on)
{
    QMutexLocker lock(&d_->mutex);
    d_->newFormat = on;
}

// Clamped: 12 becomes 9, and -1 becomes 0.
void VirtualInstruments::SetForceUnitCode(int code)
{
    QMutexLocker lock(&d_->mutex);
    d_->unitCode = std::clamp(code, 0, 9);
}

// Clamped to 0..4: with 4 decimals, 45 N is sent as 00450000.
void VirtualInstruments::SetForceDecimals(int digits)
{
    QMutexLocker lock(&d_->mutex);
    d_->decimals = std::clamp(digits, 0, 4);
}

// A negative fraction counts as no noise.
void VirtualInstruments::SetNoise(double fraction)
{
    QMutexLocker lock(&d_->mutex);
    d_->noise = std::max(0.0, fraction);
}

void VirtualInstruments::SetLineIntervalMs(int ms)
{
    SetLineIntervalMs(Instrument::Force, ms);
    SetLineIntervalMs(Instrument::Pressure, ms);
}

// Torque is skipped, and the interval is at least 5 ms, so 2 becomes 5. While running, the clamped
// value is posted to the worker thread without waiting and is applied if the timer still exists.
void VirtualInstruments::SetLineIntervalMs(Instrument instrument, int ms)
{
    const int meter = int(instrument);
    if (meter > 1)
        return; // the torque sensor answers requests
    QMutexLocker lock(&d_->mutex);
    d_->intervalMs[meter] = std::max(5, ms);
    if (d_->running && d_->anchor)
        QMetaObject::invokeMethod(d_->anchor, [this, meter, ms = d_->intervalMs[meter]] {
            if (d_->timers[meter])
                d_->timers[meter]->setInterval(ms);
        });
}

// Turning it on takes effect at the meter's next tick; turning it off also clears stopped, so the
// meter resumes.
void VirtualInstruments::SetStopMidLine(Instrument instrument, bool on)
{
    QMutexLocker lock(&d_->mutex);
    d_->stopMidLine[int(instrument)] = on;
    if (!on)
        d_->stopped[int(instrument)] = false;
}

// Set as each line is built, before the garbage check, so garbage lines update it too.
double VirtualInstruments::LastForce() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->lastForce;
}

double VirtualInstruments::LastPressure() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->lastPressure;
}

double VirtualInstruments::LastTorque() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->lastTorque;
}

// Counts each '2' answered, including garbage replies.
int VirtualInstruments::TorqueRequests() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->torqueRequests;
}

} // namespace corvane::sim
