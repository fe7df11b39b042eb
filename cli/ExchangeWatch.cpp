#include "cli/ExchangeWatch.h"

#include "cli/CliCommand.h"
#include "common/Timings.h"
#include "link/CommandChannel.h"

#include <QSocketNotifier>
#include <algorithm>
#include <limits>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace corvane::cli {

namespace {

int g_stopSignal = 0;
bool g_lineLossReported = false;
int g_signalPipe[2] = {-1, -1};
std::vector<ExchangeWatch*>& Watches()
{
    static std::vector<ExchangeWatch*> watches;
    return watches;
}

void OnStopSignal(int signal)
{
    // Only what is safe in a signal handler: one byte into the pipe; the event loop does the rest.
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

QString SignalName(int signal)
{
    return signal == SIGINT ? QStringLiteral("SIGINT") : signal == SIGTERM ? QStringLiteral("SIGTERM")
                                                                           : QStringLiteral("signal %1").arg(signal);
}

} // namespace

int StopSignal() { return g_stopSignal; }
bool LineLossReported() { return g_lineLossReported; }
int StoppedExit() { return 128 + g_stopSignal; }

int ExchangeBoundMs(const Timings& timings)
{
    return 3 * (timings.echoTimeoutMs + timings.replyTimeoutMs + timings.flushSettleMs) + 100;
}

void InstallStopSignals(CommandChannel& channel)
{
    if (g_signalPipe[0] >= 0 || ::pipe(g_signalPipe) != 0)
        return;
    for (const int fd : g_signalPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &channel);
    QObject::connect(notifier, &QSocketNotifier::activated, &channel, [&channel] {
        char byte = 0;
        while (::read(g_signalPipe[0], &byte, 1) == 1)
            if (g_stopSignal == 0)
                g_stopSignal = byte;
        channel.StopExchanges();
        const QString reason = QStringLiteral("stopped by ") + SignalName(g_stopSignal);
        for (ExchangeWatch* watch : std::vector<ExchangeWatch*>(Watches()))
            watch->Stop(reason);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

ExchangeWatch::ExchangeWatch(CommandChannel& channel, QObject* parent) : QObject(parent), channel_(channel)
{
    Watches().push_back(this);
    connect(this, &QObject::destroyed, [this] { std::erase(Watches(), this); });
    bound_.setSingleShot(true);
    connect(&bound_, &QTimer::timeout, this, [this] {
        Stop(QStringLiteral("gave up: the operation ran past its bound of %1 s").arg(boundMs_ / 1000.0, 0, 'f', 1));
    });
    connect(&channel_, &CommandChannel::LastReceivedLine, this, [this](const QString& line) { lastLine_ = line; });
    connect(&channel_, &CommandChannel::ExchangeEnded, this, &ExchangeWatch::ExchangeEnded);
    connect(&channel_, &CommandChannel::DeviceLost, this, [this](const QString& reason) {
        lineLost_ = true;
        g_lineLossReported = g_lineLossReported || !Stopped();
        Stop(QStringLiteral("the ECU line was lost") + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')'));
    });
    if (StopSignal() != 0)
        Stop(QStringLiteral("stopped by ") + SignalName(StopSignal()));
}

void ExchangeWatch::Expect(int exchanges)
{
    ExpectMs(qint64(exchanges) * ExchangeBoundMs(channel_.Timing()));
}

void ExchangeWatch::ExpectMs(qint64 ms)
{
    if (Stopped() || ms <= 0)
        return;
    const qint64 left = bound_.isActive() ? bound_.remainingTime() : 0;
    boundMs_ += ms;
    bound_.start(int(std::min<qint64>(left + ms, std::numeric_limits<int>::max())));
}

void ExchangeWatch::Stop(const QString& reason)
{
    if (Stopped())
        return;
    stopReason_ = reason;
    bound_.stop();
    channel_.StopExchanges();
    Q_EMIT Stopping();
}

bool ExchangeWatch::StoppedBySignal() const { return StopSignal() != 0 && Stopped(); }

void ExchangeWatch::ExchangeEnded()
{
    ++exchanges_;
    if (channel_.ComFailed) {
        ++noAnswer_;
        if (giveUpInARow_ > 0 && ++inARow_ >= giveUpInARow_)
            Stop(QStringLiteral("gave up: %1 exchanges in a row got no good answer").arg(inARow_));
        return;
    }
    inARow_ = 0;
    if (SplitReply(lastLine_).error != 0)
        ++refused_;
}

int ExchangeWatch::Outcome() const
{
    if (noAnswer_ > 0 || lineLost_ || Stopped())
        return kNoGoodAnswer;
    return refused_ > 0 ? kEcuError : kOk;
}

} // namespace corvane::cli
