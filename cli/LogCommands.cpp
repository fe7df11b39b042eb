// corvane-cli log download|csv|plot: the ECU's flight log and shut-down record to a *.log file,
// a log's samples as CSV, a log's graph as PNG or PDF.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"

#include "flightlog/FlightLog.h"
#include "flightlog/GraphData.h"
#include "flightlog/LogFile.h"
#include "flightlog/ui/FlightGraph.h"
#include "common/WholeFile.h"
#include "link/CommandChannel.h"
#include "session/AppContext.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace corvane::cli {
namespace {

const QString kUsageText = QStringLiteral(
    "usage: log download OUT.log [--shutdown]\n"
    "       log csv IN.log\n"
    "       log plot IN.log OUT.png|OUT.pdf [--track1 PAIR] [--track2 PAIR] [--size WxH]\n"
    "       PAIR: rpm, airspeed, egt, voltage, rc");

// Always returns the usage exit code (2); the specific problem, when given, is printed before the
// usage text.
int Usage(const QString& problem = QString())
{
    if (!problem.isEmpty())
        Err(QStringLiteral("log: ") + problem);
    Err(kUsageText);
    return kUsage;
}

// Reads a flight log file; a test protocol or an unreadable file is refused (exit 2).
int ReadInput(const QString& path, FlightLogData* log)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Err(QStringLiteral("log: cannot read %1: %2").arg(path, file.errorString()));
        return kUsage;
    }
    const QByteArray bytes = file.readAll();
    // A test protocol is refused before parsing, so it is never turned into an empty or wrong
    // flight log.
    if (IsTestProtocol(bytes)) {
        Err(QStringLiteral("log: %1 is a test protocol, not a flight log").arg(path));
        return kUsage;
    }
    *log = ParseLogFile(bytes);
    return kOk;
}

// Lines of a log that are no samples were left out: said with their count, exit 3.
int ReportSkipped(const QString& path, int skipped, qsizetype lines)
{
    // Nothing is said and 0 is returned when every line after the header was a sample.
    if (skipped == 0)
        return kOk;
    Err(QStringLiteral("log: %1 of the %2 lines after the header of %3 are no sample lines and were skipped")
            .arg(skipped)
            .arg(lines)
            .arg(path));
    return kNoGoodAnswer;
}

// Lines received during the download, on stderr: redrawn on a terminal, once at the end otherwise.
class DownloadProgress {
public:
    explicit DownloadProgress(CommandChannel& channel)
    {
        // The lambda captures this, so the connection must end before the object does; both the
        // destructor and Finish disconnect it.
        connection_ = QObject::connect(&channel, &CommandChannel::LastReceivedLine, [this](const QString&) {
            ++lines_;
            // On a terminal the line is redrawn for each of the first nine lines, then on every
            // tenth line (10, 20, ...), which keeps stderr writes few during a long download.
            if (terminal_ && (lines_ % 10 == 0 || lines_ < 10))
                Draw();
        });
    }
    ~DownloadProgress() { QObject::disconnect(connection_); }
    void Finish()
    {
        // Disconnecting first means no late line can redraw after the final newline.
        QObject::disconnect(connection_);
        // Draw runs here even off a terminal, and only here, so a redirected stderr gets one end
        // line with the total.
        Draw();
        std::fputc('\n', stderr);
    }

private:
    void Draw() const
    {
        std::fprintf(stderr, "%sReading log: %d lines", terminal_ ? "\r" : "", lines_);
        std::fflush(stderr);
    }
    QMetaObject::Connection connection_;
    int lines_ = 0;
    // Decided once when the object is made: "\r" redraws happen only when stderr is a terminal.
    const bool terminal_ = isatty(fileno(stderr)) != 0;
};

int Download(AppContext& context, const QStringList& args)
{
    QString out;
    bool shutdown = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--shutdown"))
            shutdown = true;
        else if (arg.startsWith(QLatin1String("--")) || !out.isEmpty())
            return Usage(QStringLiteral("unexpected argument \"%1\"").arg(arg));
        else
            out = arg;
    }
    if (out.isEmpty())
        return Usage(QStringLiteral("download needs the file to write"));
    {
        // Refused before anything goes out when the file cannot be written at all.
        if (const QString refused = NotReplaceable(out); !refused.isEmpty()) {
            Err(QStringLiteral("log: ") + refused + u'.');
            return kUsage;
        }
        // Opening and then cancelling a QSaveFile tests that the path can be written without
        // touching an existing file, so a bad path is refused (exit 2) before the ECU is asked for
        // anything.
        QSaveFile probe(out);
        if (!probe.open(QIODevice::WriteOnly)) {
            Err(QStringLiteral("log: cannot write %1: %2").arg(out, probe.errorString()));
            return kUsage;
        }
        probe.cancelWriting();
    }
    if (const int failed = RequireEcu(context))
        return failed;

    FlightLog log(context.channel, context.notifier);
    DownloadProgress progress(context.channel);
    const DownloadResult result = shutdown ? log.ReadShutDownFromECU() : log.ReadLogFromECU();
    // A refused download returns here, before Finish.
    if (result.outcome == DownloadResult::Refused)
        return kEcuError; // the notifier has said why
    progress.Finish();
    if (!result.Complete()) {
        // Part of a log must not take the place of a whole one: the file is left as it was.
        const bool someRead = result.outcome == DownloadResult::Cut || result.outcome == DownloadResult::LongLine;
        Err(QStringLiteral("log: ") + result.Problem()
            + (someRead ? QStringLiteral(" Nothing was saved; %1 is unchanged.").arg(out) : QString()));
        return kNoGoodAnswer;
    }
    // The file is written only for a complete download; a write error counts as exit 2, like the
    // other file problems.
    const QString error = WriteLogFile(out, log.Data());
    if (!error.isEmpty()) {
        Err(QStringLiteral("log: ") + error);
        return kUsage;
    }
    Err(QStringLiteral("%1: %2 samples").arg(out).arg(result.samples));
    return kOk;
}

