#include "sim/VirtualEcu.h"

#include "sim/EcuResponder.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace corvane::sim {

namespace {
constexpr int kEngineTickMs = 50;
constexpr int kBroadcastAnswerGapMs = 100;
constexpr qsizetype kMaxPendingOutput = 4 * 1024 * 1024;
constexpr qsizetype kMaxReceivedLines = 200000; // a long-running device forgets the oldest

// The speed a client set on the line, 0 when it is not a standard rate.
int LineBaud(int fd)
{
    termios tio {};
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return 0;
    switch (cfgetospeed(&tio)) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}
} // namespace

// The device side: the pseudo-terminal, the byte schedule and the timers live on the device
// thread (their context object `anchor` belongs to it); everything shared with the public
// object is guarded by `mutex`.
class VirtualEcuPrivate {
public:
    // Serialises starting, stopping and the calls that run on the device thread, so that none
    // of them meets a device half set up or half torn down. The device thread never takes it.
    QMutex lifecycle;
    // Shared state (guarded by mutex).
    mutable QMutex mutex;
    EcuResponder responder;
    QString devicePath;
    bool running = false;
    bool silent = false;
    int replyDelayMs = 0;
    int corruptEchoes = 0;
    QString forcedStatus;
    int forcedCount = 0;
    int broadcastAnswers = 0;
    int pacingBaud = 0;
    bool strictBaud = false;
    QStringList received;

    // Device-thread state.
    QThread thread;
    QObject* anchor = nullptr; // lives on the device thread while it runs
    int masterFd = -1;
    int slaveFd = -1;
    QSocketNotifier* readNotifier = nullptr;
    QSocketNotifier* writeNotifier = nullptr;
    QTimer* rxTimer = nullptr;
    QTimer* outTimer = nullptr;
    QTimer* txTimer = nullptr;
    QTimer* engineTimer = nullptr;
    QElapsedTimer clock;
    qint64 lastEngineNs = 0;

    QByteArray partialLine;
    bool lastWasCr = false;
    qint64 rxWireFreeNs = 0;
    struct Arrival { qint64 dueNs; QByteArray line; };
    std::deque<Arrival> arrivals;

    struct Output { qint64 dueNs; QByteArray bytes; int baudAfter = 0; };
    std::deque<Output> outputs;
    qint64 outputCursorNs = 0;

    QByteArray txQueue;  // bytes waiting for their wire time
    qint64 txNextDueNs = 0;
    qint64 txLastDoneNs = 0;
    QByteArray writeBuf; // bytes due, not yet accepted by the pty

    qint64 Now() const { return clock.nsecsElapsed(); }

    qint64 ByteNs() const
    {
        QMutexLocker lock(&mutex);
        return pacingBaud > 0 ? qint64(10) * 1000000000LL / pacingBaud : 0;
    }

    // Runs `fn` on the device thread and waits for it.
    void RunOnDevice(const std::function<void()>& fn)
    {
        if (QThread::currentThread() == &thread || !thread.isRunning()) {
            fn();
            return;
        }
        QMetaObject::invokeMethod(anchor, fn, Qt::BlockingQueuedConnection);
    }

    static void StartTimer(QTimer* timer, qint64 delayNs)
    {
        const qint64 ms = delayNs <= 0 ? 0 : (delayNs + 999999) / 1000000;
        timer->start(static_cast<int>(std::min<qint64>(ms, 1 << 30)));
    }

    bool OpenPty(QString* error)
    {
        masterFd = posix_openpt(O_RDWR | O_NOCTTY);
        if (masterFd < 0 || grantpt(masterFd) != 0 || unlockpt(masterFd) != 0) {
            if (error)
                *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            ClosePty();
            return false;
        }
        char name[128] = {};
        if (ptsname_r(masterFd, name, sizeof name) != 0) {
            if (error)
                *error = QStringLiteral("cannot name the pseudo-terminal");
            ClosePty();
            return false;
        }
        // Keep a slave descriptor open in raw mode: no echo, no line editing, no CR/LF
        // translation, and the master never sees a hang-up between clients.
        slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio {};
        if (slaveFd < 0 || tcgetattr(slaveFd, &tio) != 0) {
            if (error)
                *error = QStringLiteral("cannot open %1: %2").arg(QString::fromLocal8Bit(name), QString::fromLocal8Bit(strerror(errno)));
            ClosePty();
            return false;
        }
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tcsetattr(slaveFd, TCSANOW, &tio);
        fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
        QMutexLocker lock(&mutex);
        devicePath = QString::fromLocal8Bit(name);
        return true;
    }

