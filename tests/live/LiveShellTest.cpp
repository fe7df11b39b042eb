// The live window opened with "Show Real Values": on closing it broadcasts the end of PC control
// and goes, and the next opening starts a fresh window with PC control off.
#include "shell/ShellFixture.h"

#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"
#include "shell/ShellRuntime.h"

#include <QPointer>
#include <QTest>

namespace corvane {
namespace {

TEST_F(ShellFixture, LiveWindowBroadcastsOnCloseAndReopensFresh)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    QPointer<IstWerte> first;
    bool pcControlWhileOpen = false;
    QTimer::singleShot(800, &Main(), [&] {
        first = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        ASSERT_NE(first, nullptr);
        first->Cycle().SetRemoteControl(true);
    });
    QTimer::singleShot(1800, &Main(), [&] {
        pcControlWhileOpen = ecu_.PcControl();
        first->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton); // returns when the loop ends
    EXPECT_TRUE(pcControlWhileOpen);
    // The leave lines go out on the line behind the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 5000)) << "the unload broadcast ended PC control";
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 1000)) << "the window is gone once it closed";
    const QStringList lines = ecu_.ReceivedLines();
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"1,SER,18,0,6083", "0,WSM,0", "0,TCO,2"}));

    bool remoteAtStart = true;
    QTimer::singleShot(1500, &Main(), [&] {
        auto* again = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        ASSERT_NE(again, nullptr);
        remoteAtStart = again->Cycle().Display().remoteOn;
        again->close();
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    EXPECT_FALSE(remoteAtStart);
}

} // namespace
} // namespace corvane
