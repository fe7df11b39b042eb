/*
 * Runs a virtual ECU on its own thread behind a pseudo-terminal line: each line the client sends
 * goes through the modem filter and the responder, and what comes back is scheduled as timed
 * pieces (echo, reply, broadcast answers) with the configured reply faults applied. VirtualEcu is
 * a facade over VirtualEcuPrivate. Settings that live in the shared DeviceState go through Locked,
 * which holds the state mutex. Anything touching the line or its timers goes through OnDevice,
 * which serialises on the lifecycle mutex and runs on the device thread. Start must come before
 * the line exists, and UseFixedPath only before Start.
 */
#include "sim/VirtualEcu.h"

#include "sim/EcuProtocol.h"
#include "sim/EcuResponder.h"
#include "sim/PtyLine.h"
#include "sim/VirtualModem.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <deque>
#include <functional>
#include <type_traits>
#include <utility>

namespace corvane::sim {

namespace {

// The engine model advances on this period, with the actually elapsed time measured by the device
// clock and not assumed to be exactly 50 ms.
constexpr int kEngineTickMs = 50;
constexpr int kBroadcastAnswerGapMs = 100;
constexpr qint64 kMsNs = 1'000'000;
// Past this many lines, Respond drops the oldest ones so that the record stays at exactly this
// size.
constexpr qsizetype kMaxReceivedLines = 200000; // a long-running device forgets the oldest

// Damages an echo so the client can tell it from the line it sent: the middle byte is flipped to
// 'X', or to 'Y' if it already was 'X'. For example, "1,TH,50" has size 7, so index 3 turns 'H'
// into 'X', giving "1,TX,50". An empty echo becomes "#".
QByteArray Corrupt(QByteArray echo)
{
    if (echo.isEmpty())
        return QByteArray("#");
    const qsizetype i = echo.size() / 2;
    echo[i] = echo[i] == 'X' ? 'Y' : 'X';
    return echo;
}

} // namespace

// What goes back for one received line: pieces of bytes, each after a delay following the one
// before.
struct OutputPiece {
    // Delay after the previous piece, not after the moment the line arrived; HandleLine adds these
    // up, so an echo and a reply both carrying 50 ms arrive at +50 ms and +100 ms.
    qint64 afterNs = 0;
    QByteArray bytes;
    // Passed to PtyLine::Send, which switches the pacing rate once these bytes have left.
    int baudAfter = 0;
};

// Everything the public object and the device thread share (guarded by VirtualEcuPrivate::mutex):
// the interpreter with its engine, the reply faults and the record of received lines.
struct DeviceState {
    EcuResponder responder;
    VirtualModem modem; // the wireless modem in front of the device
    QString devicePath;
    bool running = false;
    bool silent = false;
    int replyDelayMs = 0;
    int adapterLatencyMs = 0;
    // Each counter below is a countdown: each affected reply decrements it, and the fault stops
    // when it reaches zero.
    int corruptEchoes = 0;
    QString forcedStatus;
    int forcedCount = 0;
    QString refusedPrefix;
    QString refusedStatus;
    int broadcastAnswers = 0;
    // Only applied when the line's first field equals this device's address.
    QHash<QString, QString> failedCommands; // mnemonic -> status; "": echo, but no reply
    // Whole raw replies, used in order; one is consumed per addressed reply that is not lost.
    std::deque<QByteArray> replacements;
    int truncateCount = 0;
    int truncateKeepBytes = 0;
    int lostReplies = 0;
    QStringList received;

