// Menu reads, writes, lookup and cache against a scripted ECU.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "support/ScriptedPort.h"
#include "link/CommandChannel.h"
#include "menus/MenuCache.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "support/SameTable.h"
#include "support/Printers.h"

#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Each test gets a scripted port that answers by exact command text, a channel on short timings,
// an empty table and default modes.
class MenuFixture : public ::testing::Test {
protected:
    test::ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    MenuTable table;
    Modes modes;
};

} // namespace

TEST_F(MenuFixture, ReadAllMenusReadsParametersAndChoiceItems)
{
    // With AnzMenus set to 1, menus 0 and 1 are both read.
    table.AnzMenus = 1;
    // Field 3 gives the count of 2; field 5 gives 3, but without the access code it is not used.
    port.replies["1,RMI, 0"] = "1,HS,OK,2,0,3";
    // From field 3 on, the fields are value, minimum, maximum, name, changeable flag and choice
    // flag; "1 00" becomes a maximum of 100.
    port.replies["1,RPL, 0, 0"] = "1,HS,OK,12.5,0,1 00,Start Temp,1,0";
    // A choice flag of 1 with a maximum of 3 makes the reader fetch items 0..3.
    port.replies["1,RPL, 0, 1"] = "1,HS,OK,2,0,3,Mode,0,1";
    for (int i = 0; i <= 3; ++i)
        port.replies[QStringLiteral("1,RPS, 0, 1, %1").arg(i)] = QStringLiteral("1,HS,OK,Item%1").arg(i);
    // This later entry replaces the reply for item 2 that the loop scripted.
    port.replies["1,RPS, 0, 1, 2"] = "1,HS,NA"; // a failed item keeps its slot
    table.Par(0, 1).ITNAM[2] = "kept";
    // Menu 1's info fails: it keeps its count and parameters.
    port.replies["1,RMI, 1"] = "1,HS,UC";
    table[1].AnzMenPar = 1;
    table.Par(1, 0).NAM = "Uacc1";

    QList<double> progress;
    // Only the progress callback is given; it receives percentages.
    ReadAllMenus(channel, table, modes, {nullptr, [&](double p) { progress << p; }, nullptr});

    EXPECT_EQ(table[0].AnzMenPar, 2);
    const MenuParameter& temp = table.Par(0, 0);
    EXPECT_EQ(temp.NAM, "Start Temp");
    EXPECT_EQ(temp.VAL, 12.5);
    EXPECT_EQ(temp.ValueText, "12.5");
    EXPECT_EQ(temp.MAX, 100); // blanks inside a number are ignored
    EXPECT_TRUE(temp.CHEN);
    EXPECT_FALSE(temp.ITSEL);
    const MenuParameter& mode = table.Par(0, 1);
    EXPECT_FALSE(mode.CHEN);
    EXPECT_TRUE(mode.ITSEL);
    EXPECT_EQ(port.CountReceived("1,RPS,"), 4); // items 0..3
    EXPECT_EQ(mode.ITNAM[0], "Item0");
    EXPECT_EQ(mode.ITNAM[2], "kept");
    EXPECT_EQ(mode.ITNAM[3], "Item3");
    EXPECT_EQ(mode.NAM, ""); // with an item unknown the parameter is never found by name
    EXPECT_EQ(table[1].AnzMenPar, 1);
    EXPECT_EQ(table.Par(1, 0).NAM, "Uacc1");
    EXPECT_EQ(port.CountReceived("1,RPL, 1"), 0);
    // The exact list, repeats included, is checked, so a change in when progress is reported shows
    // up here.
    EXPECT_EQ(progress, QList<double>({0, 0, 50, 100, 100}));
}

