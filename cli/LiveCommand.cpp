// corvane-cli live [--count N] [--interval MS]: the live values as CSV on stdout.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "cli/ExchangeWatch.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "live/LiveCsv.h"
#include "session/AppContext.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace corvane::cli {
namespace {

int RunLive(AppContext& context, const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    int count = 0;
    int intervalMs = context.channel.Timing().cliLiveIntervalMs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        bool ok = false;
        if ((arg == QLatin1String("--count") || arg == QLatin1String("--interval")) && i + 1 < args.size()) {
            const int value = args[++i].toInt(&ok);
            if (!ok || value < (arg == QLatin1String("--count") ? 0 : 1)) {
                err << "live: " << arg << " needs a whole number" << (arg == QLatin1String("--count") ? "" : " above 0")
                    << Qt::endl;
                return kUsage;
            }
            (arg == QLatin1String("--count") ? count : intervalMs) = value;
        } else {
            err << "usage: live [--count N] [--interval MS]" << Qt::endl;
            return kUsage;
        }
    }
    if (const int failed = OpenEcuPort(context))
        return failed;
    CommandChannel& channel = context.channel;
    if (const int failed = ReadIdentityChecked(context))
        return failed;

    // Each read is bounded by the channel; a run with a count is also bounded as a whole: its
    // waits and three reads a sample. Without a count it runs until SIGINT or SIGTERM.
    ExchangeWatch watch(channel);
    if (count > 0)
        watch.ExpectMs(qint64(count) * (intervalMs + 3LL * ExchangeBoundMs(channel.Timing())));
    LiveCsvSampler sampler(channel, context.identity.AcsFlag);
    out << sampler.Header() << Qt::endl;
    int rows = 0;
    int failed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; (count == 0 || n < count) && !watch.Stopped(); ++n) {
        // Samples keep their cadence; one that ran late is followed at once by the next. The
        // wait ends early when the run is stopped.
        const qint64 wait = qint64(n) * intervalMs - clock.elapsed();
        if (wait > 0) {
            QEventLoop loop;
            QTimer::singleShot(int(std::min<qint64>(wait, std::numeric_limits<int>::max())), &loop, &QEventLoop::quit);
            QObject::connect(&watch, &ExchangeWatch::Stopping, &loop, &QEventLoop::quit);
            loop.exec();
            if (watch.Stopped())
                break;
        }
        const QString row = sampler.Sample(clock.elapsed() / 1000.0);
        if (watch.StoppedBySignal())
            break; // the read the signal cut short is no failure of the ECU
        if (row.isEmpty())
            ++failed;
        else {
            ++rows;
            out << row << Qt::endl;
        }
    }
    if (failed > 0)
        err << "live: " << failed << " of " << (rows + failed) << " engine reads failed" << Qt::endl;
    if (watch.StoppedBySignal())
        return failed > 0 ? Combine(kNoGoodAnswer, watch.Refused() > 0 ? kEcuError : kOk) : kOk;
    if (watch.Stopped()) {
        err << "live: " << watch.StopReason() << Qt::endl;
        return kNoGoodAnswer;
    }
    if (failed > 0)
        return watch.NoAnswer() > 0 || watch.Refused() == 0 ? kNoGoodAnswer : kEcuError;
    return kOk;
}

const Registrar reg{{QStringLiteral("live"), QStringLiteral("live [--count N] [--interval MS]"),
                     QStringLiteral("Stream the live engine values as CSV (time, rpm, egt, pump, state, ...); without a count (or 0) until stopped with Ctrl-C or SIGTERM."), RunLive}};

} // namespace
} // namespace corvane::cli
