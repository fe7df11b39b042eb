// Every working window leaves the same way when it is closed in the middle of one of its reads
// from an ECU that has gone silent: it leaves the screen at once, the read ends without being
// tried again, nothing further is read, and the line comes back with the window.
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "config/ui/SaveECU2Disk.h"
#include "config/ui/Statistic.h"
#include "flightlog/ui/FlightData.h"
#include "menus/ui/MenuEdit.h"
#include "session/WorkingWindowHost.h"

#include <QPointer>
#include <QTest>

namespace corvane::test {

TEST_F(ShellFixture, EveryWorkingWindowLeavesAtOnceInTheMiddleOfARead)
{
    struct Case {
        const char* button;
        std::function<void(QWidget*)> read; // blocks until the read has ended
    };
    const Case cases[] = {
        {"Command1", [](QWidget* w) { static_cast<FlightData*>(w)->ReadLogFromECU(); }},
        {"Command2", [](QWidget* w) { static_cast<MenuEdit*>(w)->ChooseParameter(1); }},
        {"Command3", [](QWidget* w) { static_cast<Statistic*>(w)->UpdateInfoBox(); }},
        {"Command4", [](QWidget* w) { static_cast<SaveECU2Disk*>(w)->ReadECU2File(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ui_.reset();
        runtime_.reset();
        ecu_.SetSilent(false);
        Preset("Modes", "MasterMode", " 1");
        Start();
        // The flight log asks about a log that is not saved; a program ending on a signal
        // closes it without asking.
        if (QByteArray(c.button) == "Command1")
            Host().SetEnding(true);
        QPointer<QWidget> window = Main().OpenWorkingWindow(QString::fromLatin1(c.button));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Channel().Busy(); }));
        ecu_.SetSilent(true);

        int closedAt = -1;
        int releasedAt = -1;
        bool hiddenAtOnce = false;
        QObject::connect(&Host(), &WorkingWindowHost::ButtonsEnabledChanged, window, [&](bool enabled) {
            if (enabled)
                releasedAt = int(ecu_.ReceivedLines().size());
        });
        WhenTrue(window, [&] { return Channel().Busy(); }, [&] {
            closedAt = int(ecu_.ReceivedLines().size());
            window->close();
            hiddenAtOnce = window->isHidden();
        });
        c.read(window);
        ASSERT_GE(closedAt, 0) << "the window read nothing";
        EXPECT_TRUE(hiddenAtOnce) << "the window leaves the screen the moment it is closed";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver(); })) << "the line comes back";
        ASSERT_GE(releasedAt, closedAt);
        EXPECT_EQ(ecu_.ReceivedLines().mid(closedAt, releasedAt - closedAt), QStringList())
            << "nothing is read or tried again after the close";
        EXPECT_FALSE(Channel().ExchangesStopped()) << "the connection check may read again";
        Host().CancelEnding();
    }
}

} // namespace corvane::test
