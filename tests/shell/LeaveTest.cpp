// Every working window leaves the same way when it is closed in the middle of one of its reads
// from an ECU that has gone silent: it leaves the screen at once, the read ends without being
// tried again, nothing further is read, and the line comes back with the window.
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "config/ui/SaveECU2Disk.h"
#include "link/CommandChannel.h"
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
        {"Command5", {}}, // the test stand reads by itself, every tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ui_.reset();
        runtime_.reset();
        ecu_.SetSilent(false);
        Preset("Modes", "MasterMode", " 3");
        for (const char* key : {"ForceComPort", "PressureComPort", "TorqueComPort"})
            Preset("RS232", key, " 9");
        Preset("RS232", "Device9", "/nonexistent/meter");
        Start();
        // The flight log asks about a log that is not saved; a program ending on a signal
        // closes it without asking.
        if (QByteArray(c.button) == "Command1")
            Host().SetEnding(true);
        const QString button = QString::fromLatin1(c.button);
        Main().OpenWorkingWindow(button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Main().WorkingWindow(button) && Main().WorkingWindow(button)->isVisible(); }));
        QPointer<QWidget> window = Main().WorkingWindow(button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Channel().Busy(); }));
        ecu_.SetSilent(true);

        bool closed = false;
        bool readOver = false;
        bool released = false;
        bool workOverAtRelease = false; // the window's own work was over when the line came back
        QStringList afterClose; // what was written between the close and the line's return
        bool hiddenAtOnce = false;
        const QMetaObject::Connection watch =
            QObject::connect(&Host(), &WorkingWindowHost::ButtonsEnabledChanged, [&](bool enabled) {
                if (enabled && closed && !released) {
                    released = true;
                    workOverAtRelease = readOver && !Channel().Busy();
                }
            });
        // Lines the program writes after the close, until the line is back.
        const QMetaObject::Connection sent = QObject::connect(&Channel(), &CommandChannel::LastSentLine, [&](const QString& line) {
            if (closed && !released)
                afterClose << line;
        });
        WhenTrue(window, [&] { return Channel().Busy(); }, [&] {
            closed = true;
            window->close();
            hiddenAtOnce = window->isHidden();
        });
        if (c.read)
            c.read(window);
        else
            (void)QTest::qWaitFor([&] { return closed; });
        readOver = true;
        ASSERT_TRUE(closed) << "the window read nothing";
        EXPECT_TRUE(hiddenAtOnce) << "the window leaves the screen the moment it is closed";
        ASSERT_TRUE(QTest::qWaitFor([&] { return released; })) << "the line comes back";
        QObject::disconnect(watch);
        QObject::disconnect(sent);
        EXPECT_TRUE(workOverAtRelease) << "the line came back while the window was still reading";
        EXPECT_EQ(afterClose, QStringList()) << "nothing is read or tried again after the close";
        EXPECT_FALSE(Channel().ExchangesStopped()) << "the connection check may read again";
        Host().CancelEnding();
    }
}

} // namespace corvane::test
