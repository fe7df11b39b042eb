/*
 * Turns the text of one or more stand test protocols into CSV plus numeric rows, and writes
 * measured rows as CSV. ProtocolToCsv reads the text line by line. A protocol banner clears the
 * known columns, and a title line sets them. Each later line with exactly that many fields becomes
 * a row, placed by column index. The CSV keeps only the columns that appeared in at least one
 * title line, in protocol order, and RowNumbers turns each stored row into numbers. MeasuredCsv
 * writes every column from rows that are already numeric.
 */
#include "teststand/ProtocolCsv.h"

#include <QList>
#include <QRegularExpression>
#include <QTime>
#include <array>
#include <cmath>
#include <limits>

namespace corvane::stand {

namespace {

// The column count is Pressure's index plus one, so every array here covers columns 0 through
// Pressure.
constexpr int kColumns = int(Column::Pressure) + 1;

// CSV heading of each column, in the protocol's order.
const std::array<const char*, kColumns> kHeadings = {
    "Time", "SeqNo", "S_Rpm1 (1/min)", "R_Rpm1 (1/min)", "EGT (\u00B0C)", "Pump (V)", "F (N)",
    "F_COR (N)", "M2 (N\u00B7m)", "Rpm2 (1/min)", "TP2 (W)", "FP2 (W)", "Flow (ml/min)", "P (mbar)"};

// The columns the thrust chart draws: speed, thrust and corrected thrust, EGT and pump.
const Column kChartColumns[] = {Column::Rpm1, Column::Force, Column::ForceCor, Column::Egt, Column::Pump};

QStringList Fields(const QString& line)
{
    // Splitting "a\t\tb\t" gives "a", "", "b", ""; only the trailing empty field is dropped, so
    // the empty middle field keeps its place.
    QStringList fields = line.split(u'\t');
    if (!fields.isEmpty() && fields.last().trimmed().isEmpty())
        fields.removeLast(); // every field ends with TAB
    for (QString& f : fields)
        f = f.trimmed();
    return fields;
}

// The columns of a title line, or none when it is not one.
QList<int> TitleColumns(const QString& line)
{
    QList<int> columns;
    for (const QString& title : Fields(line)) {
        // A line counts as titles only if every field matches a protocol title; one unknown field
        // rejects the whole line.
        int found = -1;
        for (int c = 0; c < kColumns && found < 0; ++c)
            if (ColumnTitle(Column(c), TitleKind::Protocol).trimmed() == title)
                found = c;
        if (found < 0)
            return {};
        columns << found;
    }
    // A line without the SetRpm1 title is not taken as a title line, even if all its fields are
    // titles.
    return columns.contains(int(Column::SetRpm1)) ? columns : QList<int>{};
}

std::optional<double> Value(const QString& field)
{
    bool ok = false;
    // Comma decimals are accepted, so "12,5" reads as 12.5; text that is not a number, or parses
    // to infinity or NaN, gives no value.
    const double value = QString(field).replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

RowValues RowNumbers(const std::array<QString, kColumns>& row)
{
    auto at = [&](Column c) { return Value(row[int(c)]); };
    RowValues v;
    // A stamp that does not match HH:mm:ss gives an invalid time.
    v.time = QTime::fromString(row[int(Column::TimeStamp)], QStringLiteral("HH:mm:ss"));
    // A missing or empty seqNo, speed, rpm2 or flow field reads as 0; force, torque, TP2, FP2 and
    // pressure stay empty instead.
    v.seqNo = int(at(Column::SeqNo).value_or(0));
    v.setRpm1 = at(Column::SetRpm1).value_or(0);
    v.rpm1 = at(Column::Rpm1).value_or(0);
    // No EGT or pump reading (the column not kept, or no reading in it) is no point on the
    // chart and no figure, never a 0.
    v.egt = at(Column::Egt).value_or(std::numeric_limits<double>::quiet_NaN());
    v.pump = at(Column::Pump).value_or(std::numeric_limits<double>::quiet_NaN());
    v.force = at(Column::Force);
    v.forceCor = at(Column::ForceCor);
    v.torque = at(Column::Torque);
    v.rpm2 = at(Column::Rpm2).value_or(0);
    v.tp2 = at(Column::TP2);
    v.fp2 = at(Column::FP2);
    v.flow = at(Column::Flow).value_or(0);
    v.pressure = at(Column::Pressure);
    return v;
}

QString HeaderValue(const QString& line, const char* label)
{
    // Returns the rest of the line after the first tab, trimmed, or an empty string when the line
    // does not start with the label.
    return line.startsWith(QLatin1String(label)) ? line.section(u'\t', 1).trimmed() : QString();
}

} // namespace

ProtocolCsv ProtocolToCsv(const QString& protocolText)
{
    const QStringList lines = protocolText.split(QRegularExpression(QStringLiteral("\r?\n")));
    // Every protocol in the text: its columns, then its rows; the CSV has the columns of all.
    std::array<bool, kColumns> present{};
    QList<std::array<QString, kColumns>> rows;
    QString temperature, pressure;
    QList<int> columns;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Aquilon Engine Testprotocol"))) {
            // The rows of a new protocol are ignored until its own title line names their columns.
            columns.clear(); // a new protocol: its header first
            continue;
        }
        // Only the first non-empty value across all protocols is kept.
        if (const QString t = HeaderValue(line, "Air Temperature:"); !t.isEmpty() && temperature.isEmpty())
            temperature = t;
        if (const QString p = HeaderValue(line, "Air pressure:"); !p.isEmpty() && pressure.isEmpty())
            pressure = p;
        if (const QList<int> titles = TitleColumns(line); !titles.isEmpty()) {
            columns = titles;
            for (int c : columns)
                present[c] = true;
            continue;
        }
        const QStringList fields = Fields(line);
        // Lines that come before any title line, or whose field count differs from the titles, are
        // skipped.
        if (columns.isEmpty() || fields.size() != columns.size())
            continue; // header lines and notes
        std::array<QString, kColumns> row;
        for (int k = 0; k < columns.size(); ++k)
            row[columns[k]] = fields[k] == kNoValue || fields[k] == QLatin1String("\u2014") ? QString() : fields[k];
        rows << row;
    }
    ProtocolCsv csv;
    csv.rows = int(rows.size());
    csv.text = QStringLiteral("# ambient: temperature %1, pressure %2; source: the protocol header\n")
                   .arg(temperature.isEmpty() ? QStringLiteral("not given") : temperature,
                        pressure.isEmpty() ? QStringLiteral("not given") : pressure);
    QStringList heading;
    for (int c = 0; c < kColumns; ++c)
        if (present[c])
            heading << QString::fromUtf8(kHeadings[c]);
    csv.text += heading.join(u',') + u'\n';
    for (const auto& row : rows) {
        QStringList out;
        for (int c = 0; c < kColumns; ++c)
            if (present[c])
                out << row[c];
        csv.text += out.join(u',') + u'\n';
        csv.values << RowNumbers(row);
    }
    // Lists each chart column that no title line held, by its protocol title.
    for (Column c : kChartColumns)
        if (!present[int(c)])
            csv.chartMissing << ColumnTitle(c, TitleKind::Protocol).trimmed();
    return csv;
}

