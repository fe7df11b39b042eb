#include "sim/PtyLine.h"

#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace corvane::sim {

namespace {

constexpr qsizetype kMaxPendingOutput = 4 * 1024 * 1024;
constexpr int kClosingPollMs = 5;
// A line that runs out of its hang-up countdown lets the client read the last bytes first:
// it waits until the client's input queue is empty (at least the first time), or at most
// the second time.
constexpr qint64 kClosingMinNs = 20'000'000;
constexpr qint64 kClosingMaxNs = 1'000'000'000;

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

// Bytes sent to the client that it has not read yet.
int UnreadByClient(int slaveFd)
{
    int n = 0;
    return slaveFd >= 0 && ::ioctl(slaveFd, FIONREAD, &n) == 0 ? n : 0;
}

} // namespace

PtyLine::PtyLine(LineHandler onLine) : onLine_(std::move(onLine))
{
    clock_.start();
}

PtyLine::~PtyLine()
{
    Detach();
}

void PtyLine::Attach(QObject* context)
{
    context_ = context;
    rxTimer_ = new QTimer(context);
    txTimer_ = new QTimer(context);
    closeTimer_ = new QTimer(context);
    for (QTimer* t : {rxTimer_, txTimer_}) {
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
    }
    closeTimer_->setInterval(kClosingPollMs);
    QObject::connect(rxTimer_, &QTimer::timeout, context, [this] { ServeArrivals(); });
    QObject::connect(txTimer_, &QTimer::timeout, context, [this] { ServeTx(); });
    QObject::connect(closeTimer_, &QTimer::timeout, context, [this] { ServeClosing(); });
}

void PtyLine::Detach()
{
    HangUp();
    delete rxTimer_;
    delete txTimer_;
    delete closeTimer_;
    rxTimer_ = txTimer_ = closeTimer_ = nullptr;
    context_ = nullptr;
}

bool PtyLine::Open(QString* error)
{
    HangUp();
    cut_ = false;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        ClosePty();
        return false;
    };
    masterFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd_ < 0 || grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0)
        return fail(QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    char name[128] = {};
    if (ptsname_r(masterFd_, name, sizeof name) != 0)
        return fail(QStringLiteral("cannot name the pseudo-terminal"));
    // Raw mode: no echo, no line editing, no CR/LF translation.
    slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio {};
    if (slaveFd_ < 0 || tcgetattr(slaveFd_, &tio) != 0)
        return fail(QStringLiteral("cannot open %1: %2").arg(QString::fromLocal8Bit(name), QString::fromLocal8Bit(strerror(errno))));
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slaveFd_, TCSANOW, &tio);
    fcntl(masterFd_, F_SETFL, fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    path_ = QString::fromLocal8Bit(name);
    if (!PlaceLink(error))
        return false;
    if (context_) {
        readNotifier_ = new QSocketNotifier(masterFd_, QSocketNotifier::Read, context_);
        QObject::connect(readNotifier_, &QSocketNotifier::activated, context_, [this] { ReadMaster(); });
        writeNotifier_ = new QSocketNotifier(masterFd_, QSocketNotifier::Write, context_);
        writeNotifier_->setEnabled(false);
        QObject::connect(writeNotifier_, &QSocketNotifier::activated, context_, [this] { FlushWrite(); });
    }
    return true;
}

void PtyLine::HangUp()
{
    ResetTraffic();
    ClosePty();
}

