// Readout and restore on a line that stopped answering end after a few exchanges, say why, and
// leave the line usable for what comes next; without that they would try every parameter.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "config/ConfigListing.h"
#include "config/ConfigRestore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "support/ScriptedPort.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

class DeadLine : public ::testing::Test {
protected:
    DeadLine()
    {
        InstallMenuNames(menus);
        port.silent = true;
    }

    test::ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    MenuTable menus;
    Modes modes;
    EcuIdentity identity;
};

TEST_F(DeadLine, AReadoutGivesUpAndSaysWhy)
{
    const ListingRead read = ReadEcuListing(channel, menus, modes, identity, {true, true}, {});
    EXPECT_FALSE(read.stopReason.isEmpty());
    EXPECT_LE(port.received.size(), 12) << "three exchanges and their retries, not every menu and parameter";
    EXPECT_FALSE(channel.ExchangesStopped()) << "the line is open again for the next operation";
}

TEST_F(DeadLine, ARestoreGivesUpStoresNothingAndSaysWhy)
{
    // Forty known parameters, each with a new value to write.
    menus.AnzMenus = 4;
    menus[3].AnzMenPar = 40;
    QStringList listing;
    for (int p = 0; p < 40; ++p) {
        menus.Par(3, p).NAM = QStringLiteral("Setting %1").arg(p, 2, 10, QLatin1Char('0'));
        menus.Par(3, p).VAL = 1;
        menus.Par(3, p).MAX = 100;
        listing << QStringLiteral("'Setting %1': %2").arg(p, 2, 10, QLatin1Char('0')).arg(p + 2);
    }
    RestoreJob job;
    job.mode = ConfigRestore::Mode::Write;
    job.noEnvRead = true;
    const RestoreOutcome outcome = RunRestoreJob(channel, menus, modes, identity, listing.join(u'\n'), job);
    EXPECT_FALSE(outcome.stopReason.isEmpty());
    EXPECT_FALSE(outcome.stored);
    EXPECT_FALSE(port.received.contains(QStringLiteral("1,WEE,103"))) << "nothing stored after giving up";
    EXPECT_LE(port.received.size(), 12) << port.received.join(u' ').toStdString();
}

} // namespace
} // namespace corvane
