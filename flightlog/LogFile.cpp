/*
 * Converts between a log held in memory and the bytes of a *.log file, and turns sample lines into
 * numbers and CSV. Writing joins the header and samples with CR LF, adds one empty line and
 * encodes the text as Windows-1252. Reading decodes the whole file, splits it at any line end and
 * keeps only non-empty lines, so a saved file reads back as the same log. SampleValue finds one
 * tab-separated column. IsSampleLine and SampleLines choose the lines the CSV export keeps.
 */
#include "flightlog/LogFile.h"

#include "common/WholeFile.h"
#include "common/TextFile.h"

#include "common/NumberText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace corvane {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QByteArray LogLineReader::ReadOneLineFromFile()
{
    // A CR LF pair is taken as one line end, so "a\r\nb" gives "a" then "b". A lone CR or LF each
    // end a line, so "a\n\nb" gives "a", "", "b". At the end of the bytes an empty array comes
    // back, and AtEnd tells the two apart.
    const qsizetype start = position_;
    while (position_ < bytes_.size()) {
        const char c = bytes_[position_];
        if (c == '\r' || c == '\n') {
            const QByteArray line = bytes_.mid(start, position_ - start);
            ++position_;
            if (c == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n')
                ++position_;
            return line;
        }
        ++position_;
    }
    return bytes_.mid(start);
}

QByteArray LogFileBytes(const FlightLogData& log)
{
    QString text = log.header + kLineEnd;
    for (const QString& sample : log.samples)
        text += sample + kLineEnd;
    // The closing empty line of the layout; ParseLogFile drops it again on reading.
    text += kLineEnd;
    return EncodeWindows1252(text);
}

FlightLogData ParseLogFile(const QByteArray& bytes)
{
    // The encoding is decided by the whole file; then the text is split at every line end.
    const QString text = DecodeFileText(bytes);
    FlightLogData log;
    bool haveHeader = false;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        // Skips past the line end. A CR directly followed by LF is skipped as one end, like in
        // LogLineReader.
        start = end + 1;
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
            ++start;
        // Blank lines anywhere are dropped. An empty file gives an empty header and no samples.
        if (line.isEmpty())
            continue;
        if (!haveHeader) {
            log.header = line;
            haveHeader = true;
        } else {
            log.samples << line;
        }
    }
    return log;
}

bool IsTestProtocol(const QByteArray& bytes)
{
    // Only the first 4096 bytes are decoded, which is enough to find the first non-blank line.
    const QString text = DecodeFileText(bytes.left(4096));
    for (const QStringView line : QStringView(text).split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        const QStringView trimmed = line.trimmed();
        // The first line with text decides the answer. A file of blank lines only is not a
        // protocol.
        if (!trimmed.isEmpty())
            return trimmed.startsWith(QLatin1String("Aquilon Engine Testprotocol"));
    }
    return false;
}

QString ReadLogFile(const QString& path, FlightLogData* log)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read the log file %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
    const QByteArray raw = file.readAll();
    // A read error after a successful open is reported with the same message.
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read the log file %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
    QByteArray bytes;
    QString reason;
    // A file that EightBitTextFile rejects fails with its reason. Any failure leaves *log as it
    // was, because it is assigned only at the end.
    if (!EightBitTextFile(raw, &bytes, &reason))
        return QStringLiteral("Cannot read the log file %1: %2").arg(QFileInfo(path).fileName(), reason);
    *log = ParseLogFile(bytes);
    return QString();
}

QString WriteLogFile(const QString& path, const FlightLogData& log)
{
    const QString name = QFileInfo(path).fileName();
    QString reason;
    // The file name and the reason WriteWholeFile gave form the message.
    if (!WriteWholeFile(path, LogFileBytes(log), &reason))
        return QStringLiteral("Cannot write the log file %1: %2").arg(name, reason);
    return QString();
}

QStringList SampleFields(const QString& sample) { return sample.split(QLatin1Char('\t')); }

double SampleValue(const QString& sample, int column)
{
    // Walks to the column without splitting the whole line.
    qsizetype start = 0;
    // Steps over one tab per column. For "5\t7\t9" and column 2, start ends at 4 and the value is
    // "9". A column past the last field gives 0.
    for (int c = 0; c < column; ++c) {
        start = sample.indexOf(QLatin1Char('\t'), start);
        if (start < 0)
            return 0;
        ++start;
    }
    qsizetype end = sample.indexOf(QLatin1Char('\t'), start);
    if (end < 0)
        end = sample.size();
    // The field runs to the next tab or to the end of the line and is read by the leading-number
    // rule.
    return LeadingNumber(sample.mid(start, end - start));
}

bool IsSampleLine(const QString& line)
{
    // Overlong lines are rejected before any splitting.
    if (line.size() > kLongestSampleLine)
        return false;
    const QStringList fields = SampleFields(line);
    // At least 11 fields are needed. Further fields are allowed and not checked.
    if (fields.size() < kSampleColumns)
        return false;
    for (int c = 0; c < kSampleColumns; ++c)
        if (!WholeNumberText(fields[c]))
            return false;
    return true;
}

QStringList SampleLines(const QStringList& lines, int* skipped)
{
    QStringList samples;
    for (const QString& line : lines)
        if (IsSampleLine(line))
            samples << line;
    if (skipped)
        *skipped = int(lines.size() - samples.size());
    return samples;
}

QString LogCsv(const FlightLogData& log, int* skipped)
{
    // The data columns exported. Column 5 is not among them and column 0 becomes the Sample field.
    static const int columns[] = {1, 2, 3, 4, 6, 7, 8, 9, 10};
    QString csv = QStringLiteral("# ") + log.header + kLineEnd;
    csv += QStringLiteral("Sample,Rpm,SetRpm,EGT,Pump Voltage,Throttle Pos,Aux Position,Battery Voltage,"
                          "TrueAirSpeed,SetAirSpeed")
        + kLineEnd;
    // Lines that fail IsSampleLine are left out, and their count goes to *skipped when it is
    // given.
    for (const QString& sample : SampleLines(log.samples, skipped)) {
        QString row = GeneralNumber(SampleValue(sample, 0));
        for (const int column : columns)
            row += QLatin1Char(',') + GeneralNumber(SampleValue(sample, column));
        csv += row + kLineEnd;
    }
    return csv;
}

QString ProposedLogFileName(const QDateTime& when)
{
    // Two digits each for day, month, year, hour, minute and second, so names sort within a year
    // only by day first.
    return when.toString(QStringLiteral("ddMMyy_HHmmss")) + QStringLiteral(".log");
}

} // namespace corvane
