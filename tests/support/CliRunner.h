#pragma once
// Runs corvane-cli as a script would: against its in-process virtual ECU (--simulate) or on a
// given device, with its own settings file and a protocol trace, and collects exit code,
// standard output, standard error and the trace.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace corvane::test {

struct CliRun {
    int exitCode = -1; // -1: did not finish in time
    QString out;
    QString err;
    QString trace;
};

class CliRunner {
public:
    CliRun Run(const QStringList& args, const QString& device = QString(), int timeoutMs = 60000)
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli");
        const QString tracePath = dir_.filePath(QStringLiteral("trace.txt"));
        QFile::remove(tracePath);
        const QStringList line = device.isEmpty() ? QStringList{QStringLiteral("--simulate")}
                                                  : QStringList{QStringLiteral("--port"), device};
        QProcess process;
        process.start(program, line + QStringList{QStringLiteral("--settings"), dir_.filePath(QStringLiteral("s.ini")),
                                                  QStringLiteral("--trace"), tracePath}
                                   + args);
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

private:
    QTemporaryDir dir_;
};

} // namespace corvane::test