    void ClosePty()
    {
        delete readNotifier;
        readNotifier = nullptr;
        delete writeNotifier;
        writeNotifier = nullptr;
        if (masterFd >= 0)
            ::close(masterFd);
        if (slaveFd >= 0)
            ::close(slaveFd);
        masterFd = slaveFd = -1;
    }

    void Setup()
    {
        clock.start();
        lastEngineNs = 0;
        rxWireFreeNs = outputCursorNs = txNextDueNs = txLastDoneNs = 0;
        pendingBaud = 0;
        lastWasCr = false;
        rxTimer = new QTimer(anchor);
        outTimer = new QTimer(anchor);
        txTimer = new QTimer(anchor);
        engineTimer = new QTimer(anchor);
        for (QTimer* t : {rxTimer, outTimer, txTimer}) {
            t->setSingleShot(true);
            t->setTimerType(Qt::PreciseTimer);
        }
        QObject::connect(rxTimer, &QTimer::timeout, anchor, [this] { ServeArrivals(); });
        QObject::connect(outTimer, &QTimer::timeout, anchor, [this] { ServeOutputs(); });
        QObject::connect(txTimer, &QTimer::timeout, anchor, [this] { ServeTx(); });
        QObject::connect(engineTimer, &QTimer::timeout, anchor, [this] { AdvanceEngine(); });
        engineTimer->start(kEngineTickMs);
        readNotifier = new QSocketNotifier(masterFd, QSocketNotifier::Read, anchor);
        QObject::connect(readNotifier, &QSocketNotifier::activated, anchor, [this] { ReadMaster(); });
        writeNotifier = new QSocketNotifier(masterFd, QSocketNotifier::Write, anchor);
        writeNotifier->setEnabled(false);
        QObject::connect(writeNotifier, &QSocketNotifier::activated, anchor, [this] { FlushWrite(); });
    }

    void Teardown()
    {
        ClosePty();
        delete rxTimer;
        delete outTimer;
        delete txTimer;
        delete engineTimer;
        rxTimer = outTimer = txTimer = engineTimer = nullptr;
        arrivals.clear();
        outputs.clear();
        txQueue.clear();
        writeBuf.clear();
        partialLine.clear();
    }

    void AdvanceEngine()
    {
        const qint64 now = Now();
        const double seconds = (now - lastEngineNs) / 1e9;
        lastEngineNs = now;
        QMutexLocker lock(&mutex);
        responder.Advance(seconds);
    }

