#pragma once
// What the test report and the label carry, and the label printer's calls in their order. The
// drawing itself is done by the window layer (QPainter on a QPrinter); this holds the texts and
// the sequence, so both can be checked without a printer.
#include "teststand/StandProtocol.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

class Notifier;

namespace stand {

// Everything the report and the label take from the window.
struct PrintValues {
    QDateTime when;
    QString ecuType;
    QString serialNumber;
    QString ambientTemp, ambientPressure, ambientHumidity; // texts as shown
    QString ambientSource; // where they come from (StandDisplay::ambientSource)
    std::optional<double> isaFactor;
    QString testStandFactor;   // as typed (locale)
    QString totalFactor;       // TotalFaktor_Text
    QString ratedThrust, ratedThrustIsa, ratedThrustCor;
    QString ecuInfo;
    float ecuMaxRpm = 0, ecuMaxTemp = 0, ecuMaxPump = 0;
    ColumnSelection columns;
    QStringList rows;
};

class StandCycle;

// What the report and the label print of a test stand session: the cycle's inputs, display
// and limits, the protocol's rows, the ECU's type; taken now.
PrintValues CollectPrintValues(const StandCycle& cycle, const StandProtocol& protocol, const QString& ecuType);

// The four lines under "Ambient conditions:" with the empty line after them, the source of the
// ambient values ("Ambient values: " TAB the source), and the "ECU: " line, as printed (TAB
// separated).
QStringList ReportAmbientLines(const PrintValues& v);
// The closing line of the report: "MaxRpm=..." TAB "MaxEGT=..." TAB "MaxPump=...".
QString ReportLimitsLine(const PrintValues& v);
// The engine pictures drawn for a type, in drawing order (a later one over an earlier one).
QStringList ReportPictures(const QString& ecuType);

// Tab-separated lines laid out as a fixed-pitch table: each cell padded to the widest cell of
// its column, one blank between columns, so every value stands under its title.
QStringList AlignTabs(const QStringList& lines);

// The label's two fields.
QString LabelHeaderText(const PrintValues& v);
QString LabelTestDataText(const PrintValues& v);

// The label layout: label size and the two text frames, in millimetres, with fonts. The file
// format (text, one item a line, "#" starts a comment):
//   size = <width> x <height>
//   frame <NAME> = <x>, <y>, <width>, <height> ; <font family>, <point size>
// NAME is HEADER or TESTDATA.
struct LabelFrame {
    QString name;
    QRectF rect;
    QString family;
    double points = 6;
};
struct LabelLayout {
    QSizeF size;
    QList<LabelFrame> frames;
    std::optional<LabelFrame> Frame(const QString& name) const;
};
// The layout, or nothing (with *error) when the text does not have the form above.
std::optional<LabelLayout> ParseLabelLayout(const QString& text, QString* error = nullptr);

// The label printer's operations, called in the order of PrintLabel.
class LabelAddIn {
public:
    virtual ~LabelAddIn() = default;
    // Whether the printing system could be reached at all.
    virtual bool Create() = 0;
    // The label printers, names separated by "|"; empty when there is none.
    virtual QString GetDymoPrinters() = 0;
    virtual bool Open(const QString& layoutPath) = 0;
    virtual bool SetField(const QString& name, const QString& text) = 0;
    virtual bool StartPrintJob() = 0;
    virtual bool Print(int copies, bool showDialog) = 0;
    virtual bool EndPrintJob() = 0;
    // Why the last step failed, or why there is no add-in or printer; empty when nothing did.
    virtual QString Problem() const { return QString(); }
    // Where the label went ("<printer>, job <id>"), once it was printed.
    virtual QString Destination() const { return QString(); }
};

enum class LabelOutcome { NoAddIn, NoPrinter, Failed, Printed };
// Command21: a failed step is passed over and the next one runs. "Unable to create OLE
// objects" when the add-in cannot start, "Label not printed!" when there is no label printer or
// a step failed, each with the add-in's reason on a second line; "Logdata printed!" after the
// label, with where it went.
LabelOutcome PrintLabel(LabelAddIn& addIn, const QString& layoutPath, const PrintValues& values, Notifier& notifier);

} // namespace stand
} // namespace corvane
