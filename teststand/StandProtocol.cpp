/*
 * Formats the test protocol's header and rows, and keeps the stand's own copy of the rows beside
 * the shared TestProtocol. One table, kColumns, fixes the column order and gives each column its
 * three titles, its number pattern and its field width. TitleLine and BuildRow walk that table in
 * the same order, so each value lands under its title. StandProtocol writes the header only when
 * the shared text is empty, then places each row at the index the shared row count gives.
 */
#include "teststand/StandProtocol.h"

#include "common/NumberText.h"
#include "session/TestProtocol.h"

#include <QLocale>
#include <cmath>

namespace corvane::stand {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kNl = QStringLiteral("\r\n");

struct ColumnDef {
    Column column;
    const char* protocol;
    const char* print;
    const char* label;
    const char* pattern;
    int width;
};

// ColumnTitle looks entries up by int(Column), so entry i must be the column whose value is i.
// TimeStamp needs no pattern or width because BuildRow prints it as a time.
const ColumnDef kColumns[kColumnCount] = {
    {Column::TimeStamp, "Time    ", "Time    ", "Time    ", "", 0},
    {Column::SeqNo, "SeqNo", "SeqNo", "SeqNo", "####0", 5},
    {Column::SetRpm1, "S_Rpm1", "S_Rpm1", "S_Rpm1", "######0", 6},
    {Column::Rpm1, "R_Rpm1", "R_Rpm1", "R_Rpm1", "######0", 6},
    {Column::Egt, "EGT", "EGT", "EGT", "##0", 3},
    {Column::Pump, "Pump ", "Pump ", "Pump", "#0.00", 5},
    {Column::Force, "F(N)  ", "F(N) ", "F(N)", "##0.00", 6},
    {Column::ForceCor, "F_COR ", "F_COR", "F_COR", "##0.00", 6},
    {Column::Torque, "M2(Nm) ", "M2(Nm)", "M2(Nm)", "##0.0000", 7},
    {Column::Rpm2, "Rpm2 ", "Rpm2 ", "Rpm2", "#####0", 5},
    {Column::TP2, "TP2(W)", "TP2(W)", "TP2(W)", "#####0", 6},
    {Column::FP2, "FP2(W)", "FP2(W)", "FP2(W)", "#####0", 6},
    {Column::Flow, "Flow  ", "Flow  ", "Flow", "#0.00", 11},
    {Column::Pressure, "P(mbar)", "P(mbar)", "P(mbar)", "####0", 7},
};

std::optional<double> Value(Column column, const RowValues& v)
{
    switch (column) {
    // The time stamp has no number, and BuildRow never asks for it.
    case Column::TimeStamp: return std::nullopt;
    case Column::SeqNo: return v.seqNo;
    case Column::SetRpm1: return v.setRpm1;
    case Column::Rpm1: return v.rpm1;
    case Column::Egt: return v.egt;
    case Column::Pump: return v.pump;
    case Column::Force: return v.force;
    case Column::ForceCor: return v.forceCor;
    case Column::Torque: return v.torque;
    case Column::Rpm2: return v.rpm2;
    case Column::TP2: return v.tp2;
    case Column::FP2: return v.fp2;
    case Column::Flow: return v.flow;
    case Column::Pressure: return v.pressure;
    }
    return std::nullopt;
}

QString Rounded(std::optional<double> value, const char* pattern)
{
    return value ? FormatPattern(*value, QLatin1String(pattern)) : kNoValue;
}

} // namespace

QString Format_mz(std::optional<double> value, const QString& pattern, int width)
{
    // A missing value, NaN or infinity prints as kNoValue.
    const QString text = value && std::isfinite(*value) ? FormatPattern(*value, pattern) : kNoValue;
    // The text is padded with 14 blanks and then cut to width. A 3-character text in width 6 gains
    // 3 blanks, a 7-character text in width 5 loses its last 2 characters, and a width above the
    // text's length plus 14 comes out shorter than asked.
    return (text + QString(14, u' ')).left(width);
}

bool ColumnSelection::Selected(Column column) const
{
    switch (column) {
    case Column::TimeStamp: return timeStamp;
    case Column::SeqNo: return seqNo;
    // SetRpm1 has no switch of its own and is always selected.
    case Column::SetRpm1: return true;
    case Column::Rpm1: return rpm1;
    case Column::Egt: return egt;
    case Column::Pump: return pump;
    case Column::Force: return force;
    case Column::ForceCor: return forceCor;
    case Column::Torque: return torque;
    case Column::Rpm2: return rpm2;
    case Column::TP2: return tp2;
    case Column::FP2: return fp2;
    case Column::Flow: return flow;
    case Column::Pressure: return pressure;
    }
    return false;
}

