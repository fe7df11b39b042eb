// The About window: mode codes, access numbers, the protocol display switch, the outside tools.
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "common/Modes.h"
#include "menus/ui/MenuReadProgressWindow.h"
#include "shell/AboutSession.h"
#include "shell/ExternalTools.h"
#include "shell/ui/AboutWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace corvane::test {

// Each test starts the main window with the ECU's serial already stored. The cache then matches,
// so start-up does no full menu read before the test acts.
class AboutFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Preset("Settings", "SerNo", ecu_.Serial()); // cache matches: no menu read at start
        Start();
    }

    AboutWindow* Open()
    {
        // The cast relies on ShowAbout returning the About window. The zero-millisecond wait lets
        // queued events run, so the window is set up before the test touches it.
        auto* about = static_cast<AboutWindow*>(Main().ShowAbout());
        QTest::qWait(0);
        return about;
    }

    // Types into the About window and presses OK.
    void Enter(const QString& code, const QString& number = QString())
    {
        // Each call opens the window again, so text from an earlier Enter does not carry over. The
        // fields and the button are found by their object names.
        AboutWindow* about = Open();
        about->findChild<QLineEdit*>("Text1")->setText(code);
        about->findChild<QLineEdit*>("Text2")->setText(number);
        QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        // OK must close the window, even when the code word is unknown.
        EXPECT_FALSE(about->isVisible());
    }

    // isVisibleTo judges visibility against the main window, so the result does not depend on the
    // main window being on screen.
    bool Shown(const char* name) { return Find(name)->isVisibleTo(&Main()); }
    // Can be null when the selector was never created, which is why the step check tests it before
    // calling isVisible.
    QWidget* Selector() { return Main().findChild<QWidget*>("AdressSelector"); }
};

TEST_F(AboutFixture, ModeCodesSwitchModesButtonsAndSelectorAndAreStored)
{
    struct Step {
        const char* code;
        QStringList messages;
        const char* masterMode; // stored
        const char* multiMode;  // stored
        bool command4;
        bool command5;
        bool selector;
    };
    const Step steps[] = {
        {"braxo4", {"Multiadress mode activated"}, " 0", " 1", false, false, true},
        {"Pike", {"Test mode activated"}, " 2", " 1", false, true, true},
        {"Gavel", {"Master mode activated"}, " 3", " 1", true, true, true},
        {"Rook", {"User mode activated"}, " 2", " 1", false, true, true}, // test mode stays
        {"plinth", {"Standard mode activated"}, " 2", " 0", false, true, false},
        {"NoPike", {"Test mode de-activated"}, " 0", " 0", false, false, false},
        {"braxo", {"Multiadress mode activated"}, " 0", " 1", false, false, true},
        {"pike", {}, " 0", " 1", false, false, true}, // case matters; modes stored unchanged
    };
    // The steps share one fixture and run in order, so each starts from the modes the previous
    // step stored. Pike sets the test bit (0 to 2), Gavel adds master (3), Rook removes master but
    // keeps test (2), and NoPike clears test (0).
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        notifier_.messages.clear();
        Enter(step.code);
        EXPECT_EQ(notifier_.messages, step.messages);
        EXPECT_EQ(Stored("Modes", "MasterMode"), step.masterMode);
        EXPECT_EQ(Stored("Modes", "MultiMode"), step.multiMode);
        EXPECT_EQ(Shown("Command4"), step.command4);
        EXPECT_EQ(Shown("Command5"), step.command5);
        EXPECT_EQ(Selector() && Selector()->isVisible(), step.selector);
    }
    // braxo4 raised the highest address to 4, but the later braxo sets it to 2.
    EXPECT_EQ(Stored("Modes", "MaxSlaves"), " 2"); // the code alone allows addresses 1 and 2
}