TEST_F(MenuFixture, ParameterCountFieldDependsOnTheAccessCode)
{
    // Field 3 is 2 and field 5 is 3; field 4 is not a number and plays no part in the count.
    port.replies["1,RMI, 4"] = "1,HS,OK,2,x,3";
    // With no responder, the fallback answers every RPL that has no script.
    port.responder = nullptr;
    port.fallback = "1,HS,OK,0,0,0,P,1,0";
    ReadMenuInfo(channel, table, modes, 4);
    EXPECT_EQ(table[4].AnzMenPar, 2);
    // Code 5274 switches the count to field 5, which adds parameter index 2.
    modes.AccessCode = 5274;
    ReadMenuInfo(channel, table, modes, 4);
    EXPECT_EQ(table[4].AnzMenPar, 3);
    // The extra parameter is read exactly once, by the second call.
    EXPECT_EQ(port.CountReceived("1,RPL, 4, 2"), 1);
}

TEST_F(MenuFixture, CountsBeyondTheTableAreClamped)
{
    // A count of 150 is clamped to 101, so indices run 0..100.
    port.replies["1,RMI, 2"] = "1,HS,OK,150";
    port.fallback = "1,HS,OK,0,0,0,P,1,0";
    // A maximum of 200 on a choice parameter is clamped to items 0..80, which gives 81 item reads.
    port.replies["1,RPL, 2, 0"] = "1,HS,OK,0,0,200,Big,1,1";
    // A negative count clamps to 0.
    port.replies["1,RMI, 3"] = "1,HS,OK,-4";
    ReadMenuInfo(channel, table, modes, 2);
    EXPECT_EQ(table[2].AnzMenPar, 101);
    EXPECT_EQ(port.CountReceived("1,RPL, 2,"), 101);
    EXPECT_EQ(port.CountReceived("1,RPS, 2, 0,"), 81); // items 0..80
    ReadMenuInfo(channel, table, modes, 3);
    EXPECT_EQ(table[3].AnzMenPar, 0);
    // Menu 12 and parameter 101 lie outside the table, so the reads return false.
    EXPECT_FALSE(ReadMenuInfo(channel, table, modes, 12));
    EXPECT_FALSE(ReadParameter(channel, table, 0, 101));
}

TEST_F(MenuFixture, ValueReadAndWrite)
{
    // The reply value has a leading blank, and it still parses.
    port.replies["1,RPA, 1, 4"] = "1,HS,OK, 7.25";
    port.replies["1,WPA, 1, 4,12.5"] = "1,HS,OK";
    ASSERT_TRUE(ReadParameterValue(channel, table, 1, 4).Good());
    EXPECT_EQ(table.Par(1, 4).VAL, 7.25);
    // A refused read returns the Reply with its status field and leaves the stored value as it
    // was.
    port.replies["1,RPA, 1, 4"] = "1,HS,NA";
    const Reply refusedRead = ReadParameterValue(channel, table, 1, 4);
    EXPECT_TRUE(refusedRead.Refused());
    EXPECT_EQ(refusedRead.RecField(2), "NA");
    EXPECT_EQ(table.Par(1, 4).VAL, 7.25);

    // The value goes out in the "." form whatever the locale, never with a group separator.
    const QLocale saved;
    // German uses a comma as the decimal mark and a point for grouping, so it would show any
    // locale-dependent formatting.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        // Whole numbers go out without ".0", and 0.05 keeps its leading zero.
        const struct { double value; const char* sent; } cases[] = {
            {12.5, "1,WPA, 1, 4,12.5"},
            {0.05, "1,WPA, 1, 4,0.05"},
            {3, "1,WPA, 1, 4,3"},
            {-2.0, "1,WPA, 1, 4,-2"},
        };
        for (const auto& c : cases) {
            EXPECT_TRUE(WriteParameterValue(channel, table, 1, 4, c.value).has_value());
            EXPECT_EQ(port.received.last(), QLatin1String(c.sent));
        }
    }
    // The default locale is restored so that later tests format as before.
    QLocale::setDefault(saved);

    // The table takes a value only once the ECU has taken it.
    table.Par(1, 4).VAL = 7.25;
    table.Par(1, 4).ValueText = QStringLiteral("7.25");
    // A PR reply comes back as RecError 9, and the table is left unchanged.
    port.replies["1,WPA, 1, 4,13"] = "1,HS,PR";
    const std::optional<Reply> refused = WriteParameterValue(channel, table, 1, 4, 13);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->RecError, 9);
    // A silent port yields a Reply with ComFailed set, not an empty optional.
    port.silent = true;
    const std::optional<Reply> unanswered = WriteParameterValue(channel, table, 1, 4, 14);
    ASSERT_TRUE(unanswered.has_value());
    EXPECT_TRUE(unanswered->ComFailed);
    port.silent = false;
    EXPECT_EQ(table.Par(1, 4).VAL, 7.25);
    EXPECT_EQ(table.Par(1, 4).ValueText, "7.25");
    const std::optional<Reply> written = WriteParameterValue(channel, table, 1, 4, 12.5);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->line, "1,HS,OK");
    EXPECT_TRUE(written->Good());
    EXPECT_EQ(table.Par(1, 4).VAL, 12.5);
    EXPECT_EQ(table.Par(1, 4).ValueText, "12.5");

    // No number, or a parameter outside the table: nothing is sent.
    const qsizetype before = port.received.size();
    // NaN, infinity and an index equal to kParameters are refused before anything is sent, so the
    // empty optional means nothing went out.
    EXPECT_FALSE(WriteParameterValue(channel, table, 1, 4, std::nan("")).has_value());
    EXPECT_FALSE(WriteParameterValue(channel, table, 1, 4, HUGE_VAL).has_value());
    EXPECT_FALSE(WriteParameterValue(channel, table, 1, MenuTable::kParameters, 1).has_value());
    EXPECT_EQ(port.received.size(), before);
    EXPECT_EQ(table.Par(1, 4).VAL, 12.5);
}