    // Records and executes a received line, and returns what the device sends back.
    QList<OutputPiece> Respond(const QByteArray& raw)
    {
        const QString line = QString::fromLatin1(raw);
        received.append(line);
        if (received.size() > kMaxReceivedLines)
            received.remove(0, received.size() - kMaxReceivedLines);
        if (silent)
            return {};
        // For example, a reply delay of 30 ms and an adapter latency of 20 ms give 50,000,000 ns
        // before each piece.
        const qint64 delayNs = (replyDelayMs + adapterLatencyMs) * kMsNs;
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() >= 2 && fields[0].trimmed() == QString::number(responder.Identity().address)) {
            const auto failed = failedCommands.constFind(fields[1].trimmed());
            if (failed != failedCommands.cend()) {
                // A failed command still gets its echo; a non-empty status adds a second piece
                // "address,HS,status" after another delay. The responder never sees the line, so
                // nothing is executed.
                QList<OutputPiece> pieces{{delayNs, raw + '\r', 0}};
                if (!failed->isEmpty())
                    pieces.append({delayNs, Lines({fields[0].trimmed() + QLatin1String(",HS,") + *failed}), 0});
                return pieces;
            }
        }
        const EcuResponder::Answer answer = responder.Handle(line);
        // Lines for another address, or that the responder ignores, get nothing back, not even an
        // echo.
        if (!answer.addressed && !answer.probe)
            return {};
        QList<OutputPiece> pieces;
        if (answer.addressed) {
            QByteArray echo = raw;
            if (corruptEchoes > 0) {
                --corruptEchoes;
                echo = Corrupt(echo);
            }
            // Only addressed lines are echoed; a probe that is not addressed gets its replies
            // without an echo.
            pieces.append({delayNs, echo + '\r', 0});
        }
        if (answer.broadcast)
            AppendBroadcastAnswers(answer, delayNs, &pieces);
        else if (answer.addressed) {
            int baudAfter = 0;
            QByteArray reply = Reply(line, answer, &baudAfter);
            pieces.append({delayNs, std::move(reply), baudAfter});
        } else
            pieces.append({delayNs, Lines(answer.replies), 0});
        return pieces;
    }

private:
    // Joins replies into wire bytes, each line ended by a carriage return and none by a line feed.
    static QByteArray Lines(const QStringList& replies)
    {
        QByteArray bytes;
        for (const QString& r : replies)
            bytes += r.toLatin1() + '\r';
        return bytes;
    }

    // The reply to an addressed command, with the reply faults applied; *baudAfter is the line
    // speed it switches to once it is out (0: none).
    QByteArray Reply(const QString& line, const EcuResponder::Answer& answer, int* baudAfter)
    {
        *baudAfter = answer.newBaud;
        // The checks run in a fixed order. A lost reply wins over everything else. Next come
        // replacements, then a forced status, then a refused prefix. Truncation applies last, on
        // top of a forced or refused status.
        if (lostReplies > 0) {
            // Executed, line speed change included; only the answer never arrives.
            --lostReplies;
            // Empty bytes keep answer.newBaud in *baudAfter, so Send still switches the speed once
            // the line is idle.
            return QByteArray();
        }
        if (!replacements.empty()) {
            QByteArray bytes = std::move(replacements.front());
            replacements.pop_front();
            *baudAfter = 0;
            return bytes;
        }
        QStringList replies = answer.replies;
        const QString address = QString::number(responder.Identity().address);
        if (forcedCount > 0) {
            --forcedCount;
            replies = QStringList{address + QLatin1String(",HS,") + forcedStatus};
            *baudAfter = 0;
        } else if (!refusedPrefix.isEmpty() && line.startsWith(refusedPrefix)) {
            replies = QStringList{address + QLatin1String(",HS,") + refusedStatus};
            *baudAfter = 0;
        }
        QByteArray bytes = Lines(replies);
        // A truncated reply loses its trailing carriage return, so the client never sees it
        // complete. For example, "1,HS,OK\r" with 8 bytes kept becomes "1,HS,OK", and with 3 kept
        // it becomes "1,H".
        if (truncateCount > 0) {
            --truncateCount;
            bytes.truncate(std::max(0, truncateKeepBytes));
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            *baudAfter = 0; // a reply never finished changes no speed
        }
        return bytes;
    }

