#pragma once
// Runs corvane-cli as a script would, with its own settings, data folder and protocol trace in
// `dir`: against its in-process virtual ECU, or on the given device.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace corvane::test {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
    QString trace;
};

inline CliRun RunCli(const QTemporaryDir& dir, const QStringList& args, const QString& device = QString())
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli");
    const QString tracePath = dir.filePath(QStringLiteral("trace.txt"));
    QFile::remove(tracePath);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    const QStringList line = device.isEmpty() ? QStringList{QStringLiteral("--simulate")}
                                              : QStringList{QStringLiteral("--port"), device};
    process.start(program, line
                               + QStringList{QStringLiteral("--settings"), dir.filePath(QStringLiteral("s.ini")),
                                             QStringLiteral("--trace"), tracePath}
                               + args);
    CliRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    QFile trace(tracePath);
    if (trace.open(QIODevice::ReadOnly))
        run.trace = QString::fromUtf8(trace.readAll());
    return run;
}

} // namespace corvane::test