int Csv(const QStringList& args)
{
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return Usage();
    FlightLogData log;
    if (const int failed = ReadInput(args[0], &log))
        return failed;
    int skipped = 0;
    QTextStream(stdout) << LogCsv(log, &skipped);
    return ReportSkipped(args[0], skipped, log.samples.size());
}

int Plot(const QStringList& args)
{
    QStringList files;
    std::optional<GraphPair> track1;
    std::optional<GraphPair> track2;
    std::optional<QSize> size;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--track1") || arg == QLatin1String("--track2")) {
            // A missing value after the option, or a name PairByName does not know, leaves pair
            // empty and ends in the usage message.
            const auto pair = i + 1 < args.size() ? PairByName(args[++i]) : std::nullopt;
            if (!pair)
                return Usage(arg + QStringLiteral(" needs one of rpm, airspeed, egt, voltage, rc"));
            (arg == QLatin1String("--track1") ? track1 : track2) = pair;
        } else if (arg == QLatin1String("--size")) {
            // Width and height must each have 3 to 5 digits; a missing value is matched against an
            // empty string and fails.
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$")).match(i + 1 < args.size() ? args[++i] : QString());
            const int w = match.captured(1).toInt();
            const int h = match.captured(2).toInt();
            // The regex alone would accept "150x100"; this check refuses it because the width is
            // below 200 (the limits are 200x150 to 10000x10000).
            if (!match.hasMatch() || w < 200 || h < 150 || w > 10000 || h > 10000)
                return Usage(QStringLiteral("--size needs WIDTHxHEIGHT from 200x150 to 10000x10000"));
            size = QSize(w, h);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return Usage(QStringLiteral("unknown option \"%1\"").arg(arg));
        } else {
            files << arg;
        }
    }
    if (files.size() != 2)
        return Usage(QStringLiteral("plot needs the log file and the picture to write"));
    // Drawing needs a QApplication; when only a core application runs, plot is refused with exit 2
    // before the log is read.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Err(QStringLiteral("log: cannot draw: corvane-cli started without its drawing support"));
        return kUsage;
    }
    // The suffix is lower-cased, so "OUT.PNG" and "out.Pdf" are accepted.
    const QString suffix = QFileInfo(files[1]).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))
        return Usage(QStringLiteral("the picture must end in .png or .pdf"));
    const bool pdf = suffix == QLatin1String("pdf");
    FlightLogData log;
    if (const int failed = ReadInput(files[0], &log))
        return failed;
    int skipped = 0;
    const QStringList samples = SampleLines(log.samples, &skipped);
    auto graph = OverviewGraph(samples);
    // OverviewGraph gives no graph for too few samples; the skipped-lines report is still printed,
    // but its exit code is dropped because exit 2 takes precedence.
    if (!graph) {
        Err(QStringLiteral("log: %1 has %2 samples; a graph needs at least 3").arg(files[0]).arg(samples.size()));
        ReportSkipped(files[0], skipped, log.samples.size());
        return kUsage;
    }
    if (track1)
        ShowPair(*graph, samples, *track1, 0);
    if (track2)
        ShowPair(*graph, samples, *track2, 1);
    // Without --size, a PDF is 842x595 and a PNG is 1600x900.
    const QString error = SaveGraphPicture(*graph, files[1], size.value_or(pdf ? QSize(842, 595) : QSize(1600, 900)), pdf);
    if (!error.isEmpty()) {
        Err(QStringLiteral("log: ") + error);
        return kUsage;
    }
    return ReportSkipped(files[0], skipped, log.samples.size());
}

int RunLog(AppContext& context, const QStringList& args)
{
    // value(0) gives an empty string when no arguments were given, so a bare "log" falls through
    // to the usage message.
    const QString sub = args.value(0);
    if (sub == QLatin1String("download"))
        return Download(context, args.mid(1));
    if (sub == QLatin1String("csv"))
        return Csv(args.mid(1));
    if (sub == QLatin1String("plot"))
        return Plot(args.mid(1));
    return Usage();
}

// The last entry returns true only when the first argument is "plot", the one subcommand that
// checks for a QApplication.
const Registrar reg{{QStringLiteral("log"),
                     QStringLiteral("log download OUT.log [--shutdown] | log csv IN.log | "
                                    "log plot IN.log OUT.png|OUT.pdf [--track1 PAIR] [--track2 PAIR] [--size WxH]"),
                     QStringLiteral("Flight log: download the ECU's log (or its shut-down record) to a *.log file; "
                                    "print a log's samples as CSV (first line \"# \" and the log's header line, then "
                                    "the column names, \".\" decimals); draw a log's graph (default the overview; PAIR: "
                                    "rpm, airspeed, egt, voltage, rc). Refused while the turbine runs (exit 4); exit 3 "
                                    "when the log arrived incomplete or the line was lost; exit 3 from csv and plot when "
                                    "lines that are no samples were skipped (with their count)."),
                     RunLog, [](const QStringList& args) { return args.value(0) == QLatin1String("plot"); }}};

} // namespace
} // namespace corvane::cli