    // Broadcasts are normally not answered; a knob makes units 1, 2, ... answer in turn.
    void AppendBroadcastAnswers(const EcuResponder::Answer& answer, qint64 delayNs, QList<OutputPiece>* pieces) const
    {
        if (answer.replies.isEmpty())
            return;
        const QString& reply = answer.replies.first();
        // The part from the first comma on is reused, and only the address in front changes.
        const QString rest = reply.mid(reply.indexOf(QLatin1Char(',')));
        const int address = responder.Identity().address;
        for (int i = 0; i < broadcastAnswers; ++i) {
            // The first answer comes after the reply delay but at least 1 ms, and the later ones
            // 100 ms apart. For example, with address 1, three answers and no delay, units 1, 2
            // and 3 answer at +1, +101 and +201 ms.
            const qint64 gap = i == 0 ? std::max<qint64>(delayNs, kMsNs) : kBroadcastAnswerGapMs * kMsNs;
            pieces->append({gap, (QString::number(address + i) + rest).toLatin1() + '\r', 0});
        }
    }

    int *baudAfter = 0;
};

// The device: its thread, the line and the schedule of what it sends. The line, the timers and
// the schedule belong to the device thread (their context object `anchor` lives there); the
// shared state is guarded by `mutex`.
class VirtualEcuPrivate {
public:
    // Each line PtyLine assembles ends up in HandleLine on the device thread.
    VirtualEcuPrivate() : line([this](const QByteArray& received) { HandleLine(received); })
    {
        // The modem sees the bytes first: it keeps its own command traffic and answers at once.
        line.SetByteFilter([this](const QByteArray& bytes) {
            VirtualModem::Output out;
            {
                QMutexLocker lock(&mutex);
                // The modem's time is the device clock in milliseconds, 0 before Setup first
                // starts it; ModemInCommandMode reads the same clock.
                out = state.modem.Feed(bytes, clock.isValid() ? clock.elapsed() : 0);
            }
            // A modem answer bypasses the output schedule and goes straight to the line, ahead of
            // any pending device replies.
            if (!out.answer.isEmpty())
                line.Send(out.answer);
            return out.toDevice;
        });
        thread.setObjectName(QStringLiteral("VirtualEcu"));
        // Timers parented to anchor are created in Setup, which runs on the device thread, so they
        // fire there.
        anchor.moveToThread(&thread);
    }

    // Serialises starting, stopping and the calls that run on the device thread, so that none
    // of them meets a device half set up or half torn down. The device thread never takes it.
    QMutex lifecycle;
    // Guards state. It is taken alone and briefly, and never held while waiting on the device
    // thread.
    mutable QMutex mutex;
    DeviceState state;

    QThread thread;
    QObject anchor;
    PtyLine line;
    std::unique_ptr<QTemporaryDir> linkDir; // holds the line's fixed name, when it has one
    QTimer* outTimer = nullptr;
    QTimer* engineTimer = nullptr;
    QElapsedTimer clock;
    qint64 lastEngineNs = 0;
    struct Output {
        qint64 dueNs;
        QByteArray bytes;
        int baudAfter = 0;
    };
    std::deque<Output> outputs;
    // The due time of the last scheduled piece; a new line's replies start no earlier than this,
    // so they queue behind the replies already scheduled.
    qint64 outputCursorNs = 0;

    qint64 Now() const { return clock.nsecsElapsed(); }
    // The path a client opens: the fixed name when there is one.
    QString ClientPath() const { return line.LinkPath().isEmpty() ? line.Path() : line.LinkPath(); }

    // Runs `fn` on the device thread and waits for it; runs it here while the thread is stopped.
    void RunOnDevice(const std::function<void()>& fn)
    {
        // Blocking on a queued call from the device thread itself would deadlock. With the thread
        // stopped, nothing would run the call, so fn runs inline in both cases.
        if (QThread::currentThread() == &thread || !thread.isRunning()) {
            fn();
            return;
        }
        QMetaObject::invokeMethod(&anchor, fn, Qt::BlockingQueuedConnection);
    }

