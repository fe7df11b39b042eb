/*
 * Turns SIGINT and SIGTERM into an orderly stop of the running command. The handler only writes
 * the signal number into a non-blocking pipe. A notifier owned by the channel reads that pipe in
 * the event loop, stops the channel's exchanges and stops every watch with a "stopped by" reason.
 * The first signal number read is kept for StopSignal, StoppedExit and the watches, so a watch
 * made after a signal starts out stopped. Outcome turns a watch's counts into the command's exit
 * code.
 */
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
// For example SIGINT (2) gives exit code 130.
int StoppedExit() { return 128 + g_stopSignal; }

void InstallStopSignals(CommandChannel& channel)
{
    // A second call finds the pipe already open and does nothing; if the pipe cannot be made, no
    // handler is installed and the signals keep their default action.
    if (g_signalPipe[0] >= 0 || ::pipe(g_signalPipe) != 0)
        return;
    for (const int fd : g_signalPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &channel);
    QObject::connect(notifier, &QSocketNotifier::activated, &channel, [&channel] {
        char byte = 0;
        // Drains every pending byte, but only the first signal is kept, so a second Ctrl-C does
        // not change the exit code.
        while (::read(g_signalPipe[0], &byte, 1) == 1)
            if (g_stopSignal == 0)
                g_stopSignal = byte;
        channel.StopExchanges();
        const QString reason = QStringLiteral("stopped by ") + SignalName(g_stopSignal);
        corvane::ExchangeWatch::StopAll(reason);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal are restarted instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

ExchangeWatch::ExchangeWatch(CommandChannel& channel, QObject* parent) : corvane::ExchangeWatch(channel, parent)
{
    // A watch that ends its operation because the line was lost has its command say so.
    connect(this, &corvane::ExchangeWatch::Stopping, this, [this] {
        if (LineLost())
            g_lineLossReported = true;
    });
    if (StopSignal() != 0)
        Stop(QStringLiteral("stopped by ") + SignalName(StopSignal()));
}

bool ExchangeWatch::StoppedBySignal() const { return StopSignal() != 0 && Stopped(); }

int ExchangeWatch::Outcome() const
{
    if (NoAnswer() > 0 || LineLost() || Stopped())
        return kNoGoodAnswer;
    return Refused() > 0 ? kEcuError : kOk;
}

} // namespace corvane::cli
