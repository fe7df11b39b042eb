// The ECU Data summary, the printout's page layout and the service command lines.
#include "config/ServiceCommands.h"
#include "config/Statistics.h"
#include "menus/MenuTable.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Fills one parameter: its name, its shown text and its numeric value, with range 0 to 1000, or 0
// to items - 1 when choices are given. For {"NO", "YES"} MAX becomes 1 and ITSEL true.
void SetPar(MenuTable& table, int m, int p, const char* name, const char* value, QStringList items = {})
{
    MenuParameter& par = table.Par(m, p);
    par.NAM = QLatin1String(name);
    par.ValueText = QLatin1String(value);
    // The numeric value is read from the same text, so "35000" gives 35000.
    par.VAL = QString::fromLatin1(value).toDouble();
    par.MIN = 0;
    par.MAX = items.isEmpty() ? 1000 : items.size() - 1;
    par.ITSEL = !items.isEmpty();
    for (int i = 0; i < items.size(); ++i)
        par.ITNAM[i] = items[i];
    // The menu's parameter count only grows: setting p = 0 after p = 1 keeps it at 2.
    table[m].AnzMenPar = std::max(table[m].AnzMenPar, p + 1);
}

// A table with the menu names installed and four parameters in menus 2, 7 and 3. The menu whose
// block comes first stays empty.
QStringList Summary()
{
    MenuTable table;
    InstallMenuNames(table);
    SetPar(table, 2, 0, "Minimum-RPM", "35000");
    SetPar(table, 7, 0, "Service", "1", {"NO", "YES"});
    SetPar(table, 7, 1, "A-Very-Long-Parameter-Name", "7");
    // 1200 is above this parameter's MAX of 1000, and the summary shows it as given.
    SetPar(table, 3, 0, "MaxTemp(C)", "1200"); // not clamped here
    return BuildSummary(table);
}

} // namespace

TEST(Summary, BlocksInOrderWithChoicesAndUnclampedValues)
{
    // Names are padded to 20 columns before ": ", so "Minimum-RPM" (11 characters) gets 9 blanks.
    // The long name gets none. "Service" shows "YES" because value 1 selects item 1.
    EXPECT_EQ(Summary(), (QStringList{"---------- INFO Menu ----------", // empty Info menu
                                      "", "-------- MIN/MAX Menu -------",
                                      "Minimum-RPM         : 35000",
                                      "", "-------- STATISTICS Menu -------",
                                      "Service             : YES",
                                      "A-Very-Long-Parameter-Name: 7",
                                      "", "", "-------- LIMITS Menu -------",
                                      "MaxTemp(C)          : 1200"}));
}

