// Every window opens on the screen with its title bar: on a 1366x768 screen, and on a 1920x1080
// screen at 150 % (ctest runs this once more with QT_SCALE_FACTOR=1.5). The test stand's engine
// buttons, Print and Exit are on the screen without scrolling.
#include "support/Answer.h"
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

namespace corvane::test {

namespace {

std::string Shown(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The screen the test pretends to have, in the program's (device-independent) pixels.
QRect ScreenArea()
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (qFuzzyCompare(ratio, 1.5))
        return QRect(0, 0, 1280, 720); // 1920x1080 at 150 %
    return QRect(0, 0, 1366, 768);
}

} // namespace

using WindowGeometry = ShellFixture;

TEST_F(WindowGeometry, EveryWindowOpensWithItsTitleBarOnTheScreen)
{
    const QRect screen = ScreenArea();
    SCOPED_TRACE(Shown(screen));
    Preset("Settings", "SerNo", ecu_.Serial());
    Preset("Modes", "MasterMode", " 3");
    Build();
    WindowPlacement placement(&runtime_->Settings());
    placement.SetAvailableArea(screen);
    // Offscreen windows have no frame: the program's own estimate of one stands in for it.
    const QMargins frame = WindowPlacement::EstimatedFrame(&Main());
    ASSERT_GT(frame.top(), 10);
    placement.SetFrameAllowance(frame);
    placement.InstallOnApplication();
    Start();
    auto onScreen = [&](const QWidget* window) {
        const QRect framed = window->geometry().marginsAdded(frame);
        EXPECT_TRUE(screen.contains(framed)) << window->objectName().toStdString() << " at " << Shown(framed);
    };
    onScreen(&Main());

    // The named buttons lie inside the window, none of them clipped by a scrolled pane.
    auto buttonsVisible = [&](QWidget* window, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto* button = window->findChild<QPushButton*>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_TRUE(button->isVisible()) << name;
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << name << " is cut off";
            const QRect global(button->mapTo(window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(window->rect().contains(global)) << name << " at " << Shown(global);
        }
    };

    for (const QString& button : StartupWindow::ButtonNames()) {
        SCOPED_TRACE(button.toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver() && !Host().Checking(); }, 10000));
        ecu_.ClearReceived();
        if (button == "Test") {
            // The live window runs its poll loop until it closes: looked at from inside.
            bool seen = false;
            WhenTrue(&Main(), [&] {
                QWidget* window = Main().WorkingWindow(button);
                return window && window->isVisible() && ecu_.ReceivedLines().join(' ').contains("RAC");
            }, [&] {
                if (QWidget* window = Main().WorkingWindow(button)) {
                    seen = true;
                    onScreen(window);
                    window->close();
                }
            });
            Main().OpenWorkingWindow(button);
            EXPECT_TRUE(seen);
            continue;
        }
        QWidget* window = Main().OpenWorkingWindow(button);
        ASSERT_NE(window, nullptr);
        onScreen(window);
        if (button == "Command5") { // TestRun
            buttonsVisible(window, {"Command15", "Command13", "Command20", "Command1"});
            const QString shots = qEnvironmentVariable("CORVANE_SCREENSHOTS");
            if (!shots.isEmpty() && screen.width() == 1366) {
                // Texts set since the window opened are laid out before the picture is taken.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                window->grab().save(shots + QStringLiteral("/teststand-window.png"));
            }
        }
        CloseAnswering(window);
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
        {"modem", [&] {
             Main().findChild<QAction*>("SetWirelessAdress")->trigger();
             return Main().findChild<QWidget*>("SetWireless");
         }},
    };
    for (const Secondary& s : secondaries) {
        SCOPED_TRACE(s.name);
        QWidget* window = s.show();
        ASSERT_NE(window, nullptr);
        onScreen(window);
        window->close();
    }
}

} // namespace corvane::test
