// The live window opened with "Show Real Values": on closing it broadcasts the end of PC control
// and goes, and the next opening starts a fresh window with PC control off.
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"
#include "shell/ShellRuntime.h"

#include <QPointer>
#include <QTest>

namespace corvane::test {
namespace {

TEST_F(ShellFixture, LiveWindowBroadcastsOnCloseAndReopensFresh)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    QPointer<IstWerte> first;
    bool pcControlWhileOpen = false;
    // Once the window polls, PC control goes on; once the ECU has it, the window is closed.
    auto polling = [&] {
        auto* live = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        return live && live->Cycle().FastTicks() >= 1;
    };
    WhenTrue(&Main(), polling, [&] {
        first = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        if (!first)
            return;
        first->Cycle().SetRemoteControl(true);
        WhenTrue(&Main(), [&] { return ecu_.PcControl(); }, [&] {
            pcControlWhileOpen = ecu_.PcControl();
            if (first)
                first->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton); // returns when the loop ends
    EXPECT_TRUE(pcControlWhileOpen);
    // The leave lines go out on the line behind the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 5000)) << "the unload broadcast ended PC control";
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 1000)) << "the window is gone once it closed";
    // The device records what reached it on its own thread.
    (void)QTest::qWaitFor([&] { return ecu_.ReceivedLines().endsWith("0,TCO,2"); }, 3000);
    const QStringList lines = ecu_.ReceivedLines();
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"1,SER,18,0,6083", "0,WSM,0", "0,TCO,2"}));

    bool remoteAtStart = true;
    bool reopened = false;
    WhenTrue(&Main(), polling, [&] {
        auto* again = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        if (!again)
            return;
        reopened = true;
        remoteAtStart = again->Cycle().Display().remoteOn;
        again->close();
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    EXPECT_TRUE(reopened);
    EXPECT_FALSE(remoteAtStart);
}

} // namespace
} // namespace corvane::test
