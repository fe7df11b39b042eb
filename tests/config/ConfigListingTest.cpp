// The configuration listing, its parameter lines, the *.ecu file and the restore report texts.
#include "config/ConfigListing.h"
#include "config/ConfigRestore.h"
#include "common/TextFile.h"
#include "config/EcuFile.h"
#include "menus/MenuTable.h"
#include "support/Printers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Unit tests, without an ECU, of the listing text, the parser for listing lines, name lookup,
// report texts and the *.ecu file helpers. Par builds a MenuParameter with a name, a value text, a
// range and optional item names. Its VAL is parsed from the same text, so ValueText and VAL agree.
// CHEN is set, and ITSEL is set only when items are given. Header supplies fixed header fields, so
// whole listings from BuildListingLines can be compared line by line.
MenuParameter Par(const char* name, const char* valueText, double min, double max, QStringList items = {})
{
    MenuParameter par;
    par.NAM = QLatin1String(name);
    par.ValueText = QLatin1String(valueText);
    par.VAL = QString::fromLatin1(valueText).toDouble();
    par.MIN = min;
    par.MAX = max;
    par.CHEN = true;
    par.ITSEL = !items.isEmpty();
    for (int i = 0; i < items.size(); ++i)
        par.ITNAM[i] = items[i];
    return par;
}

// The fields fill the header lines in order: when, hardware version, software version, serial,
// type, total operation time and pilot name. The two numbers appear right-aligned in the listing,
// as "  10.4" and "  512.5".
ListingHeader Header()
{
    return {QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4)), QStringLiteral("Corvane ECU IV-q10.4"), 10.4,
            QStringLiteral("2417"), QStringLiteral("TM12"), 512.5, QStringLiteral("Pilot")};
}

} // namespace

// Each line is the quoted name padded with blanks to 22 characters, then ": " and the value. For
// example, 'Tank-Siz' takes 10 characters with its quotes, so 12 blanks follow. A value outside
// the range is replaced by the nearer limit, printed with a leading blank and, for 0.5, without
// the leading zero. An item parameter shows the name of the item at its value's index.
TEST(ConfigListing, ParameterLines)
{
    const struct {
        MenuParameter par;
        QString line;
    } table[] = {
        // 8 characters of name, 12 blanks.
        {Par("Tank-Siz", "2500", 100, 9999), QStringLiteral("'Tank-Siz'") + QString(12, u' ') + QStringLiteral(": 2500")},
        // The value text exactly as sent.
        {Par("Uacc1", "0.25", 0.05, 4), QStringLiteral("'Uacc1'") + QString(15, u' ') + QStringLiteral(": 0.25")},
        // Above MAX: the limit with its leading blank.
        {Par("MaxTemp", "120", 0, 100), QStringLiteral("'MaxTemp'") + QString(13, u' ') + QStringLiteral(":  100")},
        // Below MIN likewise.
        {Par("MinTemp", "-5", 0.5, 100), QStringLiteral("'MinTemp'") + QString(13, u' ') + QStringLiteral(":  .5")},
        // Choice: the item name.
        {Par("Mode", "2", 0, 2, {"OFF", "ON", "AUTO"}), QStringLiteral("'Mode'") + QString(16, u' ') + QStringLiteral(": AUTO")},
        // Exactly 20 characters, and longer: no filling blanks.
        {Par("ABCDEFGHIJKLMNOPQRST", "1", 0, 9), QStringLiteral("'ABCDEFGHIJKLMNOPQRST': 1")},
        {Par("ABCDEFGHIJKLMNOPQRSTUVW", "1", 0, 9), QStringLiteral("'ABCDEFGHIJKLMNOPQRSTUVW': 1")},
    };
    for (const auto& c : table)
        EXPECT_EQ(ListingParameterLine(c.par), c.line);
}