    bool Setup(QString* error)
    {
        // Restarts the clock, so the engine and output times of a previous run, which were
        // measured from the old start, are reset to 0 together with it.
        clock.start();
        lastEngineNs = 0;
        outputCursorNs = 0;
        outTimer = new QTimer(&anchor);
        outTimer->setSingleShot(true);
        outTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(outTimer, &QTimer::timeout, &anchor, [this] { ServeOutputs(); });
        engineTimer = new QTimer(&anchor);
        QObject::connect(engineTimer, &QTimer::timeout, &anchor, [this] { AdvanceEngine(); });
        engineTimer->start(kEngineTickMs);
        // Attach comes before Open, because Open only creates its read and write notifiers when
        // the line has a context.
        line.Attach(&anchor);
        return line.Open(error);
    }

    void Teardown()
    {
        line.Detach();
        delete outTimer;
        delete engineTimer;
        outTimer = engineTimer = nullptr;
        // Pieces still scheduled for the closed line are dropped, so a later Start begins with an
        // empty schedule.
        outputs.clear();
    }

    void AdvanceEngine()
    {
        const qint64 now = Now();
        // The first tick after Setup measures from the clock start, because lastEngineNs was reset
        // to 0 there.
        const double seconds = (now - lastEngineNs) / 1e9;
        lastEngineNs = now;
        QMutexLocker lock(&mutex);
        state.responder.Advance(seconds);
    }

    // A line from the client: what goes back is scheduled after what is already due.
    void HandleLine(const QByteArray& raw)
    {
        QList<OutputPiece> pieces;
        {
            QMutexLocker lock(&mutex);
            pieces = state.Respond(raw);
        }
        // For example, if the cursor is at now+80 ms and the new line's echo has a 50 ms delay,
        // the echo is due at now+130 ms.
        qint64 t = std::max(Now(), outputCursorNs);
        for (const OutputPiece& piece : pieces) {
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
            line.Send(out.bytes, out.baudAfter);
        }
        if (!outputs.empty() && outTimer)
            outTimer->start(static_cast<int>(std::min<qint64>((outputs.front().dueNs - now + kMsNs - 1) / kMsNs, 1 << 30)));
    }

    // Whatever was scheduled for the old line is not sent on a new one.
    void DropSchedule()
    {
        outputs.clear();
        if (outTimer)
            outTimer->stop();
    }
};

template <class F>
auto VirtualEcu::Locked(F&& fn) const
{
    QMutexLocker lock(&d_->mutex);
    // The state mutex is held for the whole of fn, including building its return value, so fn must
    // not call back into VirtualEcu.
    return fn(d_->state);
}

template <class F>
auto VirtualEcu::OnDevice(F&& fn) const
{
    VirtualEcuPrivate& d = *d_;
    // Takes the lifecycle lock, so the device thread cannot be started or stopped while fn runs. A
    // non-void result is default-constructed first and then assigned from fn.
    QMutexLocker life(&d.lifecycle);
    using Result = decltype(fn(d));
    if constexpr (std::is_void_v<Result>) {
        d.RunOnDevice([&] { fn(d); });
    } else {
        Result result {};
        d.RunOnDevice([&] { result = fn(d); });
        return result;
    }
}

VirtualEcu::VirtualEcu() : d_(std::make_unique<VirtualEcuPrivate>()) {}

VirtualEcu::~VirtualEcu()
{
    Stop();
}

bool VirtualEcu::Start(QString* error)
{
    // Any earlier run is torn down first, outside the lifecycle lock, because Stop takes that lock
    // itself.
    Stop();
    VirtualEcuPrivate& d = *d_;
    {
        QMutexLocker life(&d.lifecycle);
        // The thread must be running before RunOnDevice, otherwise Setup would run on the calling
        // thread and the timers would belong to the wrong thread.
        d.thread.start();
        bool opened = false;
        d.RunOnDevice([&] { opened = d.Setup(error); });
        // On failure, the timers already made and the half-open line are torn down, and the thread
        // is stopped again; running stays false.
        if (!opened) {
            d.RunOnDevice([&] { d.Teardown(); });
            d.thread.quit();
            d.thread.wait();
            return false;
        }
        QString path;
        d.RunOnDevice([&] { path = d.ClientPath(); });
        Locked([&](DeviceState& s) {
            s.running = true;
            s.devicePath = path;
        });
    }
    return true;
}