    // Bytes from the client. With pacing, a byte counts as arrived once its wire time has
    // passed after the previous one, so a line arrives when its terminator would have.
    void ReadMaster()
    {
        if (masterFd < 0)
            return;
        char buf[4096];
        const ssize_t n = ::read(masterFd, buf, sizeof buf);
        if (n <= 0)
            return;
        const qint64 byteNs = ByteNs();
        const qint64 now = Now();
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            qint64 at = now;
            if (byteNs > 0) {
                rxWireFreeNs = std::max(rxWireFreeNs, now) + byteNs;
                at = rxWireFreeNs;
            }
            if (c == '\n' && lastWasCr) { // CR LF ends one line, not two
                lastWasCr = false;
                continue;
            }
            lastWasCr = c == '\r';
            if (c == '\r' || c == '\n') {
                arrivals.push_back({at, partialLine});
                partialLine.clear();
            } else {
                partialLine.append(c);
            }
        }
        ServeArrivals();
    }

    void ServeArrivals()
    {
        const qint64 now = Now();
        while (!arrivals.empty() && arrivals.front().dueNs <= now) {
            const QByteArray line = arrivals.front().line;
            arrivals.pop_front();
            HandleLine(line);
        }
        if (!arrivals.empty())
            StartTimer(rxTimer, arrivals.front().dueNs - now);
    }

    static QByteArray Corrupt(QByteArray echo)
    {
        if (echo.isEmpty())
            return QByteArray("#");
        const int i = echo.size() / 2;
        echo[i] = echo[i] == 'X' ? 'Y' : 'X';
        return echo;
    }

    // Executes a received line and schedules what goes back: the echo, then the reply (or, for
    // a broadcast, the configured number of answer lines), each after the reply delay.
    void HandleLine(const QByteArray& raw)
    {
        struct Piece { qint64 afterNs; QByteArray bytes; int baudAfter; };
        QList<Piece> pieces;
        {
            QMutexLocker lock(&mutex);
            // At a line speed other than its own the device sees only noise: nothing to answer.
            if (strictBaud && pacingBaud > 0 && LineBaud(slaveFd) != pacingBaud)
                return;
            const QString line = QString::fromLatin1(raw);
            received.append(line);
            if (received.size() > kMaxReceivedLines)
                received.remove(0, received.size() - kMaxReceivedLines);
            if (silent)
                return;
            const EcuResponder::Answer answer = responder.Handle(line);
            if (!answer.addressed && !answer.probe)
                return;
            const qint64 delayNs = qint64(replyDelayMs) * 1000000;
            const int address = responder.Identity().address;
            if (answer.addressed) {
                QByteArray echo = raw;
                if (corruptEchoes > 0) {
                    --corruptEchoes;
                    echo = Corrupt(echo);
                }
                pieces.append({delayNs, echo + '\r', 0});
            }
            if (answer.broadcast) {
                for (int i = 0; i < broadcastAnswers && !answer.replies.isEmpty(); ++i) {
                    const QString& reply = answer.replies.first();
                    const QString line = QString::number(address + i) + reply.mid(reply.indexOf(QLatin1Char(',')));
                    const qint64 gap = i == 0 ? std::max<qint64>(delayNs, 1000000) : qint64(kBroadcastAnswerGapMs) * 1000000;
                    pieces.append({gap, line.toLatin1() + '\r', 0});
                }
            } else {
                QStringList replies = answer.replies;
                int baudAfter = answer.newBaud;
                if (answer.addressed && forcedCount > 0) {
                    --forcedCount;
                    replies = QStringList{QString::number(address) + QLatin1String(",HS,") + forcedStatus};
                    baudAfter = 0;
                }
                QByteArray bytes;
                for (const QString& r : replies)
                    bytes += r.toLatin1() + '\r';
                pieces.append({delayNs, bytes, baudAfter});
            }
        }
        qint64 t = std::max(Now(), outputCursorNs);
        for (const Piece& piece : pieces) {
            t += piece.afterNs;
            outputs.push_back({t, piece.bytes, piece.baudAfter});
        }
        outputCursorNs = t;
        ServeOutputs();
    }

    void ServeOutputs()
    {
        const qint64 now = Now();
        while (!outputs.empty() && outputs.front().dueNs <= now) {
            Output out = std::move(outputs.front());
            outputs.pop_front();
            Transmit(out.bytes, out.baudAfter);
        }
        if (!outputs.empty())
            StartTimer(outTimer, outputs.front().dueNs - now);
    }

    // A line speed change ordered by a command: it takes effect with the last byte of its reply.
    int pendingBaud = 0;

    void Transmit(const QByteArray& bytes, int baudAfter = 0)
    {
        if (baudAfter > 0)
            pendingBaud = baudAfter;
        if (bytes.isEmpty())
            return;
        const qint64 byteNs = ByteNs();
        if (byteNs <= 0 && txQueue.isEmpty()) {
            pendingBaud = 0; // no pacing: no speed to change
            Write(bytes);
            return;
        }
        if (txQueue.isEmpty())
            txNextDueNs = std::max(Now(), txLastDoneNs) + byteNs;
        txQueue += bytes;
        ServeTx();
    }

    // Each byte leaves once its own wire time has passed.
    void ServeTx()
    {
        const qint64 now = Now();
        qint64 byteNs = ByteNs();
        qsizetype due = 0;
        while (due < txQueue.size() && txNextDueNs <= now) {
            ++due;
            txLastDoneNs = txNextDueNs;
            txNextDueNs += byteNs;
        }
        if (due == txQueue.size() && pendingBaud > 0) {
            // The new speed counts from the moment the reply is complete on the line.
            QMutexLocker lock(&mutex);
            if (pacingBaud > 0)
                pacingBaud = pendingBaud;
            pendingBaud = 0;
        }
        if (due > 0) {
            Write(txQueue.left(due));
            txQueue.remove(0, due);
        }
        if (!txQueue.isEmpty())
            StartTimer(txTimer, txNextDueNs - now);
    }

    void Write(const QByteArray& bytes)
    {
        if (masterFd < 0)
            return;
        if (writeBuf.size() + bytes.size() <= kMaxPendingOutput)
            writeBuf += bytes;
        FlushWrite();
    }

    void FlushWrite()
    {
        while (!writeBuf.isEmpty() && masterFd >= 0) {
            const ssize_t n = ::write(masterFd, writeBuf.constData(), writeBuf.size());
            if (n > 0) {
                writeBuf.remove(0, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break; // full (EAGAIN) or gone: wait for room
        }
        if (writeNotifier)
            writeNotifier->setEnabled(!writeBuf.isEmpty());
    }

    void HangUpLine()
    {
        arrivals.clear();
        outputs.clear();
        txQueue.clear();
        writeBuf.clear();
        ClosePty();
    }
};

VirtualEcu::VirtualEcu() : d_(std::make_unique<VirtualEcuPrivate>()) {}

VirtualEcu::~VirtualEcu()
{
    Stop();
}

bool VirtualEcu::Start(QString* error)
{
    Stop();
    QMutexLocker life(&d_->lifecycle);
    if (!d_->OpenPty(error))
        return false;
    d_->anchor = new QObject;
    d_->anchor->moveToThread(&d_->thread);
    d_->thread.setObjectName(QStringLiteral("VirtualEcu"));
    d_->thread.start();
    d_->RunOnDevice([this] { d_->Setup(); });
    QMutexLocker lock(&d_->mutex);
    d_->running = true;
    return true;
}

void VirtualEcu::Stop()
{
    QMutexLocker life(&d_->lifecycle);
    {
        QMutexLocker lock(&d_->mutex);
        if (!d_->running)
            return;
        d_->running = false;
    }
    VirtualEcuPrivate* d = d_.get();
    d->RunOnDevice([d] { d->Teardown(); });
    d->thread.quit();
    d->thread.wait();
    delete d->anchor;
    d->anchor = nullptr;
    QMutexLocker lock(&d->mutex);
    d->devicePath.clear();
}

QString VirtualEcu::DevicePath() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->devicePath;
}

