#pragma once
// Runs corvane-cli (built beside the test binaries) as a script would, with its own settings
// file, a protocol trace and the environment given (tests of drawing without a display).
#include "support/CliRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace corvane::test {

// `args` follow "--settings SETTINGS --trace TRACE" on the command line.
inline CliRun RunCliProcess(const QStringList& args, const QString& settingsPath, const QString& tracePath,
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

} // namespace corvane::test
