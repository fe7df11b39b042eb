// The live loop when the program quits under it: every event loop is told to quit and new ones
// return at once, so the loop must leave instead of turning without waiting. This runs in a
// binary of its own because a quit cannot be taken back for the tests that would follow.
#include "support/FakeEcuAccess.h"

#include "common/Notifier.h"
#include "live/LiveCycle.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(LiveQuitTest, LoopLeavesAndBroadcastsWhenTheProgramQuits)
{
    test::ScriptedPort port;
    port.AnswerLikeALiveEcu();
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    test::FakeEcuAccess access{channel, port};
    access.identity.AcsFlag = true;
    GpsAltitudeStats stats;
    LiveCycle cycle(channel, access, stats);
    cycle.Load();
    QSignalSpy unloaded(&cycle, &LiveCycle::Unloaded);
    // The program quits once the loop polls.
    QObject::connect(&cycle, &LiveCycle::DisplayChanged, &cycle, [&cycle] {
        if (cycle.FastTicks() >= 1)
            QCoreApplication::exit(0);
    });
    cycle.Run();
    EXPECT_FALSE(cycle.Running());
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_GE(cycle.FastTicks(), 1);
    const QStringList lines = port.Received();
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"0,WSM,0", "0,TCO,2"}));
    EXPECT_FALSE(lines.contains(QStringLiteral("1,SER,18,0,6083"))) << "no exchange is started while quitting";
}

} // namespace
} // namespace corvane
