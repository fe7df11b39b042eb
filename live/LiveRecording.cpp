/*
 * Reads the recording settings, opens one new CSV file per session and appends the header and then
 * rows. As soon as a write or flush fails, the file is closed and the error text kept.
 */
#include "live/LiveRecording.h"

#include "common/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace corvane {

bool LiveRecording::Enabled(const SettingsStore& settings)
{
    // Any value other than 0 after trimming leaves recording on, an empty value included.
    return settings.ReadText(QStringLiteral("Live"), QStringLiteral("Record"), QStringLiteral("1")).trimmed()
        != QLatin1String("0");
}

QString LiveRecording::Folder(const SettingsStore& settings)
{
    const QString folder = settings.ReadText(QStringLiteral("Live"), QStringLiteral("RecordFolder"), QString()).trimmed();
    return folder.isEmpty() ? RecordingFolder() : folder;
}

QString LiveRecording::RecordingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recordings");
}

bool LiveRecording::Open(const QString& folder, const QString& serial, bool acs, QString* error)
{
    // Any previous file is closed and the count reset first, so a failed open leaves no file open.
    Close();
    acs_ = acs;
    rows_ = 0;
    error_.clear();
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        error_ = QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
    } else {
        // Only digits and letters of the serial number go into the name.
        QString safeSerial;
        for (const QChar c : serial)
            if (c.isLetterOrNumber())
                safeSerial += c;
        if (safeSerial.isEmpty())
            safeSerial = QStringLiteral("unknown");
        const QString stem = safeSerial + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // At most 100 names are tried: the stem, then -1 to -99. If all of them exist, no file is
        // opened and Open returns false.
        for (int n = 0; n < 100; ++n) {
            const QString name = dir.filePath(stem + (n ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".csv"));
            if (QFile::exists(name))
                continue; // an earlier session's recording is never written over
            file_.setFileName(name);
            // NewOnly makes the open fail rather than overwrite a file that appeared after the
            // exists check. Unbuffered, with the flush in Append, puts each row on disk at once.
            file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text | QIODevice::Unbuffered);
            break;
        }
        if (!file_.isOpen())
            error_ = file_.errorString();
        else if (!Append(LiveCsvHeader(acs_)))
            Close();
    }
    if (error)
        *error = error_;
    return file_.isOpen();
}

bool LiveRecording::Write(double seconds, const LiveCsvReads& reads)
{
    if (!file_.isOpen())
        return false;
    const QString row = LiveCsvRow(seconds, acs_, reads);
    // An empty row is skipped, still counts as success, and is not added to rows_.
    if (row.isEmpty())
        return true;
    if (!Append(row))
        return false;
    ++rows_;
    return true;
}

bool LiveRecording::Append(const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    if (file_.write(bytes) != bytes.size() || !file_.flush()) {
        error_ = file_.errorString();
        Close();
        return false;
    }
    return true;
}

} // namespace corvane