// Each of menus 0 to 8 gets one parameter, P0 to P8, so each listed menu can be seen from its Menu
// line.
TEST(ConfigListing, WholeListingByteForByteAndBoxesChooseMenus)
{
    MenuTable table;
    InstallMenuNames(table);
    for (int m = 0; m <= 8; ++m) {
        table[m].AnzMenPar = 1;
        table.Par(m, 0) = Par("P", "1", 0, 9);
        table.Par(m, 0).NAM = QStringLiteral("P%1").arg(m);
    }
    // With no options, only menu 3 is listed. It comes after eight header lines and a blank line,
    // under its banner, and is followed by the end marker.
    const QStringList none = BuildListingLines(table, Header(), {});
    EXPECT_EQ(none, (QStringList{"Date: 2026-03-07", "Time: 09:05:04", "Hardware Version:Corvane ECU IV-q10.4",
                                 "Software Version:  10.4", "Serial#: 2417", "Type: TM12",
                                 "Total Operation Time:  512.5", "PilotName: Pilot", "",
                                 "----------Limits Menu ----------", "Menu : 3",
                                 "'P3'                  : 1", "--- DATA END ---"}));

    // The read-only option adds menus 0, 2 and 5 to 8. The system option adds menus 1 and 4. With
    // both options, all nine are listed in menu order.
    struct Case {
        ListingOptions options;
        QList<int> menus;
    } cases[] = {
        {{false, false}, {3}},
        {{false, true}, {1, 3, 4}},
        {{true, false}, {0, 2, 3, 5, 6, 7, 8}},
        {{true, true}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        QList<int> listed;
        // The menu number is taken from the text after the six characters "Menu :".
        for (const QString& line : BuildListingLines(table, Header(), c.options))
            if (line.startsWith(QLatin1String("Menu :")))
                listed << line.mid(6).trimmed().toInt();
        EXPECT_EQ(listed, c.menus) << c.options.readOnlyValues << c.options.systemSettings;
    }
}

// Every menu slot is filled with every parameter slot, to measure how long a full listing takes to
// build.
TEST(ConfigListing, FullTableListsEveryLine)
{
    MenuTable table;
    InstallMenuNames(table);
    table.AnzMenus = 11;
    for (int m = 0; m < MenuTable::kMenus; ++m) {
        table[m].AnzMenPar = MenuTable::kParameters;
        for (int p = 0; p < MenuTable::kParameters; ++p)
            table.Par(m, p) = Par("Parameter-Name", "123.5", 0, 1000);
    }
    QElapsedTimer clock;
    clock.start();
    const QStringList lines = BuildListingLines(table, Header(), {true, true});
    const qint64 ms = clock.elapsed();
    // The count is 9 header lines, then 12 blocks of a banner, a Menu line and 101 parameter
    // lines, then the end marker: 9 + 1236 + 1 = 1246.
    EXPECT_EQ(lines.size(), 9 + 12 * (2 + 101) + 1);
    // The time is only recorded, not checked.
    RecordProperty("build_ms", int(ms)); // the time is measured in the bench
}

// A parameter line must start with a quote. The value runs from ": " to the next colon, so "AUTO:
// extra" gives "AUTO". A missing colon gives an empty value. A name of "-" and an indented line
// are not parameters.
TEST(ListingParser, ParameterLinesNamesAndValues)
{
    struct Case {
        const char* line;
        bool parameter;
        const char* name;
        const char* value;
    } cases[] = {
        {"'Idle'                : 35", true, "Idle", "35"},
        {"'Mode'                : AUTO: extra", true, "Mode", "AUTO"},
        {"'Empty'               : ", true, "Empty", ""},
        {"'NoColon'", true, "NoColon", ""},
        {"'-'                   : 0", false, "", ""},
        {"Menu : 3", false, "", ""},
        {"----------Limits Menu ----------", false, "", ""},
        {"--- DATA END ---", false, "", ""},
        {"", false, "", ""},
        {" 'Indented'           : 1", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto entry = ParseParameterLine(QLatin1String(c.line));
        ASSERT_EQ(entry.has_value(), c.parameter) << c.line;
        if (entry) {
            EXPECT_EQ(entry->name, QLatin1String(c.name)) << c.line;
            EXPECT_EQ(entry->value, QLatin1String(c.value)) << c.line;
        }
    }
}

// The lookup first searches all menus for a whole-name match, ignoring case, and only then for the
// first name that contains the text. "Idle" matches no name whole, so menu 3, parameter 0 wins
// because it comes first. An empty name finds nothing.
TEST(ListingParser, NamesMatchWholeFirstThenContainedAndMenuZeroCounts)
{
    MenuTable table;
    InstallMenuNames(table); // menu 0 parameter 0 is "EGT"
    table[3].AnzMenPar = 2;
    table.Par(3, 0).NAM = QStringLiteral("Idle RPM offset");
    table.Par(3, 1).NAM = QStringLiteral("Idle RPM");
    struct Case {
        const char* name;
        bool found;
        int menu, parameter;
    } cases[] = {
        {"EGT", true, 0, 0},        // the first parameter of menu 0 is a parameter
        {"egt", true, 0, 0},
        {"Idle RPM", true, 3, 1},   // the whole name beats an earlier containing one
        {"idle rpm", true, 3, 1},
        {"Idle", true, 3, 0},       // no whole name: the first containing one
        {"offset", true, 3, 0},
        {"Nowhere", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const ParameterRef ref = FindParameterByName(table, QLatin1String(c.name));
        EXPECT_EQ(ref.found, c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(ref.menu, c.menu) << c.name;
            EXPECT_EQ(ref.parameter, c.parameter) << c.name;
        }
    }
}

TEST(RestoreReport, PrefixAndSummaryTexts)
{
    // A 26-character line comes back as a 42-character prefix. A 50-character line comes back
    // unchanged.
    EXPECT_EQ(ReportPrefix(QStringLiteral("'Idle'                : 35")).size(), 42);
    EXPECT_EQ(ReportPrefix(QString(50, u'x')), QString(50, u'x'));
    EXPECT_EQ(ErrorSummary(0), QStringLiteral("No errors found"));
    EXPECT_EQ(ErrorSummary(2), QStringLiteral("Warning: 2 Errors found !"));
}

// The saved file is Windows-1252 with CRLF after every line, including the last: three lines give
// three CRLFs. Loading it gives back the same text.
TEST(EcuFile, WindowsCodePageRoundTripAndUtf8Files)
{
    const QString text = QStringLiteral("PilotName: J\u00fcrgen \u20ac\n'Temp(\u00b0C)'            : 5\n--- DATA END ---");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ecu"));
    QString error;
    ASSERT_TRUE(SaveEcuFile(path, text, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_TRUE(bytes.startsWith("PilotName: J\xfcrgen \x80\r\n"));
    EXPECT_TRUE(bytes.endsWith("--- DATA END ---\r\n")); // one line end after the last line
    EXPECT_EQ(bytes.count("\r\n"), 3);
    QString loaded;
    ASSERT_TRUE(LoadEcuFile(path, &loaded, &error));
    EXPECT_EQ(loaded, text);

    // A file saved as UTF-8 by an editor reads as UTF-8; plain ASCII either way.
    EXPECT_EQ(DecodeFileText(QByteArray("J\xc3\xbcrgen")), QStringLiteral("J\u00fcrgen"));
    EXPECT_EQ(DecodeFileText(QByteArray("J\xfcrgen")), QStringLiteral("J\u00fcrgen"));
    int unmappable = 0;
    // A character with no Windows-1252 code becomes '?', and each such character is counted.
    EXPECT_EQ(EncodeWindows1252(QStringLiteral("a\u4e2db"), &unmappable), QByteArray("a?b"));
    EXPECT_EQ(unmappable, 1);

    // An unwritable place reports why and leaves nothing behind.
    EXPECT_FALSE(SaveEcuFile(dir.filePath(QStringLiteral("missing/b.ecu")), text, &error));
    // Saving into a folder that does not exist fails and fills the error text.
    EXPECT_FALSE(error.isEmpty());
}

TEST(EcuFile, ProposedNamesAndBackupPaths)
{
    // The proposed name is pilot, type and serial joined with underscores. An empty type is
    // dropped, but an empty pilot leaves the leading underscore.
    EXPECT_EQ(ProposedEcuFileName(QString(), QStringLiteral("TM12"), QStringLiteral("2417")), QStringLiteral("_TM12_2417"));
    EXPECT_EQ(ProposedEcuFileName(QStringLiteral("Ann"), QString(), QStringLiteral("7")), QStringLiteral("Ann_7"));
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 4));
    // The backup name is the serial followed by the time in yyyyMMdd-HHmmss, in a backups folder
    // under the given folder.
    EXPECT_EQ(BackupFilePath(QStringLiteral("/d"), QStringLiteral("2417"), when), QStringLiteral("/d/backups/2417_20260307-090504.ecu"));
    // A serial with path characters gets an "ECU" prefix, and its slash and blank become
    // underscores, so the file stays inside the backups folder.
    EXPECT_EQ(BackupFilePath(QStringLiteral("/d"), QStringLiteral("../x y"), when), QStringLiteral("/d/backups/ECU.._x_y_20260307-090504.ecu"));
}
