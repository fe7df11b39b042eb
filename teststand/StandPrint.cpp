/*
 * Builds the texts of the test report and the label from one snapshot of the stand, and drives the
 * label printer. CollectPrintValues copies the cycle's inputs, display and limits and the
 * protocol's rows into PrintValues. The report and label functions only format that snapshot, so
 * they need no live cycle. ParseLabelLayout reads the label's size and frames from a text file.
 * PrintLabel runs the add-in's steps in order and reports the outcome through the notifier.
 */
#include "teststand/StandPrint.h"

#include "teststand/StandCycle.h"

#include "common/Notifier.h"
#include "common/NumberText.h"
#include "teststand/Correction.h"

#include <QRegularExpression>

namespace corvane::stand {

PrintValues CollectPrintValues(const StandCycle& cycle, const StandProtocol& protocol, const QString& ecuType)
{
    const StandInputs& in = cycle.Inputs();
    PrintValues v;
    // The time is taken here, so the printed date is the moment CollectPrintValues ran.
    v.when = QDateTime::currentDateTime();
    v.ecuType = ecuType;
    v.serialNumber = in.serialNumber;
    v.ambientTemp = in.ambientTemp;
    v.ambientPressure = in.ambientPressure;
    v.ambientHumidity = in.ambientHumidity;
    v.ambientSource = cycle.Display().ambientSource;
    v.isaFactor = cycle.CurrentIsaFactor();
    v.testStandFactor = in.testStandFactor;
    v.totalFactor = in.totalFactor;
    v.ratedThrust = in.ratedThrust;
    v.ratedThrustIsa = in.ratedThrustIsa;
    v.ratedThrustCor = in.ratedThrustCor;
    v.ecuInfo = cycle.Display().ecuInfo;
    v.ecuMaxRpm = cycle.Sequencer().EcuMaxRpm();
    v.ecuMaxTemp = cycle.Sequencer().EcuMaxTemp();
    v.ecuMaxPump = cycle.Sequencer().EcuMaxPump();
    v.columns = in.columns;
    // Rows() keeps only as many rows as the shared row count says, so this copies exactly those.
    v.rows = protocol.Rows();
    return v;
}

namespace {

const QString kTab = QStringLiteral("\t");
const QString kNl = QStringLiteral("\r\n");

// A value of a text formatted with a pattern; a dash when the text holds no number.
QString Pattern(std::optional<double> value, const char* pattern)
{
    return value ? FormatPattern(*value, QLatin1String(pattern)) : kNoFigure;
}

} // namespace

QStringList ReportAmbientLines(const PrintValues& v)
{
    QStringList lines;
    // Temperature, pressure and humidity go out as the typed texts. Only the factors and the
    // derived thrusts are turned into numbers and patterned below.
    lines << QStringLiteral("Temperature:") + kTab + v.ambientTemp + QStringLiteral(" \u00B0C");
    lines << QStringLiteral("Pressure:") + kTab + v.ambientPressure + QStringLiteral(" mbar") + kTab
            + QStringLiteral("Humidity:") + kTab + v.ambientHumidity;
    // The factor texts are parsed first (LocaleNumber for the typed stand factor, PointNumber for
    // the others), so an unreadable one prints as the no-figure mark. The doubled TAB leaves an
    // empty cell, which AlignTabs pads like any other.
    lines << QStringLiteral("ISA CorrFact: ") + kTab + Pattern(v.isaFactor, "#0.0000") + kTab + kTab
            + QStringLiteral("TestStandCF: ") + kTab + Pattern(LocaleNumber(v.testStandFactor), "#0.0000") + kTab
            + QStringLiteral("Total-CorF: ") + kTab + Pattern(PointNumber(v.totalFactor), "#0.0000");
    lines << QStringLiteral("Serial No: ") + kTab + v.serialNumber + kTab + kTab + QStringLiteral("Rated thrust:") + kTab
            + v.ratedThrust + kTab + QStringLiteral("ISA-thrust:") + kTab + Pattern(PointNumber(v.ratedThrustIsa), "#0.0")
            + kTab + QStringLiteral(" COR-Thrust:") + kTab + Pattern(PointNumber(v.ratedThrustCor), "#0.0");
    lines << QString(); // the empty line after the serial number line
    lines << QStringLiteral("Ambient values: ") + kTab + v.ambientSource;
    lines << QStringLiteral("ECU: ") + v.ecuInfo;
    return lines;
}

QString ReportLimitsLine(const PrintValues& v)
{
    // The limits are already floats, so they are always formatted and this line has no no-figure
    // case.
    return QStringLiteral("MaxRpm=") + FormatPattern(v.ecuMaxRpm, QStringLiteral("######0")) + kTab + QStringLiteral("MaxEGT=")
        + FormatPattern(v.ecuMaxTemp, QStringLiteral("###0")) + kTab + QStringLiteral("MaxPump=")
        + FormatPattern(v.ecuMaxPump, QStringLiteral("#0.00"));
}

QStringList ReportPictures(const QString& ecuType)
{
    struct Entry {
        const char* text;
        bool prefix;
        const char* picture;
    };
    // The whole table is scanned and every match is kept in table order. A prefix entry takes any
    // type that starts with its text, and TM08 takes only the exact type. For example, "TM10X"
    // gives TM10_PIC, "TM08" also gives TM10_PIC, and "TM08A" gives nothing.
    static const Entry entries[] = {
        {"TM01", true, "TM01_Pic"}, {"TM02", true, "TM02_PIC"}, {"TM03", true, "TM03_PIC"}, {"TM04", true, "TM04_PIC"},
        {"TM07", true, "TM07_PIC"}, {"TM10", true, "TM10_PIC"}, {"TM08", false, "TM10_PIC"}, {"TM13", true, "TM13_PIC"},
        {"TM06", true, "TM06_Pic"}, {"TM18", true, "TM18_PIC"}, {"TM20", true, "TM20_PIC"}, {"TM21", true, "TM21_PIC"},
        {"TM27", true, "TM27_PIC"},
    };
    QStringList pictures;
    for (const Entry& e : entries) {
        const QString text = QLatin1String(e.text);
        if (e.prefix ? ecuType.startsWith(text) : ecuType == text)
            pictures << QLatin1String(e.picture);
    }
    return pictures;
}

QStringList AlignTabs(const QStringList& lines)
{
    QList<QStringList> cells;
    QList<int> widths;
    for (const QString& line : lines) {
        QStringList parts = line.split(u'\t');
        // Splitting a line that ends in TAB yields an empty last part. Dropping it keeps the last
        // real field unpadded, as it is not followed by another cell.
        if (line.endsWith(u'\t'))
            parts.removeLast(); // every field ends with TAB
        for (int c = 0; c < parts.size(); ++c) {
            // The width list grows with the line that has the most fields, so shorter lines only
            // widen the columns they have.
            if (widths.size() <= c)
                widths << 0;
            // For example, cells "Pump" and "12.50" in one column give width 5. Each cell is then
            // padded to 6, and the extra blank is the gap between columns.
            widths[c] = std::max(widths[c], int(parts[c].size()));
        }
        cells << parts;
    }
    QStringList out;
    for (const QStringList& parts : cells) {
        QString line;
        for (int c = 0; c < parts.size(); ++c)
            line += c + 1 < parts.size() ? parts[c].leftJustified(widths[c] + 1) : parts[c];
        out << line;
    }
    return out;
}

QString LabelHeaderText(const PrintValues& v)
{
    QString text = QStringLiteral("Date:") + DateTimeText(v.when) + kNl;
    text += QStringLiteral("Type: ") + v.ecuType + QStringLiteral(" , ") + QStringLiteral("Serial No: ") + v.serialNumber
        + QStringLiteral(" , rated thrust:") + v.ratedThrust + QStringLiteral(" , ISA:")
        + Pattern(PointNumber(v.ratedThrustIsa), "#0.0") + QStringLiteral(" COR:")
        + Pattern(PointNumber(v.ratedThrustCor), "#0.0") + kNl;
    // The ambient texts are formatted with "##0" here, whereas ReportAmbientLines prints them as
    // typed. The last line of this text has no closing CR LF.
    text += QStringLiteral("Air Temperature: ") + Pattern(LocaleNumber(v.ambientTemp), "##0") + QStringLiteral(" \u00B0C, ")
        + Pattern(LocaleNumber(v.ambientPressure), "##0") + QStringLiteral(" mbar, ") + QStringLiteral("ISA Cor: ")
        + Pattern(v.isaFactor, "#0.000") + QStringLiteral(" ,TotalCor: ") + Pattern(PointNumber(v.totalFactor), "#0.000");
    return text;
}

QString LabelTestDataText(const PrintValues& v)
{
    // The label titles differ from the protocol titles only in trailing blanks. Like the rows, the
    // title line ends in TAB.
    QString text = TitleLine(v.columns, TitleKind::Label) + kNl;
    for (const QString& row : v.rows)
        text += row + kNl;
    return text;
}

std::optional<LabelFrame> LabelLayout::Frame(const QString& name) const
{
    // The first frame with a matching name wins, so a later duplicate is kept in the list but
    // never returned.
    for (const LabelFrame& frame : frames)
        if (frame.name == name)
            return frame;
    return std::nullopt;
}

std::optional<LabelLayout> ParseLabelLayout(const QString& text, QString* error)
{
    static const QRegularExpression sizeLine(QStringLiteral("^size\\s*=\\s*([0-9.]+)\\s*x\\s*([0-9.]+)$"));
    static const QRegularExpression frameLine(QStringLiteral(
        "^frame\\s+(\\w+)\\s*=\\s*([0-9.]+)\\s*,\\s*([0-9.]+)\\s*,\\s*([0-9.]+)\\s*,\\s*([0-9.]+)\\s*;\\s*([^,]+?)\\s*,\\s*([0-9.]+)$"));
    LabelLayout layout;
    int number = 0;
    auto fail = [&](const QString& why) -> std::optional<LabelLayout> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Lines are split on LF only; a CR before it is removed by trimmed below.
    for (QString line : text.split(u'\n')) {
        ++number;
        // A '#' cuts the rest of the line wherever it stands, even inside a font family name.
        const int hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (const auto m = sizeLine.match(line); m.hasMatch()) {
            // A later size line replaces an earlier one.
            layout.size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
        } else if (const auto f = frameLine.match(line); f.hasMatch()) {
            layout.frames << LabelFrame{f.captured(1),
                                        QRectF(f.captured(2).toDouble(), f.captured(3).toDouble(), f.captured(4).toDouble(),
                                               f.captured(5).toDouble()),
                                        f.captured(6), f.captured(7).toDouble()};
        } else {
            // Parsing stops at the first unrecognised line. Its number counts from 1 and includes
            // blank and comment lines.
            return fail(QStringLiteral("line %1 is neither a size nor a frame: %2").arg(number).arg(line));
        }
    }
    // This catches both a missing size line and a zero size, such as "size = 0 x 30" or "size =
    // 1.2.3 x 30".
    if (!(layout.size.width() > 0 && layout.size.height() > 0))
        return fail(QStringLiteral("no label size"));
    // Frames with other names are kept but are not required.
    if (!layout.Frame(QStringLiteral("HEADER")) || !layout.Frame(QStringLiteral("TESTDATA")))
        return fail(QStringLiteral("the frames HEADER and TESTDATA are both needed"));
    return layout;
}

LabelOutcome PrintLabel(LabelAddIn& addIn, const QString& layoutPath, const PrintValues& values, Notifier& notifier)
{
    // The message of the Part, and the add-in's reason on a line of its own.
    auto tell = [&](const QString& text, const QString& detail) {
        // The detail goes on a second line only when the add-in gives one.
        notifier.Message(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
    };
    if (!addIn.Create()) {
        tell(QStringLiteral("Unable to create OLE objects"), addIn.Problem());
        return LabelOutcome::NoAddIn;
    }
    // The printer names come back joined by "|", so only an empty text means there is no printer.
    if (addIn.GetDymoPrinters().isEmpty()) {
        tell(QStringLiteral("Label not printed!"), addIn.Problem());
        return LabelOutcome::NoPrinter;
    }
    // Every step runs even when one before it failed; the message tells whether all went well.
    bool ok = addIn.Open(layoutPath);
    // Each step is written as call && ok, so the call runs before ok is checked; written as ok &&
    // call, a failure would skip the rest.
    ok = addIn.SetField(QStringLiteral("HEADER"), LabelHeaderText(values)) && ok;
    ok = addIn.SetField(QStringLiteral("TESTDATA"), LabelTestDataText(values)) && ok;
    ok = addIn.StartPrintJob() && ok;
    // One copy, without a print dialog.
    ok = addIn.Print(1, false) && ok;
    ok = addIn.EndPrintJob() && ok;
    if (!ok) {
        tell(QStringLiteral("Label not printed!"), addIn.Problem());
        return LabelOutcome::Failed;
    }
    // The second line is Destination, the printer and job the label went to.
    tell(QStringLiteral("Logdata printed!"), addIn.Destination());
    return LabelOutcome::Printed;
}

} // namespace corvane::stand
