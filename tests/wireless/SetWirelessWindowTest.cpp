// The wireless modem window in the program, on the virtual ECU with its modem: opened from the
// main window's menu it reads once, with the connection check paused meanwhile; re-activating
// the window reads nothing more (no endless loop of failed reads and message boxes).
#include "support/ShellFixture.h"
#include "link/PortSetup.h"
#include "wireless/WirelessAddressing.h"
#include "wireless/ui/SetWireless.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace corvane {
using test::ShellFixture;

namespace {

class SetWirelessWindow : public ShellFixture {
protected:
    QWidget* OpenFromMenu()
    {
        Start();
        auto* action = Main().findChild<QAction*>(QStringLiteral("SetWirelessAdress"));
        EXPECT_NE(action, nullptr);
        action->trigger();
        return Main().findChild<SetWireless*>(QStringLiteral("SetWireless"));
    }
    int ModemReads() const { return int(ecu_.ReceivedLines().filter(QStringLiteral("ATCN")).size()); }
    // Twice the time a read without a modem takes: the guard time before and after "+++", then
    // the wait for its answer.
    int TwoReadsMs()
    {
        const Timings& t = Channel().Timing();
        return 2 * (2 * t.modemGuardMs + t.modemAnswerMs);
    }
};

} // namespace

TEST_F(SetWirelessWindow, OpensFromTheMenuAndReadsTheModemOnce)
{
    ecu_.SetModemGuardMs(80); // below the short profile's guard time
    ecu_.SetModemAddresses(3, 1200);
    QWidget* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Set Wireless adress"));
    auto* network = window->findChild<QLineEdit*>(QStringLiteral("WirelessAdrText"));
    auto* module = window->findChild<QLineEdit*>(QStringLiteral("ModuleAdressText"));
    auto* set = window->findChild<QPushButton*>(QStringLiteral("Command2"));

    // What the window and the main window show while the read is on the line.
    auto* modem = window->findChild<WirelessAddressing*>();
    ASSERT_NE(modem, nullptr);
    QStringList during;
    QObject::connect(modem, &WirelessAddressing::Changed, [&] {
        if (modem->WaitText == QLatin1String("Setting adress 2/4"))
            during << QStringLiteral("check %1, set %2")
                          .arg(Host().ConnectionCheckRunning() ? "on" : "off", set->isEnabled() ? "on" : "off");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return network->text() == QLatin1String("3"); }, 6000));
    EXPECT_EQ(during, QStringList{"check off, set off"});
    EXPECT_TRUE(set->isEnabled());
    EXPECT_EQ(network->text(), QStringLiteral("3"));
    EXPECT_EQ(module->text(), QStringLiteral("1200"));
    EXPECT_TRUE(Host().ConnectionCheckRunning()) << "the check resumes";
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join(u'\n').toStdString();

    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        window->adjustSize();
        QTest::qWait(50);
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QStringLiteral("wireless-window.png"))));
    }
}

TEST_F(SetWirelessWindow, WithoutModemOneReadOneMessage)
{
    ecu_.SetModemAttached(false);
    QWidget* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    auto* set = window->findChild<QPushButton*>(QStringLiteral("Command2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier_.messages.contains(QStringLiteral("Skyrelay not found !")); }, 8000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return set->isEnabled(); }, 2000));

    // The message box took the focus and gave it back: the window is active again.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    Main().findChild<QAction*>(QStringLiteral("SetWirelessAdress"))->trigger(); // already open: raised
    QTest::qWait(TwoReadsMs()); // no second read
    EXPECT_EQ(ModemReads(), 1);
    EXPECT_EQ(notifier_.messages.count(QStringLiteral("Skyrelay not found !")), 1);

    // "Read" reads again, on request.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
    EXPECT_EQ(ModemReads(), 2);
    EXPECT_EQ(notifier_.messages.count(QStringLiteral("Skyrelay not found !")), 2);
}

TEST_F(SetWirelessWindow, ConnectionCheckRunsAfterEveryReadWriteAndRefusal)
{
    ecu_.SetModemGuardMs(80);
    ecu_.SetModemAddresses(3, 1200);
    Start();
    Host().StopConnectionCheck(); // as the About window leaves it
    Main().findChild<QAction*>(QStringLiteral("SetWirelessAdress"))->trigger();
    auto* window = Main().findChild<SetWireless*>(QStringLiteral("SetWireless"));
    ASSERT_NE(window, nullptr);
    auto* network = window->findChild<QLineEdit*>(QStringLiteral("WirelessAdrText"));
    auto* set = window->findChild<QPushButton*>(QStringLiteral("Command2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return network->text() == QLatin1String("3") && set->isEnabled(); }, 6000));
    EXPECT_TRUE(Host().ConnectionCheckRunning()) << "after the read";

    // A network address of two digits is refused whole, not cut to its first digit.
    network->selectAll();
    QTest::keyClicks(network, QStringLiteral("12"));
    EXPECT_EQ(network->text(), QStringLiteral("12"));
    Host().StopConnectionCheck();
    QTest::mouseClick(set, Qt::LeftButton);
    EXPECT_EQ(notifier_.messages, QStringList{"Value for network adress not valid !"});
    EXPECT_EQ(network->text(), QStringLiteral("0"));
    EXPECT_TRUE(ecu_.ReceivedLines().filter(QStringLiteral("ATHP ")).isEmpty());
    EXPECT_TRUE(Host().ConnectionCheckRunning()) << "after the refusal";

    // While the port setup window is open the check stays off, also after a write.
    network->selectAll();
    QTest::keyClicks(network, QStringLiteral("4"));
    ui_->PortSetupLogic().Open();
    QTest::mouseClick(set, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier_.messages.contains(QStringLiteral("Adress is set !")); }, 8000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return set->isEnabled(); }, 2000));
    EXPECT_FALSE(Host().ConnectionCheckRunning());
    ui_->PortSetupLogic().Dismiss();
    EXPECT_TRUE(Host().ConnectionCheckRunning());
}

} // namespace corvane
