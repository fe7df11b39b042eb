/*
 * Writes the ECU line trace to an optional append-mode text file, one timestamped row per line.
 * Open switches the trace on or off. Write turns the trace off on its first failed row and keeps
 * the reason in Error.
 */
#include "link/LineTrace.h"

#include <QDateTime>

namespace corvane {

bool LineTrace::Open(const QString& path)
{
    // Closes any earlier file and clears its error first, so a failed open leaves the trace off.
    file_.reset();
    error_.clear();
    if (path.isEmpty())
        return true;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    file_ = std::move(file);
    return true;
}

bool LineTrace::Write(const char* direction, const QString& line)
{
    // With the trace off, writing counts as success, so callers need not check On().
    if (!file_)
        return true;
    QString shown = line;
    // CR and LF are shown as markers so each line stays on one row of the file.
    shown.replace(QLatin1Char('\r'), QLatin1String("<CR>"));
    shown.replace(QLatin1Char('\n'), QLatin1String("<LF>"));
    const QByteArray row = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + direction + ' '
        + shown.toLatin1() + '\n';
    // A short write or a failed flush closes the file; earlier rows were already flushed one by
    // one.
    if (file_->write(row) == row.size() && file_->flush())
        return true;
    error_ = QStringLiteral("%1: %2").arg(file_->fileName(), file_->errorString());
    file_.reset();
    return false;
}

} // namespace corvane
