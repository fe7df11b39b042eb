/*
 * Builds the ECU Data summary and lays out its printout. UpdateSummary re-reads every parameter of
 * the four menus in kBlocks over the channel. BuildSummary then turns the table into text: for
 * each block its blank lines, its title and one SummaryLine per parameter. LayoutPrintout turns
 * any such line list into PrintItems with page numbers and millimetre positions, which
 * Printout.cpp draws. ModelPicture supplies the engine picture that LayoutPrintout places above
 * the rule.
 */
#include "config/Statistics.h"

#include "common/NumberText.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"

#include <QLocale>

namespace corvane {

namespace {

constexpr int kNameWidth = 20;

// One summary block: the menu's index in the table, its title line, and how many blank lines come
// before the title.
struct Block {
    int menu;
    const char* title;
    int emptyLinesBefore;
};
// The order of these entries is the order of the summary and of the reads in UpdateSummary.
constexpr Block kBlocks[] = {
    {5, "---------- INFO Menu ----------", 0},
    {2, "-------- MIN/MAX Menu -------", 1},
    {7, "-------- STATISTICS Menu -------", 1},
    {3, "-------- LIMITS Menu -------", 2},
};

} // namespace

// Example: the name "RPM" gets 17 blanks, so ": " starts at column 21 and the value at column 23.
// A choice shows its item name only when VAL is present and its RoundEven result lies in
// 0..LastItem. A missing VAL gives -1, and any index outside that range falls back to ValueText.
QString SummaryLine(const MenuParameter& par)
{
    QString line = par.NAM;
    if (line.size() < kNameWidth)
        line += QString(kNameWidth - line.size(), u' ');
    line += QLatin1String(": ");
    if (par.ITSEL) {
        const long long item = par.VAL ? RoundEven(*par.VAL) : -1;
        if (item >= 0 && item <= par.LastItem())
            return line + par.ITNAM[item];
    }
    return line + par.ValueText;
}

QStringList BuildSummary(const MenuTable& table)
{
    QStringList lines;
    for (const Block& block : kBlocks) {
        for (int i = 0; i < block.emptyLinesBefore; ++i)
            lines << QString();
        lines << QLatin1String(block.title);
        // The blank lines and the title are added before this check, so a menu the table lacks
        // leaves its title with nothing under it.
        if (block.menu > table.LastMenu())
            continue;
        const Menu& menu = table[block.menu];
        for (int p = 0; p < menu.ParameterCount(); ++p)
            lines << SummaryLine(menu.Par[p]);
    }
    return lines;
}

SummaryRead UpdateSummary(CommandChannel& channel, MenuTable& table, const std::function<void(int, int)>& afterRead)
{
    SummaryRead result;
    // The total is counted before any read, so afterRead gets a fixed denominator from the first
    // call.
    int total = 0;
    for (const Block& block : kBlocks)
        if (block.menu <= table.LastMenu())
            total += table[block.menu].ParameterCount();
    for (const Block& block : kBlocks) {
        if (block.menu > table.LastMenu())
            continue;
        for (int p = 0; p < table[block.menu].ParameterCount(); ++p) {
            if (!ReadParameterValue(channel, table, block.menu, p).Good())
                ++result.failedReads;
            // A failed read still counts as done, so the last afterRead call reports done equal to
            // total.
            ++result.values;
            if (afterRead)
                afterRead(result.values, total);
        }
    }
    result.lines = BuildSummary(table);
    return result;
}

QString ModelPicture(const QString& type)
{
    struct Model {
        const char* type;
        bool whole;
        const char* picture;
    };
    static const Model models[] = {
        {"TM02", true, "TM02_PIC"}, {"TM03", true, "TM03_PIC"}, {"TM04", true, "TM04_PIC"},
        {"TM07", true, "TM07_PIC"}, {"TM08", true, "TM10_PIC"}, {"TM10", true, "TM10_PIC"},
        {"TM16", true, "TM10_PIC"}, {"TM11", true, "TM11_PIC"}, {"TM13", true, "TM13_PIC"},
        {"TM06", false, "TM06_Pic"}, {"TM18", false, "TM18_PIC"}, {"TM19", false, "TM18_PIC"},
        {"TM20", false, "TM20_PIC"}, {"TM21", false, "TM21_PIC"}, {"TM22", false, "TM21_PIC"},
        {"TM27", false, "TM27_PIC"}, {"TM28", false, "TM27_PIC"},
    };
    // The first match wins. Whole entries compare the full type; the others compare only its first
    // four characters. A type beginning "TM21" therefore gives TM21_PIC, and "TM22..." shares that
    // picture.
    for (const Model& model : models) {
        const QLatin1String name(model.type);
        if (model.whole ? type == name : type.left(4) == name)
            return QStringLiteral(":/shell/%1.svg").arg(QLatin1String(model.picture));
    }
    return QString();
}

PrintLayout LayoutPrintout(const QStringList& lines, const QString& ecuType, const QDateTime& now)
{
    using namespace printout;
    PrintLayout layout;
    auto text = [&](int page, QPointF at, const char* family, double points, const QString& content) {
        PrintItem item;
        item.page = page;
        item.at = at;
        item.family = QLatin1String(family);
        item.points = points;
        item.text = content;
        layout.items << item;
    };
    const QLocale locale;
    // The date and time use the default locale's short formats, joined by " , ".
    text(0, {150, 5}, "Arial", 8,
         locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" , ") + locale.toString(now.time(), QLocale::ShortFormat));
    text(0, {70, 15}, "Arial", 20, QStringLiteral("Aquilon ") + ecuType + QStringLiteral(" Turbine-data"));
    PrintItem rule;
    rule.kind = PrintItem::Rule;
    rule.at = {15, 40};
    rule.to = {200, 40};
    layout.items << rule;
    const QString picture = ModelPicture(ecuType);
    if (!picture.isEmpty()) {
        PrintItem item;
        item.kind = PrintItem::Picture;
        item.at = {10, 10};
        item.text = picture;
        layout.items << item;
    }

    // The column top: 5 below the rule's end point, where the last drawing left the pen.
    int page = 0;
    double x = kLeftX;
    double y = kColumnTopMm;
    int columnPage = 0;
    for (const QString& line : lines) {
        // Twenty characters are exactly "-------- LIMITS Menu", the start of that block's title.
        // The x == kLeftX test makes the switch happen at most once, and the right column restarts
        // at the column top on page columnPage.
        if (line.left(20) == QLatin1String("-------- LIMITS Menu") && x == kLeftX) {
            x = kRightX;
            y = kColumnTopMm;
            page = columnPage;
        }
        // Worked example: from the column top at 45 mm, 54 lines fit (45 + 53 × 4.23 + 4.23 =
        // 273.4 ≤ 277). The 55th line starts a new page at 15 mm, where 61 lines fit.
        if (y + kLineMm > kBottomMm) {
            ++page;
            y = kTopMm;
        }
        text(page, {x, y}, "Courier", 10, line);
        // The page count follows the highest page any line landed on.
        layout.pages = std::max(layout.pages, page + 1);
        y += kLineMm;
    }
    return layout;
}

} // namespace corvane