TEST_F(AboutFixture, MultiAddressCodeWithDigitSetsTheHighestAddressTheSelectorOffers)
{
    Enter("braxo4");
    EXPECT_EQ(runtime_->CurrentModes().MaxSlaves, 4);
    EXPECT_EQ(Channel().MultiMode, 1);
    QWidget* selector = Selector();
    ASSERT_NE(selector, nullptr);
    auto* address = selector->findChild<QLabel*>("Adress");
    auto* right = selector->findChild<QPushButton*>("Right_Command");
    auto* left = selector->findChild<QPushButton*>("Left_Command");
    EXPECT_EQ(address->text(), "1");
    // Five clicks go past both ends of the range 1 to 4. This shows that the selector stops at the
    // highest address and at 1 rather than wrapping.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(address->text(), "4");
    EXPECT_EQ(Channel().MultiModeAdr, 4);
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(address->text(), "1");
    // The address is not stored by itself.
    EXPECT_EQ(Stored("Modes", "MultiModeAdr"), " 1");
}

TEST_F(AboutFixture, OpeningStopsTheConnectionCheckAndShowsTheSerialNumber)
{
    // Opening the About window must stop Timer1, and closing it must not restart it.
    ASSERT_TRUE(runtime_->Timer1().isActive());
    AboutWindow* about = Open();
    EXPECT_FALSE(runtime_->Timer1().isActive());
    EXPECT_EQ(about->windowTitle(), "Info zu " + QCoreApplication::applicationName());
    EXPECT_EQ(about->findChild<QLabel*>("Label1")->text(), "SN:" + ecu_.Serial());
    EXPECT_EQ(about->findChild<QLabel*>("lblDescription")->text(), "Corvane  ECU  Control");
    EXPECT_EQ(about->findChild<QLabel*>("lblVersion")->text(), "Version 1.0.129");
    about->close();
    EXPECT_FALSE(runtime_->Timer1().isActive()); // not restarted by the About window
    EXPECT_EQ(Find<QLabel>("StatusCheck")->text(), "Check paused");
}

TEST_F(AboutFixture, OkWaitsWhileTheWindowReadsTheEcu)
{
    // A 100 ms reply delay keeps the identity read going long enough for the check below to see
    // the window while the channel is busy.
    ecu_.SetReplyDelayMs(100);
    bool okEnabledDuringRead = true;
    bool lookedDuringRead = false;
    // The check runs while Open is still waiting and records whether OK was enabled during the
    // read. okEnabledDuringRead starts true, and lookedDuringRead proves the check really ran, so
    // a false result means OK was disabled.
    WhenTrue(&Main(), [&] { return Main().findChild<QWidget*>("frmAbout") && Channel().Busy(); }, [&] {
        auto* about = Main().findChild<QWidget*>("frmAbout");
        lookedDuringRead = Channel().Busy();
        okEnabledDuringRead = about && about->findChild<QPushButton*>("cmdOK")->isEnabled();
    });
    AboutWindow* about = Open(); // returns once the identity read is done
    EXPECT_TRUE(lookedDuringRead);
    EXPECT_FALSE(okEnabledDuringRead);
    EXPECT_TRUE(about->findChild<QPushButton*>("cmdOK")->isEnabled());
}

TEST_F(AboutFixture, ClosingSetsTheProtocolDisplayFromTheShowComBox)
{
    AboutWindow* about = Open();
    // With the box ticked, closing turns the protocol display on. A sent command then shows on the
    // S line and the ECU's reply on the R line.
    about->findChild<QCheckBox*>("ShowCom")->setChecked(true);
    about->close();
    EXPECT_TRUE(Channel().ShowProtocol);
    Channel().SendCommand(QStringLiteral("1,RTY,1"));
    EXPECT_EQ(Text("RS232_S_Txt"), "S:1,RTY,1");
    EXPECT_TRUE(Text("RS232_R_Txt").startsWith("R:1,HS,OK")) << Text("RS232_R_Txt").toStdString();

    // Opened again, the box starts unticked: closing switches the display off.
    about = Open();
    EXPECT_FALSE(about->findChild<QCheckBox*>("ShowCom")->isChecked());
    about->close();
    EXPECT_FALSE(Channel().ShowProtocol);
}

