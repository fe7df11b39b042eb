/*
 * Reads and writes listing files. ListingLines splits on any line end; SaveEcuFile rejoins the
 * lines with CR LF, encodes them as Windows-1252 and writes the file whole; LoadEcuFile decodes
 * and drops the empty piece a final line end leaves. BackupFilePath and ProposedEcuFileName build
 * file names.
 */
#include "config/EcuFile.h"

#include "common/WholeFile.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace corvane {


QStringList ListingLines(const QString& text)
{
    // "\r\n" is tried first, so a CR LF pair counts as one line end instead of leaving an empty
    // line between the two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineEnd);
}

bool SaveEcuFile(const QString& path, const QString& text, QString* error)
{
    QStringList lines = ListingLines(text);
    return WriteWholeFile(path, EncodeWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), error);
}

bool LoadEcuFile(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString decoded;
    if (!DecodeTextFile(file.readAll(), &decoded, error))
        return false;
    QStringList lines = ListingLines(decoded);
    // Example: "a\r\nb\r\n" splits into "a", "b" and "", and loads as "a\nb".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end after the last line
    *text = lines.join(u'\n');
    return true;
}

QString ProposedEcuFileName(const QString& pilot, const QString& type, const QString& serial)
{
    QString name = pilot;
    if (!type.isEmpty())
        name += u'_' + type;
    return name + u'_' + serial;
}

QString BackupFilePath(const QString& dataFolder, const QString& serial, const QDateTime& when)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    // Example: serial "12/34 A" becomes "12_34_A". An empty result, or one starting with a dot,
    // gets the "ECU" prefix, so ".x" becomes "ECU.x".
    QString safe = QString(serial).replace(unsafe, QStringLiteral("_"));
    if (safe.isEmpty() || safe.startsWith(u'.'))
        safe.prepend(QStringLiteral("ECU"));
    // The timestamp's seconds keep two backups of the same serial apart unless both are taken
    // within the same second.
    return QDir(dataFolder).filePath(QStringLiteral("backups/%1_%2.ecu").arg(safe, when.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

} // namespace corvane

#include <QStandardPaths>

namespace corvane {
QString DefaultDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Corvane"));
}
} // namespace corvane
