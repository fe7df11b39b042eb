// corvane-cli: stats, the ECU Data summary, and its printout as a PDF.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "cli/ExchangeWatch.h"
#include "common/WholeFile.h"
#include "config/Statistics.h"
#include "config/ui/Printout.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "session/AppContext.h"

#include <QGuiApplication>

namespace corvane::cli {

namespace {

int Stats(AppContext& context, const QStringList& arguments)
{
    QStringList args = arguments;
    QString pdf;
    // --pdf may stand anywhere. The option and the word after it are removed, or only the option
    // when it is last; "stats --pdf" alone then leaves pdf empty and ends in usage.
    const qsizetype option = args.indexOf(QStringLiteral("--pdf"));
    if (option >= 0) {
        pdf = args.value(option + 1);
        args.remove(option, std::min<qsizetype>(2, args.size() - option));
    }
    // A following word that starts with "--" counts as a missing path.
    if (!args.isEmpty() || (option >= 0 && (pdf.isEmpty() || pdf.startsWith(QLatin1String("--"))))) {
        Err(QStringLiteral("usage: stats [--pdf OUT.pdf]"));
        return kUsage;
    }
    // An output file that may not be replaced is refused before the ECU is contacted.
    if (const QString refused = NotReplaceable(pdf); !pdf.isEmpty() && !refused.isEmpty()) {
        Err(QStringLiteral("stats: ") + refused + u'.');
        return kUsage;
    }
    if (!pdf.isEmpty() && !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        Err(QStringLiteral("stats --pdf needs the graphical libraries, which are not available."));
        return kUsage;
    }
    // The ECU is required first, then its menus are loaded, then the summary is read.
    if (const int failed = RequireEcu(context))
        return failed;
    if (const int failed = LoadMenusForEcu(context))
        return failed;
    // The watch is created before UpdateSummary so that it covers its value reads.
    ExchangeWatch watch(context.channel);
    const SummaryRead read = UpdateSummary(context.channel, context.menus);
    for (const QString& line : read.lines)
        Out(line);
    // The summary lines have already been printed, but the PDF is not written from an incomplete
    // read.
    if (!watch.Complete()) {
        // Refused reads are reported as failed reads: the summary is incomplete either way.
        Err(QStringLiteral("Incomplete: %1%2; those lines hold the values read before.")
                .arg(watch.FailureText(QStringLiteral("value reads")),
                     watch.FirstFailure().isEmpty() ? QString() : QStringLiteral("; the first: ") + watch.FirstFailure()));
        if (!pdf.isEmpty())
            Err(QStringLiteral("The PDF %1 was not written; it is unchanged.").arg(pdf));
        return kNoGoodAnswer;
    }
    if (!pdf.isEmpty()) {
        QString error;
        // The printout is stamped with the ECU type and the current time.
        if (!PrintToPdf(pdf, read.lines, context.identity.EcuType, QDateTime::currentDateTime(), &error)) {
            Err(QStringLiteral("The PDF %1 was not written: %2").arg(pdf, error));
            return kUsage;
        }
        // The confirmation goes to stderr, which leaves stdout holding only the summary.
        Err(QStringLiteral("Printout written to %1").arg(pdf));
    }
    return kOk;
}

Registrar statsCommand{{QStringLiteral("stats"), QStringLiteral("stats [--pdf OUT.pdf]"),
                        QStringLiteral("Print the ECU Data summary (Info, MinMax, Statistics, Limits); --pdf also writes "
                                       "its printout as a PDF."),
                        Stats}};

} // namespace

} // namespace corvane::cli
