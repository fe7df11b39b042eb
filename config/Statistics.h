#pragma once
// The "ECU Data" summary of four menus (Info, MinMax, Statistics, Limits) and the page layout of
// the printout that both the summary and the configuration listing use.
#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace corvane {

class CommandChannel;
class MenuTable;
struct MenuParameter;

// Name, blanks up to 20 characters (none for a longer name), ": " and the value: a choice's
// item name, else the value text as the ECU sent it.
QString SummaryLine(const MenuParameter& par);
// The summary text lines from the table as it is.
QStringList BuildSummary(const MenuTable& table);

struct SummaryRead {
    QStringList lines;
    int values = 0;
    int failedReads = 0;
};
// UpdateInfoBox without the window: re-reads each value of the four menus, then builds the
// summary once. afterRead runs after each value read (progress).
SummaryRead UpdateSummary(CommandChannel& channel, MenuTable& table,
                          const std::function<void(int done, int total)>& afterRead = {});

// One thing on a printed page; positions in millimetres from the page's top left corner.
struct PrintItem {
    enum Kind { Text, Rule, Picture };
    Kind kind = Text;
    int page = 0;
    QPointF at;      // top left of a text or picture, start of a rule
    QPointF to;      // end of a rule
    QString family;  // "Arial" or "Courier"
    double points = 10;
    QString text;    // text, or the picture's resource name
};

struct PrintLayout {
    QVector<PrintItem> items;
    int pages = 1;
};

namespace printout {
constexpr double kLineMm = 4.23;       // one Courier 10 line
constexpr double kBottomMm = 277;      // bottom margin of an A4 page
constexpr double kTopMm = 15;          // where the text goes on on a further page
constexpr double kLeftX = 20;
constexpr double kRightX = 115;
constexpr double kColumnTopMm = 45;
} // namespace printout

// The engine picture printed for a type text, as a resource name (":/shell/TM21_PIC.svg"), or
// empty when the type has none.
QString ModelPicture(const QString& type);

// The printout: date and time, the title with the ECU type, the rule, the model picture and the
// lines in one column (a listing) or two (the limits block of a summary on the right). Every
// line is printed: a column goes on on the next page when the next line would pass the bottom
// margin.
PrintLayout LayoutPrintout(const QStringList& lines, const QString& ecuType, const QDateTime& now);

} // namespace corvane
