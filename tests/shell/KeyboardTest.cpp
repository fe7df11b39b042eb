// Keyboard use of the shell's dialog windows: Escape closes them as their title-bar button
// does, Return in the About window's fields is OK.
#include "support/ShellFixture.h"

#include "common/Modes.h"
#include "shell/ui/AboutWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace corvane::test {

TEST_F(ShellFixture, EscapeClosesEachDialogWindowWithItsCloseEffects)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    struct Case {
        const char* window;
        const char* keyTarget; // the child that has the key first and leaves Escape to the window
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"frmAbout", "Text1", [this] { return Main().ShowAbout(); }},
        {"PilotForm", "Text1", [this] { return Main().ShowPilotForm(); }},
        {"RS232Setup", "ComPort1", [this] { return Main().ShowPortSetup(); }},
        {"Protocoll", "ProtocollText", [this] { return Main().ShowProtocol(); }},
        {"RS232Info", "Sent", [this] { return Main().ShowRS232Info(); }},
    };
    for (const Case& c : cases) {
        QWidget* window = c.open();
        QTest::qWait(0);
        ASSERT_NE(window, nullptr) << c.window;
        ASSERT_EQ(window->objectName(), c.window);
        ASSERT_TRUE(window->isVisible()) << c.window;
        if (window->objectName() == "frmAbout")
            window->findChild<QCheckBox*>("ShowCom")->setChecked(true);
        QWidget* target = window->findChild<QWidget*>(c.keyTarget);
        ASSERT_NE(target, nullptr) << c.keyTarget;
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::qWait(0);
        EXPECT_FALSE(window->isVisible()) << c.window;
    }
    // Escape went the way of the title-bar button: the About window set the protocol display,
    // the port setup gave the connection check back.
    EXPECT_TRUE(Channel().ShowProtocol);
    EXPECT_TRUE(runtime_->Timer1().isActive());
}

TEST_F(ShellFixture, ReturnInTheAboutFieldsIsOk)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    auto* about = static_cast<AboutWindow*>(Main().ShowAbout());
    QTest::qWait(0);
    about->findChild<QLineEdit*>("Text1")->setText(QStringLiteral("Gavel"));
    QTest::keyClick(about->findChild<QLineEdit*>("Text2"), Qt::Key_Return);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(notifier_.messages, QStringList{QStringLiteral("Master mode activated")});
    EXPECT_TRUE(Find<QPushButton>("Command4")->isVisibleTo(&Main()));
    EXPECT_EQ(Stored("Modes", "MasterMode"), " 1");
}

} // namespace corvane::test
