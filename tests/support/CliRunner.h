#pragma once
// Runs corvane-cli (built beside the test binaries) as a script would, with a protocol trace.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CliRun {
    int exitCode = -1; // -1: did not finish within a minute
    QString out;
    QString err;
    QString trace; // every line sent and received
};

// `args` follow "--settings SETTINGS --trace TRACE" on the command line.
inline CliRun RunCli(const QStringList& args, const QString& settingsPath, const QString& tracePath,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli");
    QFile::remove(tracePath);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, QStringList{QStringLiteral("--settings"), settingsPath, QStringLiteral("--trace"), tracePath} + args);
    CliRun run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    QFile trace(tracePath);
    if (trace.open(QIODevice::ReadOnly))
        run.trace = QString::fromUtf8(trace.readAll());
    return run;
}