void VirtualEcu::Stop()
{
    VirtualEcuPrivate& d = *d_;
    QMutexLocker life(&d.lifecycle);
    // Only the caller that flips running from true to false tears down, so a second Stop, or the
    // destructor after Stop, does nothing.
    const bool wasRunning = Locked([](DeviceState& s) { return std::exchange(s.running, false); });
    if (!wasRunning)
        return;
    d.RunOnDevice([&] { d.Teardown(); });
    d.thread.quit();
    d.thread.wait();
    Locked([](DeviceState& s) { s.devicePath.clear(); });
}

QString VirtualEcu::Restart(QString* error)
{
    // Without a running device this behaves like Start and returns the new path, or an empty
    // string on failure.
    if (!Locked([](DeviceState& s) { return s.running; }))
        return Start(error) ? DevicePath() : QString();
    const QString path = OnDevice([&](VirtualEcuPrivate& d) {
        d.DropSchedule();
        // Open hangs up the old pseudo-terminal first, so the client sees a hang-up. With a fixed
        // name the returned path stays the same; otherwise it usually changes. On failure the
        // recorded path becomes empty.
        return d.line.Open(error) ? d.ClientPath() : QString();
    });
    Locked([&](DeviceState& s) { s.devicePath = path; });
    return path;
}

bool VirtualEcu::UseFixedPath(QString* error)
{
    VirtualEcuPrivate& d = *d_;
    QMutexLocker life(&d.lifecycle);
    // The link path has to be set before Setup opens the line, because PlaceLink only runs in
    // Open.
    if (Locked([](DeviceState& s) { return s.running; })) {
        if (error)
            *error = QStringLiteral("the fixed path is chosen before the device starts");
        return false;
    }
    // The folder is made once and kept across starts, so the fixed name stays the same for every
    // run of this object.
    if (!d.linkDir) {
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) {
            if (error)
                *error = QStringLiteral("cannot make a folder for the line's name: %1").arg(dir->errorString());
            return false;
        }
        d.linkDir = std::move(dir);
    }
    // The link is only created when the line next opens.
    d.line.SetLinkPath(d.linkDir->filePath(QStringLiteral("ecu-line")));
    return true;
}

bool VirtualEcu::LineUp() const
{
    return OnDevice([](VirtualEcuPrivate& d) { return d.line.IsOpen(); });
}

QString VirtualEcu::DevicePath() const { return Locked([](DeviceState& s) { return s.devicePath; }); }

// Identity.
void VirtualEcu::SetAddress(int address) { Locked([&](DeviceState& s) { s.responder.Identity().address = address; }); }
int VirtualEcu::Address() const { return Locked([](DeviceState& s) { return s.responder.Identity().address; }); }
void VirtualEcu::SetTypeString(const QString& type) { Locked([&](DeviceState& s) { s.responder.SetType(type); }); }
QString VirtualEcu::TypeString() const { return Locked([](DeviceState& s) { return s.responder.Identity().type; }); }
void VirtualEcu::SetHardwareText(const QString& hardware) { Locked([&](DeviceState& s) { s.responder.Identity().hardware = hardware; }); }
QString VirtualEcu::HardwareText() const { return Locked([](DeviceState& s) { return s.responder.Identity().hardware; }); }
void VirtualEcu::SetVersion(double version) { Locked([&](DeviceState& s) { s.responder.Identity().version = version; }); }
void VirtualEcu::SetSerial(const QString& serial) { Locked([&](DeviceState& s) { s.responder.Identity().serial = serial; }); }
QString VirtualEcu::Serial() const { return Locked([](DeviceState& s) { return s.responder.Identity().serial; }); }
void VirtualEcu::SetPilotName(const QString& name) { Locked([&](DeviceState& s) { s.responder.Identity().pilot = name; }); }
QString VirtualEcu::PilotName() const { return Locked([](DeviceState& s) { return s.responder.Identity().pilot; }); }

