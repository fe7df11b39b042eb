// The live window opened from the main window: it takes the ECU line over, polls, and on closing
// broadcasts the end of PC control and gives the line back.
#include "shell/ShellFixture.h"

#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"
#include "shell/AppContext.h"
#include "shell/ShellRuntime.h"

#include <QPointer>
#include <QTest>

namespace corvane {
namespace {

TEST_F(ShellFixture, LiveWindowTakesTheLineAndGivesItBack)
{
    Build();
    RegisterLiveWindow(Main(), runtime_->Context());
    Start();
    QPointer<QWidget> opened = Main().OpenWorkingWindow(QStringLiteral("Test"));
    ASSERT_NE(opened, nullptr);
    auto* live = qobject_cast<IstWerte*>(opened.data());
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(Host().ButtonsEnabled());

    // Closed with "Close" once the loop has polled a few times.
    QObject::connect(&live->Cycle(), &LiveCycle::DisplayChanged, live, [live] {
        if (live->Cycle().FastTicks() == 3)
            live->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    QSignalSpy unloaded(live, &IstWerte::Unloaded);
    ASSERT_TRUE(unloaded.wait(10000));
    QTest::qWait(50);
    EXPECT_TRUE(opened.isNull()) << "the window is gone after it closed";
    EXPECT_TRUE(Host().ButtonsEnabled());
    EXPECT_TRUE(runtime_->Timer1().isActive());
    const QStringList lines = ecu_.ReceivedLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("1,RAC,1")));
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"1,SER,18,0,6083", "0,WSM,0", "0,TCO,2"}));

    // A second opening makes a fresh window that starts with PC control off.
    auto* again = qobject_cast<IstWerte*>(Main().OpenWorkingWindow(QStringLiteral("Test")));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, live);
    bool remoteAtStart = true;
    QObject::connect(&again->Cycle(), &LiveCycle::DisplayChanged, again, [again, &remoteAtStart] {
        if (again->Cycle().FastTicks() == 1) {
            remoteAtStart = again->Cycle().Display().remoteOn;
            again->Cycle().RequestClose();
        }
    });
    QSignalSpy closedAgain(again, &IstWerte::Unloaded);
    ASSERT_TRUE(closedAgain.wait(10000));
    EXPECT_FALSE(remoteAtStart);
}

} // namespace
} // namespace corvane
