// corvane-cli live [--count N] [--interval MS]: the live values as CSV on stdout.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "live/LiveCsv.h"
#include "session/AppContext.h"

#include <QTextStream>

namespace corvane::cli {
namespace {

int RunLive(AppContext& context, const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    int count = 0;
    int intervalMs = 250;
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
    ReadEcuIdentity(context.channel, context.identity);
    if (context.channel.ComFailed) {
        err << "live: no answer from the ECU" << Qt::endl;
        return kTimeout;
    }
    const LiveCsvResult result = RunLiveCsv(context.channel, context.identity.AcsFlag, count, intervalMs,
                                            [&out](const QString& line) { out << line << Qt::endl; });
    if (result.failed > 0)
        err << "live: " << result.failed << " of " << (result.rows + result.failed) << " engine reads failed" << Qt::endl;
    if (result.rows == 0 && result.failed > 0)
        return context.channel.ComFailed ? kTimeout : kEcuError;
    return kOk;
}

const Registrar reg{{QStringLiteral("live"), QStringLiteral("live [--count N] [--interval MS]"),
                     QStringLiteral("Stream the live engine values as CSV (time, rpm, egt, pump, state, ...)."), RunLive}};

} // namespace
} // namespace corvane::cli