// The link is made beside its place and renamed over it, so it never leads nowhere half made.
bool PtyLine::PlaceLink(QString* error)
{
    if (linkPath_.isEmpty())
        return true;
    const QByteArray link = QFile::encodeName(linkPath_);
    const QByteArray fresh = link + ".new";
    ::unlink(fresh.constData());
    if (::symlink(QFile::encodeName(path_).constData(), fresh.constData()) != 0
        || ::rename(fresh.constData(), link.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        ::unlink(fresh.constData());
        if (error)
            *error = QStringLiteral("cannot link %1 to %2: %3").arg(linkPath_, path_, why);
        ClosePty();
        return false;
    }
    return true;
}

void PtyLine::ClosePty()
{
    // The name goes first: nobody opens this line's number once it is free for another device.
    if (!linkPath_.isEmpty() && masterFd_ >= 0)
        ::unlink(QFile::encodeName(linkPath_).constData());
    delete readNotifier_;
    readNotifier_ = nullptr;
    delete writeNotifier_;
    writeNotifier_ = nullptr;
    if (masterFd_ >= 0)
        ::close(masterFd_);
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
    masterFd_ = slaveFd_ = -1;
}

void PtyLine::ResetTraffic()
{
    for (QTimer* t : {rxTimer_, txTimer_, closeTimer_}) {
        if (t)
            t->stop();
    }
    arrivals_.clear();
    partialLine_.clear();
    lastWasCr_ = false;
    rxWireFreeNs_ = 0;
    txQueue_.clear();
    txNextDueNs_ = txLastDoneNs_ = 0;
    pendingBaud_ = 0;
    writeBuf_.clear();
    bytesLeft_ = linesLeft_ = -1;
    closing_ = false;
}

qint64 PtyLine::ByteNs() const
{
    return pacingBaud_ > 0 ? qint64(10) * 1'000'000'000 / pacingBaud_ : 0;
}

void PtyLine::StartTimer(QTimer* timer, qint64 delayNs)
{
    if (!timer)
        return;
    const qint64 ms = delayNs <= 0 ? 0 : (delayNs + 999'999) / 1'000'000;
    timer->start(static_cast<int>(std::min<qint64>(ms, 1 << 30)));
}

// Bytes from the client. With pacing, a byte counts as arrived once its wire time has passed
// after the previous one, so a line arrives when its terminator would have.
void PtyLine::ReadMaster()
{
    if (masterFd_ < 0)
        return;
    char buf[4096];
    const ssize_t n = ::read(masterFd_, buf, sizeof buf);
    if (n <= 0 || cut_ || closing_)
        return; // a cut cable or a line going away loses them
    QByteArray bytes(buf, n);
    if (byteFilter_)
        bytes = byteFilter_(bytes);
    const qint64 byteNs = ByteNs();
    const qint64 now = Now();
    for (const char c : std::as_const(bytes)) {
        qint64 at = now;
        if (byteNs > 0) {
            rxWireFreeNs_ = std::max(rxWireFreeNs_, now) + byteNs;
            at = rxWireFreeNs_;
        }
        if (c == '\n' && lastWasCr_) { // CR LF ends one line, not two
            lastWasCr_ = false;
            continue;
        }
        lastWasCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            arrivals_.push_back({at, partialLine_});
            partialLine_.clear();
        } else {
            partialLine_.append(c);
        }
    }
    ServeArrivals();
}

void PtyLine::ServeArrivals()
{
    const qint64 now = Now();
    while (!arrivals_.empty() && arrivals_.front().dueNs <= now) {
        const QByteArray line = std::move(arrivals_.front().line);
        arrivals_.pop_front();
        // At a line speed other than the device's own it sees only noise.
        if (strictBaud_ && pacingBaud_ > 0 && LineBaud(slaveFd_) != pacingBaud_)
            continue;
        if (onLine_)
            onLine_(line);
    }
    if (!arrivals_.empty())
        StartTimer(rxTimer_, arrivals_.front().dueNs - now);
}

void PtyLine::Send(const QByteArray& bytes, int baudAfter)
{
    if (masterFd_ < 0 || closing_)
        return;
    if (baudAfter > 0)
        pendingBaud_ = baudAfter;
    if (bytes.isEmpty()) {
        // Nothing to send (a reply lost on the way): a new speed counts once the line is idle.
        if (txQueue_.isEmpty() && pendingBaud_ > 0) {
            if (pacingBaud_ > 0)
                pacingBaud_ = pendingBaud_;
            pendingBaud_ = 0;
        }
        return;
    }
    const qint64 byteNs = ByteNs();
    if (byteNs <= 0 && txQueue_.isEmpty()) {
        pendingBaud_ = 0; // no pacing: no speed to change
        Write(bytes);
        return;
    }
    if (txQueue_.isEmpty())
        txNextDueNs_ = std::max(Now(), txLastDoneNs_) + byteNs;
    txQueue_ += bytes;
    ServeTx();
}

// Each byte leaves once its own wire time has passed.
void PtyLine::ServeTx()
{
    const qint64 now = Now();
    const qint64 byteNs = ByteNs();
    qsizetype due = 0;
    while (due < txQueue_.size() && txNextDueNs_ <= now) {
        ++due;
        txLastDoneNs_ = txNextDueNs_;
        txNextDueNs_ += byteNs;
    }
    if (due == txQueue_.size() && pendingBaud_ > 0) {
        // The new speed counts from the moment the reply is complete on the line.
        if (pacingBaud_ > 0)
            pacingBaud_ = pendingBaud_;
        pendingBaud_ = 0;
    }
    if (due > 0) {
        const QByteArray out = txQueue_.left(due);
        txQueue_.remove(0, due);
        Write(out);
    }
    if (!txQueue_.isEmpty())
        StartTimer(txTimer_, txNextDueNs_ - now);
}

// Bytes whose wire time has come: lost on a cut cable, counted against an armed hang-up.
void PtyLine::Write(QByteArray bytes)
{
    if (masterFd_ < 0 || closing_ || cut_)
        return;
    bool runsOut = false;
    if (bytesLeft_ >= 0) {
        bytes.truncate(std::min<qint64>(bytes.size(), bytesLeft_));
        bytesLeft_ -= bytes.size();
        runsOut = bytesLeft_ == 0;
    }
    if (linesLeft_ >= 0) {
        qint64 left = linesLeft_;
        for (qsizetype i = 0; i < bytes.size() && left > 0; ++i) {
            if (bytes[i] == '\r' && --left == 0)
                bytes.truncate(i + 1);
        }
        linesLeft_ = left;
        runsOut = runsOut || linesLeft_ == 0;
    }
    bytesSent_ += bytes.size();
    linesSent_ += bytes.count('\r');
    if (writeBuf_.size() + bytes.size() <= kMaxPendingOutput)
        writeBuf_ += bytes;
    FlushWrite();
    if (runsOut)
        StartClosing();
}

void PtyLine::FlushWrite()
{
    while (!writeBuf_.isEmpty() && masterFd_ >= 0) {
        const ssize_t n = ::write(masterFd_, writeBuf_.constData(), writeBuf_.size());
        if (n > 0) {
            writeBuf_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // full (EAGAIN) or gone: wait for room
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(!writeBuf_.isEmpty());
}

void PtyLine::HangUpAfterBytes(qint64 count)
{
    bytesLeft_ = count < 0 ? -1 : count;
    if (count == 0)
        StartClosing();
}

void PtyLine::HangUpAfterLines(qint64 count)
{
    linesLeft_ = count < 0 ? -1 : count;
    if (count == 0)
        StartClosing();
}

// Nothing more goes out or comes in; what was written drains to the client, then the line goes.
void PtyLine::StartClosing()
{
    if (masterFd_ < 0 || closing_)
        return;
    closing_ = true;
    closingSinceNs_ = Now();
    bytesLeft_ = linesLeft_ = -1;
    txQueue_.clear();
    pendingBaud_ = 0;
    arrivals_.clear();
    partialLine_.clear();
    if (closeTimer_)
        closeTimer_->start();
    else
        HangUp();
}

void PtyLine::ServeClosing()
{
    const qint64 elapsed = Now() - closingSinceNs_;
    const bool drained = writeBuf_.isEmpty() && UnreadByClient(slaveFd_) == 0;
    if ((drained && elapsed >= kClosingMinNs) || elapsed >= kClosingMaxNs)
        HangUp();
}

} // namespace corvane::sim
