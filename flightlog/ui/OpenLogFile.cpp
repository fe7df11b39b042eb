/*
 * Reads a log file and stops with a message when it cannot be opened or EightBitTextFile refuses
 * its bytes. Test protocols go to showProtocol and everything else goes to openFlightData. A
 * missing target is skipped, yet the call still returns true.
 */
#include "flightlog/ui/OpenLogFile.h"

#include "common/Notifier.h"
#include "flightlog/LogFile.h"
#include "flightlog/ui/FlightData.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace corvane {

bool OpenLogFile(const QString& path, const LogFileTargets& targets, Notifier& notifier)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        notifier.Message(QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
        return false;
    }
    QByteArray bytes;
    QString reason;
    if (!EightBitTextFile(file.readAll(), &bytes, &reason)) {
        notifier.Message(QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), reason));
        return false;
    }
    if (IsTestProtocol(bytes)) {
        // The protocol window's text without the line end its save adds.
        QString text = DecodeFileText(bytes);
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        if (targets.showProtocol)
            targets.showProtocol(text);
        return true;
    }
    // The path is captured by value because the callback may run after this function has returned.
    if (targets.openFlightData)
        targets.openFlightData([path](FlightData& window) { window.OpenLogFile(path); });
    return true;
}

QStringList LogFilesIn(const QMimeData& data)
{
    QStringList files;
    for (const QUrl& url : data.urls()) {
        const QString path = url.toLocalFile();
        // Non-local URLs give an empty path and are dropped; ".LOG" matches as well as ".log".
        if (!path.isEmpty() && path.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
            files << path;
    }
    return files;
}

} // namespace corvane