TEST(MenuLookup, FindParameterByTwoFragments)
{
    MenuTable table;
    // InstallMenuNames sets AnzMenus to 8 and fills in names, including the one "rpm" finds at
    // menu 0, parameter 1.
    InstallMenuNames(table);
    table[3].AnzMenPar = 6;
    table.Par(3, 5).NAM = "Tank-Size";
    table[5].AnzMenPar = 1;
    table.Par(5, 0).NAM = "tank size 2";
    table[9].AnzMenPar = 1;
    table.Par(9, 0).NAM = "MaxRPM"; // beyond AnzMenus = 8
    table.Par(3, 7).NAM = "RPM-Max"; // beyond AnzMenPar

    // A miss returns menu 0, parameter 0, found false; "max rpm" misses because both candidates
    // lie outside the counted range, and "size 2" does not match "Tank-Size".
    const struct { const char* a; const char* b; int menu, parameter; bool found; } cases[] = {
        {"tank", "size", 3, 5, true}, {"SIZE", "TaNk", 3, 5, true}, {"size 2", "", 5, 0, true},
        {"rpm", "", 0, 1, true},      {"max", "rpm", 0, 0, false},   {"tank", "volume", 0, 0, false},
    };
    for (const auto& c : cases) {
        const ParameterRef ref = FindParameter(table, QLatin1String(c.a), QLatin1String(c.b));
        EXPECT_EQ(ref.menu, c.menu) << c.a << "/" << c.b;
        EXPECT_EQ(ref.parameter, c.parameter) << c.a << "/" << c.b;
        EXPECT_EQ(ref.found, c.found) << c.a << "/" << c.b;
    }
}

