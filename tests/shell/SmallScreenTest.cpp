// On a small screen every window of the program opens inside it: the main window at the top
// left, each working window and each secondary window, the address selector beside its owner as
// far as the screen allows.
#include "support/Answer.h"
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace corvane::test {

namespace {

std::string Shown(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST_F(ShellFixture, EveryWindowOpensInsideASmallScreen)
{
    const QRect screen(20, 30, 640, 460);
    Preset("Settings", "SerNo", ecu_.Serial());
    Preset("Modes", "MasterMode", " 3");
    Build();
    WindowPlacement placement(&runtime_->Settings());
    placement.SetAvailableArea(screen);
    placement.InstallOnApplication();
    Start();
    EXPECT_EQ(Main().frameGeometry().topLeft(), screen.topLeft()); // the main window's top left corner
    EXPECT_TRUE(screen.contains(Main().frameGeometry())) << Shown(Main().frameGeometry());

    // A window that asks something as it closes (a log not saved) is told to drop it.
    for (const QString& button : StartupWindow::ButtonNames()) {
        SCOPED_TRACE(button.toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver() && !Host().Checking(); }, 10000));
        ecu_.ClearReceived();
        QRect seen;
        if (button == "Test") {
            // The live window runs its poll loop until it closes: looked at from inside, once
            // the loop polls (the window has placed itself by then).
            WhenTrue(&Main(), [&] {
                QWidget* window = Main().WorkingWindow(button);
                return window && window->isVisible() && ecu_.ReceivedLines().join(' ').contains("RAC");
            }, [&] {
                if (QWidget* window = Main().WorkingWindow(button)) {
                    seen = window->frameGeometry();
                    window->close();
                }
            });
        }
        QWidget* window = Main().OpenWorkingWindow(button);
        if (window) {
            seen = window->frameGeometry();
            CloseAnswering(window);
        }
        ASSERT_TRUE(seen.isValid());
        EXPECT_TRUE(screen.contains(seen)) << Shown(seen);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver(); }, 10000));

    struct Secondary {
        const char* name;
        std::function<QWidget*()> show;
    } secondaries[] = {
        {"port setup", [&] { return Main().ShowPortSetup(); }},
        {"About", [&] { return Main().ShowAbout(); }},
        {"protocol", [&] { return Main().ShowProtocol(); }},
        {"RS232 Info", [&] { return Main().ShowRS232Info(); }},
        {"pilot name", [&] { return Main().ShowPilotForm(); }},
        {"address selector", [&] { return Main().ShowAddressSelector(); }},
    };
    for (const Secondary& s : secondaries) {
        SCOPED_TRACE(s.name);
        QWidget* window = s.show();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(screen.contains(window->frameGeometry())) << Shown(window->frameGeometry());
        window->close();
    }
}

} // namespace corvane::test