void VirtualEcu::SetRunTimes(double lastRun, double totalOp)
{
    Locked([&](DeviceState& s) {
        s.responder.Identity().lastRun = lastRun;
        s.responder.Identity().totalOp = totalOp;
    });
}

// Line pacing.
void VirtualEcu::SetPacingBaud(int baud) { OnDevice([&](VirtualEcuPrivate& d) { d.line.SetPacingBaud(baud); }); }
// The line's settings belong to the device thread, so even reading them goes through OnDevice.
int VirtualEcu::PacingBaud() const { return OnDevice([](VirtualEcuPrivate& d) { return d.line.PacingBaud(); }); }
void VirtualEcu::SetStrictBaud(bool strict) { OnDevice([&](VirtualEcuPrivate& d) { d.line.SetStrictBaud(strict); }); }

// Reply faults.
void VirtualEcu::SetSilent(bool silent) { Locked([&](DeviceState& s) { s.silent = silent; }); }
// Negative delays and counts are clamped to 0 here and in the setters below.
void VirtualEcu::SetReplyDelayMs(int ms) { Locked([&](DeviceState& s) { s.replyDelayMs = std::max(0, ms); }); }
void VirtualEcu::SetAdapterLatencyMs(int ms) { Locked([&](DeviceState& s) { s.adapterLatencyMs = std::max(0, ms); }); }
void VirtualEcu::CorruptNextEchoes(int count) { Locked([&](DeviceState& s) { s.corruptEchoes = std::max(0, count); }); }
void VirtualEcu::SetBroadcastAnswers(int count) { Locked([&](DeviceState& s) { s.broadcastAnswers = std::max(0, count); }); }
// Each call queues one more replacement behind those not yet used.
void VirtualEcu::ReplaceNextReply(const QByteArray& bytes) { Locked([&](DeviceState& s) { s.replacements.push_back(bytes); }); }

void VirtualEcu::ForceStatus(const QString& status, int count)
{
    Locked([&](DeviceState& s) {
        s.forcedStatus = status;
        s.forcedCount = std::max(0, count);
    });
}

// The countdown is replaced, not added to, as are the other fault counters.
void VirtualEcu::LoseNextReplies(int count) { Locked([&](DeviceState& s) { s.lostReplies = std::max(0, count); }); }

void VirtualEcu::RefuseLines(const QString& prefix, const QString& status)
{
    Locked([&](DeviceState& s) {
        s.refusedPrefix = prefix;
        s.refusedStatus = status;
    });
}

void VirtualEcu::TruncateNextReplies(int count, int keepBytes)
{
    Locked([&](DeviceState& s) {
        s.truncateCount = std::max(0, count);
        // A keepBytes of 0 leaves an empty reply, which PtyLine::Send treats like a lost one.
        s.truncateKeepBytes = std::max(0, keepBytes);
    });
}

// Line faults.
void VirtualEcu::SendGarbage(const QByteArray& bytes) { OnDevice([&](VirtualEcuPrivate& d) { d.line.Send(bytes); }); }
void VirtualEcu::HangUpAfterBytes(int count) { OnDevice([&](VirtualEcuPrivate& d) { d.line.HangUpAfterBytes(count); }); }
void VirtualEcu::HangUpAfterLines(int count) { OnDevice([&](VirtualEcuPrivate& d) { d.line.HangUpAfterLines(count); }); }
qint64 VirtualEcu::BytesSent() const { return OnDevice([](VirtualEcuPrivate& d) { return d.line.BytesSent(); }); }
qint64 VirtualEcu::LinesSent() const { return OnDevice([](VirtualEcuPrivate& d) { return d.line.LinesSent(); }); }
void VirtualEcu::ResetSentCounts() { OnDevice([](VirtualEcuPrivate& d) { d.line.ResetSentCounts(); }); }
void VirtualEcu::CutCable(bool cut) { OnDevice([&](VirtualEcuPrivate& d) { d.line.SetCut(cut); }); }
bool VirtualEcu::CableCut() const { return OnDevice([](VirtualEcuPrivate& d) { return d.line.IsCut(); }); }