TEST(PrintLayout, SummaryPrintsInTwoColumnsAndAListingInOne)
{
    using namespace printout;
    // A fixed time, so the layout does not vary from run to run.
    const QDateTime now(QDate(2026, 3, 7), QTime(9, 5));
    const QStringList summary = Summary();
    const PrintLayout two = LayoutPrintout(summary, QStringLiteral("TM22"), now);
    QVector<PrintItem> lines;
    // The Courier items are the text lines. The title, picture and rule are told apart by family
    // or kind.
    for (const PrintItem& item : two.items)
        if (item.family == QLatin1String("Courier"))
            lines << item;
    // One Courier item per summary line, blank lines included.
    ASSERT_EQ(lines.size(), summary.size());
    EXPECT_EQ(lines.first().at, QPointF(kLeftX, kColumnTopMm));
    const int limits = int(summary.indexOf(QStringLiteral("-------- LIMITS Menu -------")));
    EXPECT_EQ(lines[limits].at, QPointF(kRightX, kColumnTopMm)); // beside the first line
    EXPECT_EQ(lines[limits + 1].at.x(), kRightX);
    // The line before LIMITS stays in the left column, and the line after LIMITS continues the
    // right one.
    EXPECT_EQ(lines[limits - 1].at.x(), kLeftX);

    // The title, the date, the rule and the TM21 picture of a TM22.
    bool title = false, picture = false, rule = false;
    for (const PrintItem& item : two.items) {
        // The title at (70, 15) in 20 points, TM21's picture for a TM22 at (10, 10), and the rule
        // from x 15 to 200 at y 40.
        title |= item.text == QLatin1String("Aquilon TM22 Turbine-data") && item.at == QPointF(70, 15) && item.points == 20;
        picture |= item.kind == PrintItem::Picture && item.text == QLatin1String(":/shell/TM21_PIC.svg") && item.at == QPointF(10, 10);
        rule |= item.kind == PrintItem::Rule && item.at == QPointF(15, 40) && item.to == QPointF(200, 40);
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(picture);
    EXPECT_TRUE(rule);

    // A listing, which starts with "Date:", prints in one column even though it has a LIMITS
    // block.
    const QStringList listing{"Date: x", "----------Limits Menu ----------", "Menu : 3", "'MaxTemp(C)'          : 750"};
    for (const PrintItem& item : LayoutPrintout(listing, QStringLiteral("TM12"), now).items) {
        if (item.family == QLatin1String("Courier")) {
            EXPECT_EQ(item.at.x(), kLeftX) << item.text.toStdString();
        }
        EXPECT_NE(item.kind, PrintItem::Picture); // TM12 has no picture in the printout
    }
}

TEST(PrintLayout, LongTextsGoOnOnFurtherPagesAndNothingIsLost)
{
    using namespace printout;
    QStringList lines;
    // 260 lines, with no type, so the layout has no picture.
    for (int i = 0; i < 260; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const PrintLayout layout = LayoutPrintout(lines, QString(), QDateTime::currentDateTime());
    int printed = 0;
    int firstPageLines = 0;
    for (const PrintItem& item : layout.items) {
        if (item.family != QLatin1String("Courier"))
            continue;
        ++printed;
        // Each line's bottom (top plus line height) stays within the bottom margin. The 1e-9
        // absorbs floating-point rounding.
        EXPECT_LE(item.at.y() + kLineMm, kBottomMm + 1e-9) << item.text.toStdString();
        firstPageLines += item.page == 0 ? 1 : 0;
    }
    EXPECT_EQ(printed, 260);
    // 54 to 56 lines fit on the first page, so 260 lines need five pages.
    EXPECT_GE(firstPageLines, 54);
    EXPECT_LE(firstPageLines, 56);
    EXPECT_EQ(layout.pages, 5);
}

TEST(ModelPictures, TypesAndTheirPictures)
{
    struct Case {
        const char* type;
        const char* picture;
    } cases[] = {
        {"TM02", "TM02_PIC"}, {"TM02X", ""},       {"TM08", "TM10_PIC"}, {"TM16", "TM10_PIC"},
        {"TM06b", "TM06_Pic"}, {"TM19", "TM18_PIC"}, {"TM22", "TM21_PIC"}, {"TM28x", "TM27_PIC"},
        {"TM12", ""},          {"", ""},
    };
    // The picture does not follow the type's prefix alone: TM02 has one while TM02X has none, and
    // TM12 and the empty type have none.
    for (const Case& c : cases) {
        // An empty picture name means an empty string is expected. Any other gives its resource
        // path.
        const QString expected = *c.picture ? QStringLiteral(":/shell/%1.svg").arg(QLatin1String(c.picture)) : QString();
        EXPECT_EQ(ModelPicture(QLatin1String(c.type)), expected) << c.type;
    }
}

TEST(ServiceLines, EveryButtonsLinesInOrder)
{
    struct Case {
        QStringList lines;
        QStringList expected;
    } cases[] = {
        {CalibrateLines(QStringLiteral("21,5")), {"1,SER,0,21,5,6083"}},
        {ResetOpCountLines(), {"1,SER,1,0,6083"}},
        {BossKeyLines(true), {"1,SER,2,1,6083", "1,WEE,103"}},
        {BossKeyLines(false), {"1,SER,2,0,6083", "1,WEE,103"}},
        {AccessKeyLines(true), {"1,SER,3,1,6083", "1,WEE,103"}},
        {AccessKeyLines(false), {"1,SER,3,0,6083", "1,WEE,103"}},
        {LearnRcLines(), {"1,SER,10,0,6083"}},
        {DefaultsLines(), {"1,WDF,1,4618", "1,SER,5,0,6083"}},
        {UnlockLines(12, 0), {"1,SER,7, 12,6083", "1,SER,8, 0,6083"}},
    };
    // CalibrateLines passes the text as given, comma included. Every store line comes after the
    // line it stores.
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, c.expected);
    // Key 2 wraps at 16 bits: 0xFFFF plus 70 gives 65605, and 65605 % 65536 is 69.
    EXPECT_EQ(UnlockKey2(1, 0, 0xA5C3), 0xA5C2);
    EXPECT_EQ(UnlockKey2(0xFFFF, 10.9, 0), (0xFFFF + 70) % 65536);
}
