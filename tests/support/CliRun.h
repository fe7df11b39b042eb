#pragma once
// Runs corvane-cli (built beside the test binaries) as a script would, with its own settings
// file and protocol trace, and collects exit code, standard output, standard error and trace.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace corvane::test {

struct CliRun {
    int exitCode = -1; // -1: did not finish in time
    QString out;
    QString err;
    QString trace;
};

// `args` follow "--settings SETTINGS --trace TRACE" on the command line; `environment` is the
// child's whole environment (tests of drawing without a display give their own).
inline CliRun RunCliProcess(const QStringList& args, const QString& settingsPath, const QString& tracePath,
                            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                            int timeoutMs = 60000)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli");
    QFile::remove(tracePath);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, QStringList{QStringLiteral("--settings"), settingsPath, QStringLiteral("--trace"), tracePath} + args);
    CliRun run;
    if (!process.waitForFinished(timeoutMs))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    QFile trace(tracePath);
    if (trace.open(QIODevice::ReadOnly))
        run.trace = QString::fromUtf8(trace.readAll());
    return run;
}

// With its settings, data folder and trace in `dir`: against its in-process virtual ECU
// (--simulate), or on the given device.
inline CliRun RunCli(const QTemporaryDir& dir, const QStringList& args, const QString& device = QString(),
                     int timeoutMs = 120000)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QStringList line = device.isEmpty() ? QStringList{QStringLiteral("--simulate")}
                                              : QStringList{QStringLiteral("--port"), device};
    return RunCliProcess(line + args, dir.filePath(QStringLiteral("s.ini")), dir.filePath(QStringLiteral("trace.txt")),
                         env, timeoutMs);
}

// RunCli with a folder of its own.
class CliRunner {
public:
    CliRun Run(const QStringList& args, const QString& device = QString(), int timeoutMs = 60000)
    {
        return RunCli(dir_, args, device, timeoutMs);
    }

private:
    QTemporaryDir dir_;
};

} // namespace corvane::test