void VirtualEcu::HangUp()
{
    OnDevice([](VirtualEcuPrivate& d) {
        // The schedule is dropped before the hang-up, so replies still pending are not sent on a
        // line that a later Restart opens.
        d.DropSchedule();
        d.line.HangUp();
    });
}

QStringList VirtualEcu::ReceivedLines() const { return Locked([](DeviceState& s) { return s.received; }); }
void VirtualEcu::ClearReceived() { Locked([](DeviceState& s) { s.received.clear(); }); }

// Engine.
int VirtualEcu::TurbineState() const { return Locked([](DeviceState& s) { return s.responder.Engine().State(); }); }
double VirtualEcu::CoreRpm() const { return Locked([](DeviceState& s) { return s.responder.Engine().Rpm(); }); }
double VirtualEcu::Egt() const { return Locked([](DeviceState& s) { return s.responder.Engine().Egt(); }); }
bool VirtualEcu::PcControl() const { return Locked([](DeviceState& s) { return s.responder.Engine().PcControl(); }); }
double VirtualEcu::FuelRest() const { return Locked([](DeviceState& s) { return s.responder.Engine().FuelRest(); }); }
void VirtualEcu::SetFuelRest(double ml) { Locked([&](DeviceState& s) { s.responder.Engine().Refuel(ml); }); }
// Moves the engine by hand, in addition to the 50 ms ticks of a running device.
void VirtualEcu::AdvanceTime(double seconds) { Locked([&](DeviceState& s) { s.responder.Advance(seconds); }); }

// Menus.
int VirtualEcu::MenuParameterCount(int menu, bool extended) const
{
    return Locked([&](DeviceState& s) {
        const EcuMenu* m = s.responder.Menus().Menu(menu);
        // A missing menu counts as 0; otherwise the extended view counts every parameter and the
        // normal view only the visible ones.
        return m ? (extended ? int(m->parameters.size()) : m->visibleCount) : 0;
    });
}

QString VirtualEcu::ParameterName(int menu, int parameter) const
{
    return Locked([&](DeviceState& s) {
        const EcuParameter* p = s.responder.Menus().Parameter(menu, parameter);
        return p ? p->name : QString();
    });
}

double VirtualEcu::ParameterValue(int menu, int parameter) const
{
    return Locked([&](DeviceState& s) {
        const EcuParameter* p = s.responder.Menus().Parameter(menu, parameter);
        return p ? p->value : 0.0;
    });
}

void VirtualEcu::SetParameterValue(int menu, int parameter, double value)
{
    Locked([&](DeviceState& s) {
        // An unknown menu or parameter changes nothing and does not reapply the menus to the
        // engine.
        if (EcuParameter* p = s.responder.Menus().Parameter(menu, parameter)) {
            p->value = value;
            s.responder.ApplyMenusToEngine();
        }
    });
}

bool VirtualEcu::FindParameter(const QString& fragment1, const QString& fragment2, int* menu, int* parameter) const
{
    return Locked([&](DeviceState& s) { return s.responder.Menus().Find(fragment1, fragment2, menu, parameter); });
}