namespace {

QString Number(std::optional<double> value)
{
    // Writes up to 12 significant digits; no value, infinity or NaN becomes an empty field.
    return value && std::isfinite(*value) ? QString::number(*value, 'g', 12) : QString();
}

} // namespace

QString MeasuredCsv(const QList<RowValues>& rows, const AmbientInUse& ambient)
{
    QString text = QStringLiteral("# ambient: temperature %1 \u00B0C, pressure %2 mbar, humidity %3 %; source: %4\n")
                       .arg(ambient.temperature, ambient.pressure, ambient.humidity, ambient.source);
    QStringList heading;
    for (const char* h : kHeadings)
        heading << QString::fromUtf8(h);
    text += heading.join(u',') + u'\n';
    for (const RowValues& v : rows) {
        // The time carries milliseconds, and seqNo is always written as an integer.
        const QStringList fields = {v.time.toString(QStringLiteral("HH:mm:ss.zzz")), QString::number(v.seqNo),
                                    Number(v.setRpm1), Number(v.rpm1), Number(v.egt), Number(v.pump),
                                    Number(v.force), Number(v.forceCor), Number(v.torque), Number(v.rpm2),
                                    Number(v.tp2), Number(v.fp2), Number(v.flow), Number(v.pressure)};
        text += fields.join(u',') + u'\n';
    }
    return text;
}

} // namespace corvane::stand
