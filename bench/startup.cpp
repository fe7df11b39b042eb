// Start-up benchmark: from starting the corvane process to its main window painted, against the
// virtual ECU in the process (--simulate), with the production timings. Also shown: the time to
// the end of the start-up connection check (the ECU found and identified) and to the program's
// exit. The first run starts with an empty settings store (no menu cache); the further runs
// reuse it, as every start after the first does. Figures are measured, not asserted.
// BENCH_CORVANE=/usr/bin/corvane measures the installed program instead of the build's.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    double shownSeconds = -1;     // process start to "shown" read on its output
    double checkedSeconds = -1;   // process start to "checked"
    double exitSeconds = -1;      // process start to its exit
    // The program's own figures, from the start of its main(): QApplication made, windows built,
    // main window painted.
    double application = -1;
    double windows = -1;
    double inProcessShown = -1;
    bool connected = false;
};

// Empty when the run went through; else what went wrong.
QString Measure(const QString& program, const QString& settings, Run* run)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {QStringLiteral("--simulate"), QStringLiteral("--settings"), settings,
                            QStringLiteral("--report-startup")});
    if (!process.waitForStarted(10000))
        return QStringLiteral("did not start: ") + process.errorString();
    QByteArray pending;
    while (run->checkedSeconds < 0) {
        if (!process.waitForReadyRead(30000))
            return QStringLiteral("no \"checked\" line (%1); stderr: %2")
                .arg(process.errorString(), QString::fromLocal8Bit(process.readAllStandardError().right(400)));
        const double now = clock.nsecsElapsed() / 1e9;
        pending += process.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            if (words.value(0) == "application") {
                run->application = words.value(1).toDouble() / 1000.0;
            } else if (words.value(0) == "windows") {
                run->windows = words.value(1).toDouble() / 1000.0;
            } else if (words.value(0) == "shown") {
                run->shownSeconds = now;
                run->inProcessShown = words.value(1).toDouble() / 1000.0;
            } else if (words.value(0) == "checked") {
                run->checkedSeconds = now;
                run->connected = words.value(2) == "connected";
            }
        }
    }
    if (!process.waitForFinished(30000))
        return QStringLiteral("did not end after the check");
    run->exitSeconds = clock.nsecsElapsed() / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("ended with status %1, exit code %2; stderr: %3")
            .arg(int(process.exitStatus()))
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(process.readAllStandardError().right(400)));
    if (run->shownSeconds < 0)
        return QStringLiteral("no \"shown\" line before the check ended");
    return QString();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // BENCH_CORVANE measures another build of the program, e.g. the installed /usr/bin/corvane.
    const QString program = qEnvironmentVariable("BENCH_CORVANE", QStringLiteral(CORVANE_PROGRAM));
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("corvane.ini"));
    constexpr double kTarget = 0.5;
    constexpr int kWarmRuns = 7;

    std::printf("Start-up of %s --simulate (platform %s), process start to main window painted\n", qPrintable(program),
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"))));
    Run cold;
    if (const QString error = Measure(program, settings, &cold); !error.isEmpty()) {
        std::fprintf(stderr, "the first run of %s failed: %s\n", qPrintable(program), qPrintable(error));
        return 1;
    }
    std::printf("  first run (empty settings): shown %.3f s (ratio %.2f to the %.1f s target), check done %.3f s "
                "(%s), exit %.3f s\n",
                cold.shownSeconds, cold.shownSeconds / kTarget, kTarget, cold.checkedSeconds,
                cold.connected ? "ECU connected" : "ECU NOT connected", cold.exitSeconds);

    std::vector<double> shown, inProcess, checked, exits, loading, application, windows;
    for (int i = 0; i < kWarmRuns; ++i) {
        Run run;
        if (const QString error = Measure(program, settings, &run); !error.isEmpty() || !run.connected) {
            std::fprintf(stderr, "run %d failed: %s\n", i + 2, error.isEmpty() ? "the ECU was not found" : qPrintable(error));
            return 1;
        }
        shown.push_back(run.shownSeconds);
        inProcess.push_back(run.inProcessShown);
        loading.push_back(run.shownSeconds - run.inProcessShown);
        application.push_back(run.application);
        windows.push_back(run.windows - run.application);
        checked.push_back(run.checkedSeconds);
        exits.push_back(run.exitSeconds);
    }
    std::printf("  %d further runs, median: shown %.3f s (min %.3f, max %.3f): ratio %.2f to the %.1f s target\n",
                kWarmRuns, Median(shown), *std::min_element(shown.begin(), shown.end()),
                *std::max_element(shown.begin(), shown.end()), Median(shown) / kTarget, kTarget);
    std::printf("    medians of the parts: to main() %.3f s (exec, libraries), QApplication %.3f s, virtual ECU and windows built "
                "%.3f s, to the first paint %.3f s\n",
                Median(loading), Median(application), Median(windows), Median(inProcess) - Median(windows) - Median(application));
    std::printf("    start-up check done (ECU found and identified) %.3f s; exit %.3f s\n", Median(checked), Median(exits));
    return 0;
}
