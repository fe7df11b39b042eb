// The menu model against the virtual ECU through a real serial port on its pseudo-terminal.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuCache.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "sim/VirtualEcu.h"
#include "support/SameTable.h"
#include "support/EcuFixture.h"
#include "support/Printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Each test talks to a virtual ECU of its own through the program's objects.
class EcuMenus : public test::EcuFixture {};

} // namespace

// Reads every menu, checks that there is one parameter read per parameter, then checks that the
// table survives a trip through the cache file.
TEST_F(EcuMenus, FullReadCachesAndReadsBackEqual)
{
    ReadAll();
    int parameters = 0;
    int choices = 0;
    for (int m = 0; m <= menus.LastMenu(); ++m) {
        parameters += menus[m].AnzMenPar;
        for (int p = 0; p < menus[m].AnzMenPar; ++p)
            choices += menus.Par(m, p).ITSEL ? 1 : 0;
    }
    ASSERT_GT(parameters, 0);
    ASSERT_GT(choices, 0);
    // Exactly one RPL per parameter: no parameter is read twice and none is skipped.
    EXPECT_EQ(Count("1,RPL,"), parameters);

    // The table is cached under the serial number "77".
    SaveMenuCache(settings, menus, QStringLiteral("77"));
    // A fresh store on the same file, so the comparison goes through what was written to disk
    // rather than through state in memory.
    SettingsStore reopened(settings.FilePath());
    MenuTable read;
    LoadMenuCache(reopened, read);
    test::ExpectSameTable(read, menus);
    int falseFlags = 0;
    for (int m = 0; m <= menus.LastMenu(); ++m)
        for (int p = 0; p < menus[m].AnzMenPar; ++p)
            falseFlags += menus.Par(m, p).CHEN ? 0 : 1;
    EXPECT_GT(falseFlags, 0); // the round trip covered read-only parameters
}

TEST_F(EcuMenus, ChoiceParameterReadsEveryItem)
{
    ReadAll();
    ParameterRef choice;
    // The search stops at the first choice parameter whose items run 0..3.
    for (int m = 0; m <= menus.LastMenu() && !choice.found; ++m)
        for (int p = 0; p < menus[m].AnzMenPar && !choice.found; ++p)
            if (menus.Par(m, p).ITSEL && menus.Par(m, p).MAX == 3)
                choice = {m, p, true};
    ASSERT_TRUE(choice.found) << "the virtual ECU has no choice parameter with MAX 3";
    // The names are blanked so that the re-read has to fill every slot again.
    for (QString& name : menus.Par(choice.menu, choice.parameter).ITNAM)
        name.clear();
    // Clearing the log makes Count see only the single parameter read that follows.
    ecu.ClearReceived();
    ASSERT_TRUE(ReadParameter(channel, menus, choice.menu, choice.parameter));
    // One RPS per item, 0 through MAX.
    EXPECT_EQ(Count("1,RPS,"), 4);
    for (int i = 0; i <= 3; ++i)
        EXPECT_FALSE(menus.Par(choice.menu, choice.parameter).ITNAM[i].isEmpty()) << i;
}

TEST_F(EcuMenus, ExtendedCountWithTheAccessCode)
{
    // What the ECU reports for each menu: field 3 the normal count, field 5 the extended one.
    int extendedMenu = -1;
    int normal = 0;
    int extended = 0;
    for (int m = 0; m <= menus.LastMenu() && extendedMenu < 0; ++m) {
        // The ECU is asked directly, bypassing the menu reader, to learn both counts.
        const Reply reply = channel.SendCommand(QStringLiteral("1,RMI,") + NumText(m));
        ASSERT_TRUE(reply.Carries(5)) << m;
        // The first menu whose extended count differs from its normal count is the one used.
        if (reply.RecValue(5) != reply.RecValue(3)) {
            extendedMenu = m;
            normal = int(*reply.RecValue(3));
            extended = int(*reply.RecValue(5));
        }
    }
    ASSERT_GE(extendedMenu, 0) << "the virtual ECU reports no menu with an extended parameter set";
    ReadMenuInfo(channel, menus, modes, extendedMenu);
    EXPECT_EQ(menus[extendedMenu].AnzMenPar, normal);
    modes.AccessCode = 5274;
    ecu.ClearReceived();
    ReadMenuInfo(channel, menus, modes, extendedMenu);
    EXPECT_EQ(menus[extendedMenu].AnzMenPar, extended);
    // Only the extended count is read in full, with one RPL per parameter.
    EXPECT_EQ(Count("1,RPL,"), extended);
}