QString ColumnTitle(Column column, TitleKind kind)
{
    const ColumnDef& def = kColumns[int(column)];
    switch (kind) {
    case TitleKind::Protocol: return QLatin1String(def.protocol);
    case TitleKind::Print: return QLatin1String(def.print);
    case TitleKind::Label: return QLatin1String(def.label);
    }
    return {};
}

QString TitleLine(const ColumnSelection& selection, TitleKind kind)
{
    QString line;
    // Every selected title is followed by TAB, the last one too, so the line ends in TAB.
    for (const ColumnDef& def : kColumns)
        if (selection.Selected(def.column))
            line += ColumnTitle(def.column, kind) + kTab;
    return line;
}

QString BuildRow(const ColumnSelection& selection, const RowValues& values)
{
    QString row;
    for (const ColumnDef& def : kColumns) {
        if (!selection.Selected(def.column))
            continue;
        // HH:mm:ss is 8 characters, the same as the padded "Time    " title, so no width is
        // applied.
        if (def.column == Column::TimeStamp)
            row += values.time.toString(QStringLiteral("HH:mm:ss"));
        else
            row += Format_mz(Value(def.column, values), QLatin1String(def.pattern), def.width);
        row += kTab;
    }
    return row;
}

QString DateTimeText(const QDateTime& when)
{
    // The date uses the default QLocale's long format, so its text and length can differ between
    // machines.
    return QLocale().toString(when.date(), QLocale::LongFormat) + QStringLiteral(" , ")
        + when.time().toString(QStringLiteral("HH:mm:ss"));
}

QString HeaderText(const HeaderValues& h, const ColumnSelection& selection)
{
    QString text;
    text += QStringLiteral("Aquilon Engine Testprotocol") + kNl + kNl;
    text += QStringLiteral("Date:") + kTab + DateTimeText(h.when) + kNl;
    text += QStringLiteral("Type: ") + kTab + h.ecuType + kNl;
    text += QStringLiteral("Serial No: ") + kTab + h.serialNumber + kNl;
    // A missing ambient value or ISA factor prints as kNoValue. The stand and total factors are
    // inserted as the texts given.
    text += QStringLiteral("Air Temperature: ") + kTab + Rounded(h.ambientTemp, "##0") + QStringLiteral(" \u00B0C") + kNl;
    text += QStringLiteral("Air pressure: ") + kTab + Rounded(h.ambientPressure, "##0") + QStringLiteral(" mbar") + kNl;
    text += QStringLiteral("ISA CorrFact: ") + kTab + Rounded(h.isaFactor, "#0.0000") + QStringLiteral(" , Teststand Corr:")
        + h.testStandFactorText + QStringLiteral(" , Total Corr:") + h.totalFactorText + kNl + kNl;
    // The header ends with the protocol title line, so the rows that follow stand under these
    // titles.
    text += TitleLine(selection, TitleKind::Protocol) + kNl;
    return text;
}

StandProtocol::StandProtocol(TestProtocol& protocol, QObject* parent) : QObject(parent), protocol_(protocol) {}

void StandProtocol::Restart()
{
    protocol_.Clear();
    rows_.clear();
}

void StandProtocol::WriteData2Protocol(const HeaderValues& header, const ColumnSelection& selection, const RowValues& values)
{
    // The header is written only into an empty shared text, so the first row after that text is
    // emptied brings a new header.
    if (protocol_.Text().isEmpty())
        protocol_.SetText(HeaderText(header, selection));
    SendData2Protocoll(selection, values);
}

void StandProtocol::SendData2Protocoll(const ColumnSelection& selection, const RowValues& values)
{
    const QString row = BuildRow(selection, values);
    // The shared count says where this row goes ("Clear" restarts it at 0).
    const int index = std::max(0, protocol_.RowCount());
    // The local copy is cut or padded to the index. For example, 5 local rows with a shared count
    // of 3 lose rows 3 and 4, and 2 local rows with a count of 4 gain two empty ones. Either way,
    // the new row lands at position index.
    while (rows_.size() > index)
        rows_.removeLast();
    while (rows_.size() < index)
        rows_.append(QString());
    rows_.append(row);
    protocol_.SetRowCount(index + 1);
    protocol_.AppendRow(row);
    // Listeners get the row text without CR LF.
    Q_EMIT RowWritten(row);
}

void StandProtocol::Note(const HeaderValues& header, const ColumnSelection& selection, const QString& text)
{
    if (protocol_.Text().isEmpty())
        protocol_.SetText(HeaderText(header, selection));
    // A note goes into the text only. It changes neither the row count nor rows_, so Rows() never
    // includes it.
    protocol_.AppendLine(text);
}

// Only as many local rows as the shared count says are returned. A count larger than rows_ returns
// all of rows_, and a negative count returns none.
QStringList StandProtocol::Rows() const { return rows_.mid(0, std::max(0, protocol_.RowCount())); }

int StandProtocol::RowCount() const { return protocol_.RowCount(); }

} // namespace corvane::stand