namespace {

// Menus 0..8 get 3+m parameters each, except menu 7, which gets none; only parameter 2 is a
// choice, with items 0..3.
void FillSample(MenuTable& table)
{
    InstallMenuNames(table);
    for (int m = 0; m <= 8; ++m) {
        table[m].AnzMenPar = m == 7 ? 0 : 3 + m;
        for (int p = 0; p < table[m].AnzMenPar; ++p) {
            MenuParameter& par = table.Par(m, p);
            // Names and item names carry commas and quotes so that the cache must store them
            // intact.
            par.NAM = QStringLiteral("Par %1,%2 \"x\"").arg(m).arg(p);
            par.VAL = p * 0.25 - 1;
            par.MIN = p % 2 ? 0.5 : -3;
            par.MAX = p == 2 ? 3 : 1200.75;
            par.CHEN = (p + m) % 2 == 0;
            par.ITSEL = p == 2;
            if (par.ITSEL)
                for (int i = 0; i <= 3; ++i)
                    par.ITNAM[i] = QStringLiteral(" item %1, with comma").arg(i);
        }
    }
}

} // namespace

TEST(MenuCache, WrittenAndReadBackEqual)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cache.ini");
    MenuTable written;
    FillSample(written);
    // Parameter 1 is not a choice, so its item name must not be cached.
    written.Par(4, 1).ITNAM[0] = "not a choice: not cached";
    {
        SettingsStore store(path);
        // The first store is scoped so that it is gone before the file is opened again.
        SaveMenuCache(store, written, "4242");
    }
    SettingsStore store(path);
    EXPECT_EQ(store.ReadText("Settings", "SerNo", ""), "4242");
    // The expected text fixes the file format: AnzMenus and a False flag have a leading blank,
    // AnzMenPar and True do not, and 0.5 becomes " .5".
    EXPECT_EQ(store.ReadText("Settings", "AnzMenus", ""), " 8");
    EXPECT_EQ(store.ReadText("MEN_3", "AnzMenPar", ""), "6");
    EXPECT_EQ(store.ReadText("MEN_3", "P_1_MIN", ""), " .5");
    EXPECT_EQ(store.ReadText("MEN_3", "P_0_CHEN", ""), " False");
    EXPECT_EQ(store.ReadText("MEN_3", "P_1_CHEN", ""), "True");
    EXPECT_EQ(store.ReadText("MEN_4", "P_2_3_ITNAM", ""), " item 3, with comma");
    EXPECT_FALSE(store.Contains("MEN_4", "P_1_0_ITNAM"));
    // Item 4 lies past MAX 3 and is not written.
    EXPECT_FALSE(store.Contains("MEN_4", "P_2_4_ITNAM"));

    MenuTable read;
    LoadMenuCache(store, read);
    EXPECT_EQ(read.AnzMenus, 8);
    test::ExpectSameTable(read, written);
}

TEST(MenuCache, MissingKeysGiveDefaultsAndCountsAreClamped)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("cache.ini"));
    // A count of 40 is clamped to 11 menus, and 500 is clamped to 101 parameters.
    store.WriteText("Settings", "AnzMenus", " 40");
    store.WriteText("MEN_2", "AnzMenPar", "500");
    store.WriteText("MEN_2", "P_0_ITSEL", "True");
    store.WriteText("MEN_2", "P_0_MAX", " 1000");
    store.WriteText("MEN_2", "P_0_VAL", "junk");
    MenuTable table;
    InstallMenuNames(table);
    LoadMenuCache(store, table);
    EXPECT_EQ(table.AnzMenus, 11);
    EXPECT_EQ(table[2].AnzMenPar, 101);
    // The cache holds no menu name, so the one InstallMenuNames set is kept.
    EXPECT_EQ(table[2].MenName, "MinMax");
    // Missing keys give "--" for a name, "---" for an item and false for the changeable flag.
    EXPECT_EQ(table.Par(2, 0).NAM, "--");
    // A cached value that is no number is no value: its text is kept, never read as 0.
    EXPECT_FALSE(table.Par(2, 0).VAL.has_value());
    EXPECT_EQ(table.Par(2, 0).ValueText, "junk");
    EXPECT_EQ(table.Par(2, 0).ITNAM[80], "---");
    EXPECT_FALSE(table.Par(2, 1).CHEN);
    // Menu 11 has no section, so it stays empty.
    EXPECT_EQ(table[11].AnzMenPar, 0);
}