TEST_F(AboutFixture, RefreshNumbersReadTheWholeMenuTableOnceWithProgress)
{
    struct Case {
        const char* number;
        bool reads;
    };
    // The numbers are entered in order on one fixture. 1234 must send nothing, while 7302 and 5274
    // each send exactly one full read starting at menu 0 and one new stamp.
    for (const Case& c : {Case{"1234", false}, Case{"7302", true}, Case{"5274", true}}) {
        SCOPED_TRACE(c.number);
        ecu_.ClearReceived();
        Enter(QString(), c.number);
        const QStringList lines = ecu_.ReceivedLines();
        EXPECT_EQ(lines.count("1,RMI, 0"), c.reads ? 1 : 0);
        EXPECT_EQ(lines.filter("1,WSN,").size(), c.reads ? 1 : 0); // the new stamp
    }
    // The reads are shown in a progress window. At the end it must be hidden at 100 percent, and
    // the stored serial must still match the ECU.
    auto* progress = Main().findChild<MenuReadProgressWindow*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "Reading ECU Environment");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->Percent(), 100);
    EXPECT_EQ(Stored("Settings", "SerNo"), ecu_.Serial());
}

TEST_F(AboutFixture, SystemInfoAndFlashToolReportWhenTheyAreMissing)
{
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    // With an empty folder as PATH, there is no system-information viewer to find. PATH is put
    // back right after the click, before the checks, so a failed check cannot leave the real PATH
    // lost for later tests.
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    AboutWindow* about = Open();
    QTest::mouseClick(about->findChild<QPushButton*>("cmdSysInfo"), Qt::LeftButton);
    qputenv("PATH", path);
    EXPECT_EQ(notifier_.messages, QStringList{"Systeminformationen sind momentan nicht verfügbar"});

    notifier_.messages.clear();
    // The flash-tool check runs only where no flash tool is found, since a found tool would start
    // instead of giving the message.
    if (FindFlashTool().isEmpty()) {
        QTest::mouseClick(about->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        ASSERT_EQ(notifier_.messages.size(), 1);
        EXPECT_TRUE(notifier_.messages[0].contains("romwriter"));
    }
}

TEST_F(AboutFixture, LogoOpensTheAboutWindowAndTheFlashToolStartsFromItsFolder)
{
    QTest::mouseClick(Find("Image1"), Qt::LeftButton);
    QWidget* about = Main().findChild<QWidget*>("frmAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());

    QTemporaryDir folder;
    AboutSession session(runtime_->Context());
    // The empty folder holds no romwriter, so starting fails and the user is told once.
    EXPECT_FALSE(session.StartFlashTool(folder.path()));
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_TRUE(notifier_.messages[0].contains("romwriter"));

    QFile tool(folder.filePath("romwriter"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The script creates a file in its working directory, so that file appearing in the folder
    // proves the tool ran from there.
    tool.write("#!/bin/sh\ntouch started\n");
    tool.close();
    tool.setPermissions(tool.permissions() | QFile::ExeOwner);
    EXPECT_TRUE(session.StartFlashTool(folder.path()));
    // It runs in its own folder, detached from the program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.filePath("started")); }, 5000));
    // The successful start adds no message to the earlier one.
    EXPECT_EQ(notifier_.messages.size(), 1);
}

TEST(ExternalToolsTest, FindsTheFlashToolOnlyWhenItIsAnExecutableInTheFolder)
{
    QTemporaryDir folder;
    // Both an empty folder and a file without execute permission give an empty result. Only after
    // the owner-execute bit is set is the file's path returned.
    EXPECT_EQ(FindFlashTool(folder.path()), QString());
    QFile tool(folder.filePath("romwriter"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    EXPECT_EQ(FindFlashTool(folder.path()), QString()); // not executable
    tool.setPermissions(tool.permissions() | QFile::ExeOwner);
    EXPECT_EQ(FindFlashTool(folder.path()), tool.fileName());

    EXPECT_EQ(FindSystemInfoTool({"no-such-viewer-here"}), QString());
    // A later name that is found, here sh, gives a result even when an earlier name is missing.
    EXPECT_FALSE(FindSystemInfoTool({"no-such-viewer-here", "sh"}).isEmpty());
}

} // namespace corvane::test