void VirtualEcu::SetAddress(int address)
{
    QMutexLocker lock(&d_->mutex);
    d_->responder.Identity().address = address;
}

int VirtualEcu::Address() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->responder.Identity().address;
}

void VirtualEcu::SetTypeString(const QString& type)
{
    QMutexLocker lock(&d_->mutex);
    d_->responder.SetType(type);
}

QString VirtualEcu::TypeString() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->responder.Identity().type;
}

void VirtualEcu::SetHardwareText(const QString& hardware)
{
    QMutexLocker lock(&d_->mutex);
    d_->responder.Identity().hardware = hardware;
}

QString VirtualEcu::HardwareText() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->responder.Identity().hardware;
}

void VirtualEcu::SetVersion(double version)
{
    QMutexLocker lock(&d_->mutex);
    d_->responder.Identity().version = version;
}

void VirtualEcu::SetRunTimes(double lastRun, double totalOp)
{
    QMutexLocker lock(&d_->mutex);
    d_->responder.Identity().lastRun = lastRun;
    d_->responder.Identity().totalOp = totalOp;
}

void VirtualEcu::SetSerial(const QString& serial)
{
    QMutexLocker lock(&d_->mutex);
    d_->responder.Identity().serial = serial;
}

QString VirtualEcu::Serial() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->responder.Identity().serial;
}

void VirtualEcu::SetPilotName(const QString& name)
{
    QMutexLocker lock(&d_->mutex);
    d_->responder.Identity().pilot = name;
}

QString VirtualEcu::PilotName() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->responder.Identity().pilot;
}

void VirtualEcu::SetPacingBaud(int baud)
{
    QMutexLocker lock(&d_->mutex);
    d_->pacingBaud = std::max(0, baud);
}

int VirtualEcu::PacingBaud() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->pacingBaud;
}

void VirtualEcu::SetStrictBaud(bool strict)
{
    QMutexLocker lock(&d_->mutex);
    d_->strictBaud = strict;
}

void VirtualEcu::SetSilent(bool silent)
{
    QMutexLocker lock(&d_->mutex);
    d_->silent = silent;
}

void VirtualEcu::SetReplyDelayMs(int ms)
{
    QMutexLocker lock(&d_->mutex);
    d_->replyDelayMs = std::max(0, ms);
}

void VirtualEcu::CorruptNextEchoes(int count)
{
    QMutexLocker lock(&d_->mutex);
    d_->corruptEchoes = std::max(0, count);
}

void VirtualEcu::SendGarbage(const QByteArray& bytes)
{
    VirtualEcuPrivate* d = d_.get();
    QMutexLocker life(&d->lifecycle);
    {
        QMutexLocker lock(&d->mutex);
        if (!d->running)
            return;
    }
    d->RunOnDevice([d, bytes] { d->Transmit(bytes); });
}

void VirtualEcu::ForceStatus(const QString& status, int count)
{
    QMutexLocker lock(&d_->mutex);
    d_->forcedStatus = status;
    d_->forcedCount = std::max(0, count);
}