// Logs and service.
int VirtualEcu::FlightLogLineCount() const { return Locked([](DeviceState& s) { return int(s.responder.FlightLogLines().size()); }); }
int VirtualEcu::ShutdownLogLineCount() const { return Locked([](DeviceState& s) { return int(s.responder.ShutdownLogLines().size()); }); }
void VirtualEcu::SetFlightLogLines(const QStringList& lines) { Locked([&](DeviceState& s) { s.responder.SetFlightLogLines(lines); }); }
void VirtualEcu::SetShutdownLogLines(const QStringList& lines) { Locked([&](DeviceState& s) { s.responder.SetShutdownLogLines(lines); }); }
void VirtualEcu::SetLongFlightLog(int samples) { Locked([&](DeviceState& s) { s.responder.SetLongFlightLog(samples); }); }
double VirtualEcu::BenchPumpVolts() const { return Locked([](DeviceState& s) { return s.responder.BenchPumpVolts(); }); }
bool VirtualEcu::BenchGlow() const { return Locked([](DeviceState& s) { return s.responder.BenchGlow(); }); }
bool VirtualEcu::BenchStarter() const { return Locked([](DeviceState& s) { return s.responder.BenchStarter(); }); }
int VirtualEcu::BenchValve() const { return Locked([](DeviceState& s) { return s.responder.BenchValve(); }); }
bool VirtualEcu::SimulationMode() const { return Locked([](DeviceState& s) { return s.responder.SimulationMode(); }); }
double VirtualEcu::BenchFlowMl() const { return Locked([](DeviceState& s) { return s.responder.BenchFlowMl(); }); }
double VirtualEcu::BenchFlowImpulses() const
{
    return Locked([](DeviceState& s) { return s.responder.BenchFlowImpulses(); });
}

void VirtualEcu::SetModemAttached(bool attached) { Locked([&](DeviceState& s) { s.modem.SetPresent(attached); }); }
void VirtualEcu::FailCommand(const QString& mnemonic, const QString& status)
{
    Locked([&](DeviceState& s) { s.failedCommands.insert(mnemonic, status); });
}
void VirtualEcu::SetKeepValuesOnWrite(bool keep) { Locked([&](DeviceState& s) { s.responder.SetKeepValuesOnWrite(keep); }); }
void VirtualEcu::SetModemWriteFails(bool fails) { Locked([&](DeviceState& s) { s.modem.SetWriteFails(fails); }); }
void VirtualEcu::SetModemGuardMs(int ms) { Locked([&](DeviceState& s) { s.modem.SetGuardMs(std::max(0, ms)); }); }
// The command timeout is clamped to at least 1 ms, while the guard time may be 0.
void VirtualEcu::SetModemCommandTimeoutMs(int ms) { Locked([&](DeviceState& s) { s.modem.SetCommandTimeoutMs(std::max(1, ms)); }); }
void VirtualEcu::SetModemAddresses(int network, int module)
{
    Locked([&](DeviceState& s) { s.modem.SetAddresses(network, module); });
}
int VirtualEcu::ModemNetwork() const { return Locked([](DeviceState& s) { return s.modem.Network(); }); }
int VirtualEcu::ModemModule() const { return Locked([](DeviceState& s) { return s.modem.Module(); }); }
bool VirtualEcu::ModemInCommandMode() const
{
    // Runs on the device thread so that it reads the device clock where the byte filter feeds the
    // modem, and holds the state mutex as well.
    return OnDevice([](VirtualEcuPrivate& d) {
        QMutexLocker lock(&d.mutex);
        return d.state.modem.CommandMode(d.clock.isValid() ? d.clock.elapsed() : 0);
    });
}

int VirtualEcu::EepromWrites() const { return Locked([](DeviceState& s) { return s.responder.EepromWrites(); }); }
int VirtualEcu::LastServiceNumber() const { return Locked([](DeviceState& s) { return s.responder.LastServiceNumber(); }); }
bool VirtualEcu::KeysUnlocked() const { return Locked([](DeviceState& s) { return s.responder.KeysUnlocked(); }); }
bool VirtualEcu::BossKeyLocked() const { return Locked([](DeviceState& s) { return s.responder.BossKeyLocked(); }); }

} // namespace corvane::sim