void VirtualEcu::SetBroadcastAnswers(int count)
{
    QMutexLocker lock(&d_->mutex);
    d_->broadcastAnswers = std::max(0, count);
}

void VirtualEcu::HangUp()
{
    VirtualEcuPrivate* d = d_.get();
    QMutexLocker life(&d->lifecycle);
    {
        QMutexLocker lock(&d->mutex);
        if (!d->running)
            return;
    }
    d->RunOnDevice([d] { d->HangUpLine(); });
}

QStringList VirtualEcu::ReceivedLines() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->received;
}

void VirtualEcu::ClearReceived()
{
    QMutexLocker lock(&d_->mutex);
    d_->received.clear();
}

} // namespace corvane::sim

namespace corvane::sim {

template <typename Fn>
static auto Locked(VirtualEcuPrivate* d, Fn fn)
{
    QMutexLocker lock(&d->mutex);
    return fn(d->responder);
}

int VirtualEcu::TurbineState() const { return Locked(d_.get(), [](EcuResponder& r) { return r.Engine().State(); }); }
double VirtualEcu::CoreRpm() const { return Locked(d_.get(), [](EcuResponder& r) { return r.Engine().Rpm(); }); }
double VirtualEcu::Egt() const { return Locked(d_.get(), [](EcuResponder& r) { return r.Engine().Egt(); }); }
bool VirtualEcu::PcControl() const { return Locked(d_.get(), [](EcuResponder& r) { return r.Engine().PcControl(); }); }
double VirtualEcu::FuelRest() const { return Locked(d_.get(), [](EcuResponder& r) { return r.Engine().FuelRest(); }); }

void VirtualEcu::SetFuelRest(double ml)
{
    Locked(d_.get(), [ml](EcuResponder& r) { r.Engine().Refuel(ml); return 0; });
}

void VirtualEcu::AdvanceTime(double seconds)
{
    Locked(d_.get(), [seconds](EcuResponder& r) { r.Advance(seconds); return 0; });
}

int VirtualEcu::MenuParameterCount(int menu, bool extended) const
{
    return Locked(d_.get(), [=](EcuResponder& r) {
        const EcuMenu* m = r.Menus().Menu(menu);
        return m ? (extended ? int(m->parameters.size()) : m->visibleCount) : 0;
    });
}

QString VirtualEcu::ParameterName(int menu, int parameter) const
{
    return Locked(d_.get(), [=](EcuResponder& r) {
        const EcuParameter* p = r.Menus().Parameter(menu, parameter);
        return p ? p->name : QString();
    });
}

double VirtualEcu::ParameterValue(int menu, int parameter) const
{
    return Locked(d_.get(), [=](EcuResponder& r) {
        const EcuParameter* p = r.Menus().Parameter(menu, parameter);
        return p ? p->value : 0.0;
    });
}

void VirtualEcu::SetParameterValue(int menu, int parameter, double value)
{
    Locked(d_.get(), [=](EcuResponder& r) {
        if (EcuParameter* p = r.Menus().Parameter(menu, parameter)) {
            p->value = value;
            r.ApplyMenusToEngine();
        }
        return 0;
    });
}

bool VirtualEcu::FindParameter(const QString& fragment1, const QString& fragment2, int* menu, int* parameter) const
{
    return Locked(d_.get(), [&](EcuResponder& r) { return r.Menus().Find(fragment1, fragment2, menu, parameter); });
}

int VirtualEcu::FlightLogLineCount() const { return Locked(d_.get(), [](EcuResponder& r) { return int(r.FlightLogLines().size()); }); }
int VirtualEcu::ShutdownLogLineCount() const { return Locked(d_.get(), [](EcuResponder& r) { return int(r.ShutdownLogLines().size()); }); }
void VirtualEcu::SetFlightLogLines(const QStringList& lines)
{
    Locked(d_.get(), [&](EcuResponder& r) { r.SetFlightLogLines(lines); return 0; });
}

void VirtualEcu::SetShutdownLogLines(const QStringList& lines)
{
    Locked(d_.get(), [&](EcuResponder& r) { r.SetShutdownLogLines(lines); return 0; });
}

int VirtualEcu::EepromWrites() const { return Locked(d_.get(), [](EcuResponder& r) { return r.EepromWrites(); }); }
int VirtualEcu::LastServiceNumber() const { return Locked(d_.get(), [](EcuResponder& r) { return r.LastServiceNumber(); }); }

} // namespace corvane::sim
