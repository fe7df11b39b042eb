// Start-up, the connection check, mode buttons, the take-over of the line and the status line,
// against the virtual ECU.
#include "support/ShellFixture.h"
#include "session/AppContext.h"
#include "support/Wait.h"
#include "support/ScriptedPort.h"
#include "shell/ui/AddressSelectorWindow.h"

#include "common/Modes.h"
#include "menus/MenuTable.h"
#include "shell/LinkStatus.h"

#include <QTest>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QCloseEvent>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace corvane::test {

namespace {

// Keeps only the empty lines the virtual ECU received, which these tests treat as the connection
// probe; for example {"", "1,RMI, 0", "", ""} gives three entries. Every entry is an empty string,
// so only the size of the result is meaningful.
QStringList ProbeLines(const QStringList& received)
{
    QStringList empty;
    for (const QString& line : received) {
        if (line.isEmpty())
            empty << line;
    }
    return empty;
}

} // namespace

// No key is preset, so every stored value is the default that start-up wrote. The leading space in
// each expected value (" 0", " 9600") is part of the stored text, and a comparison without it
// fails.
TEST_F(ShellFixture, FirstRunWritesEveryKeyWithItsDefaultAndProbesComOneAt9600)
{
    Start();

    EXPECT_EQ(Stored("Modes", "MultiMode"), " 0");
    EXPECT_EQ(Stored("Modes", "MultiModeAdr"), " 1");
    EXPECT_EQ(Stored("Modes", "MasterMode"), " 0");
    EXPECT_EQ(Stored("Modes", "MaxSlaves"), " 1");
    EXPECT_EQ(Stored("RS232", "Baudrate"), " 9600");
    EXPECT_EQ(Stored("RS232", "ComPort"), " 1");
    EXPECT_EQ(Stored("RS232", "ForceComPort"), " 2");
    EXPECT_EQ(Stored("RS232", "TorqueComPort"), " 4");
    EXPECT_EQ(Stored("RS232", "PressureComPort"), " 3");

    EXPECT_EQ(runtime_->EcuCOM().PortNumber(), 1);
    EXPECT_EQ(runtime_->EcuCOM().Baud(), 9600);
    // At least three probe lines must have reached the device on COM 1 at 9600 baud before the
    // header reports the connection.
    EXPECT_GE(ProbeLines(ecu_.ReceivedLines()).size(), 3);
    EXPECT_EQ(Text("ECU_Found"), "ECU connected on COM 1 --> OK");
    // New ECU to this store: the menus were read and the ECU stamped with a new serial number.
    EXPECT_EQ(Stored("Settings", "SerNo"), ecu_.Serial());
    // "1,RMI, 0" is the first menu read. It appears only because no stored serial matched the ECU,
    // and on a first run nothing is stored.
    EXPECT_TRUE(ecu_.ReceivedLines().contains("1,RMI, 0"));
    EXPECT_TRUE(runtime_->Timer1().isActive());
    // The running timer uses the interval from VirtualEcuTimings. The next line pins the program's
    // own default separately, so a change to either one shows up on its own.
    EXPECT_EQ(runtime_->Timer1().interval(), VirtualEcuTimings().connectionCheckMs);
    EXPECT_EQ(Timings().connectionCheckMs, 2000); // the program checks every 2 s
    EXPECT_EQ(Main().windowTitle(), "Corvane for Windows");
    // No broadcast outside multi-address mode.
    EXPECT_FALSE(ecu_.ReceivedLines().contains("0,WSA,1"));
}

// Each case drops the window and the runtime so that Preset writes into the store before the next
// Start reads it. " 0" shows neither extra button, " 1" shows only Command4, " 2" shows only
// Command5 and " 3" shows both.
TEST_F(ShellFixture, MasterModeDecidesWhichButtonsShow)
{
    struct Case {
        const char* masterMode;
        bool command4;
        bool command5;
    };
    for (const Case& c : {Case{" 0", false, false}, Case{" 1", true, false}, Case{" 2", false, true},
                          Case{" 3", true, true}}) {
        ui_.reset();
        runtime_.reset();
        Preset("Modes", "MasterMode", c.masterMode);
        // The override path cannot be opened, so no ECU answers, and button visibility depends on
        // MasterMode alone.
        Start({0, QStringLiteral("/nonexistent/corvane-tty")});
        SCOPED_TRACE(c.masterMode);
        EXPECT_EQ(Find("Command4")->isVisibleTo(&Main()), c.command4);
        EXPECT_EQ(Find("Command5")->isVisibleTo(&Main()), c.command5);
        // These four buttons show in every MasterMode.
        for (const char* always : {"Test", "Command1", "Command2", "Command3"})
            EXPECT_TRUE(Find(always)->isVisibleTo(&Main())) << always;
    }
}

TEST_F(ShellFixture, MultiAddressModeShowsTheSelectorToTheRightAndBroadcastsAfterTheCheck)
{
    Preset("Modes", "MultiMode", " 1");
    Preset("Modes", "MaxSlaves", " 3");
    Preset("Settings", "SerNo", "2417"); // cache matches: no menu read
    Start();

    QWidget* selector = Main().findChild<QWidget*>("AdressSelector");
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->windowTitle(), "Adress Selector");
    const QRect frame = Main().frameGeometry();
    // The selector sits 10 px to the right of the main frame's right edge, level with its top. A
    // frame at 100,50 sized 800x600 puts it at (910, 50).
    EXPECT_EQ(selector->pos(), QPoint(frame.left() + frame.width() + 10, frame.top()));
    // A window working with the ECU has it at its own right edge, through the context.
    QWidget working(&Main(), Qt::Window);
    working.setGeometry(60, 120, 300, 200);
    working.show();
    // Beside moves the same selector window next to any given window. Working windows reach it
    // through the runtime context rather than through the main window.
    runtime_->Context().addressSelector.Beside(&working);
    const QRect workingFrame = working.frameGeometry();
    EXPECT_EQ(selector->pos(), QPoint(workingFrame.left() + workingFrame.width() + 10, workingFrame.top()));

    // The broadcast gets no answer; give the device a moment to take it in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ecu_.ReceivedLines().contains("0,WSA,1"); }, 2000));
    const QStringList lines = ecu_.ReceivedLines();
    // indexOf returns -1 for a missing line, so the assertion stops the test before the order
    // comparisons can use -1 as the broadcast's position.
    const qsizetype broadcast = lines.indexOf("0,WSA,1");
    ASSERT_GE(broadcast, 0) << lines.join('|').toStdString();
    EXPECT_GT(broadcast, lines.indexOf(""));         // after the probe
    EXPECT_GT(broadcast, lines.indexOf(" 1,RTY,1")); // and after the identity read
}

// Builds the selector on a scripted port, with no shell around it. The label must take
// channel.MultiModeAdr (3) at construction, not the value the callback returns (4).
TEST(AddressSelector, ShowsTheAddressInUseFromTheStart)
{
    test::ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    channel.MultiModeAdr = 3; // chosen earlier in the run
    AddressSelectorWindow selector(channel, [] { return 4; });
    EXPECT_EQ(selector.findChild<QLabel*>("Adress")->text(), "3");
}

// Opening Command2 takes the line. Timer1 stops, every mode button and the port setup action are
// disabled, and a second OpenWorkingWindow returns nullptr until the first window closes.
TEST_F(ShellFixture, WorkingWindowTakesOverTheLineUntilItCloses)
{
    Start();
    const QStringList buttons = StartupWindow::ButtonNames();

    QWidget* live = Main().OpenWorkingWindow("Command2");
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isVisible());
    EXPECT_EQ(live->objectName(), "MenuEdit");
    EXPECT_FALSE(runtime_->Timer1().isActive());
    for (const QString& name : buttons)
        EXPECT_FALSE(Find(name)->isEnabled()) << name.toStdString();
    EXPECT_FALSE(Main().findChild<QAction*>("COM_Einstellungen")->isEnabled());
    // A second working window cannot take the line while the first holds it.
    EXPECT_EQ(Main().OpenWorkingWindow("Command3"), nullptr);

    // No connection check runs while the window is open (for longer than its interval).
    ecu_.ClearReceived();
    // Waiting twice the check interval means at least one check would have gone out had the timer
    // kept running. The empty received list proves that none did.
    QTest::qWait(Channel().Timing().connectionCheckMs * 2);
    EXPECT_TRUE(ecu_.ReceivedLines().isEmpty());

    live->close();
    // Processes pending events so that the close can give the line back before the timer and
    // button states are read.
    QTest::qWait(0);
    EXPECT_TRUE(runtime_->Timer1().isActive());
    EXPECT_TRUE(Main().findChild<QAction*>("COM_Einstellungen")->isEnabled());
    for (const QString& name : buttons)
        EXPECT_TRUE(Find(name)->isEnabled()) << name.toStdString();
    // The check resumes.
    QSignalSpy checked(&runtime_->Startup(), &StartupSequence::CheckFinished);
    ASSERT_TRUE(checked.wait(5000));
}

// The Test button runs its poll loop inside the click, so the window can only be closed from a
// WhenTrue callback. That callback fires once the window exists and "1,RAC,1" has been received.
// The preset serial matches the ECU, so no menu read delays the first poll.
TEST_F(ShellFixture, ShowRealValuesRunsTheLiveWindowAndTheCheckResumesWhenItCloses)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    bool lockedWhileOpen = false;
    bool found = false;
    // Once the window polls, it is closed.
    WhenTrue(
        &Main(), [&] { return Main().findChild<QWidget*>("IstWerte") && ecu_.ReceivedLines().contains("1,RAC,1"); },
        [&] {
            QWidget* live = Main().findChild<QWidget*>("IstWerte");
            found = live != nullptr;
            if (!live)
                return;
            // The locked state is captured inside the callback, because by the time mouseClick
            // returns, the line has already been given back.
            lockedWhileOpen = live->isVisible() && !runtime_->Timer1().isActive() && !Find("Test")->isEnabled();
            live->close(); // the loop leaves on its next turn and unloads the window
        });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton); // returns when the loop ends
    ASSERT_TRUE(found);
    EXPECT_TRUE(lockedWhileOpen);
    EXPECT_TRUE(ecu_.ReceivedLines().contains("1,RAC,1"));
    QTest::qWait(0);
    EXPECT_TRUE(runtime_->Timer1().isActive());
    for (const QString& name : StartupWindow::ButtonNames())
        EXPECT_TRUE(Find(name)->isEnabled()) << name.toStdString();
}

// The window is registered before Start. The factory runs only after the take-over, so it sees
// Timer1 stopped and Test disabled, and the step runs once the window is visible. Each open calls
// the factory again: two opens give created == 2 and steps == 2.
TEST_F(ShellFixture, RegisteredWindowIsCreatedAfterTheTakeOverAndRunsItsStepAfterOpening)
{
    Build();
    int created = 0;
    int steps = 0;
    Main().RegisterWorkingWindow(
        "Test",
        [&](QWidget* owner) {
            // A window may talk to the ECU as it loads: the check is stopped by now.
            EXPECT_FALSE(runtime_->Timer1().isActive());
            EXPECT_FALSE(Find("Test")->isEnabled());
            ++created;
            auto* window = new QWidget(owner, Qt::Window);
            window->setObjectName("IstWerte");
            // Closing destroys the window, which the QPointer sees as null. That is why the second
            // open must build a new window through the factory.
            window->setAttribute(Qt::WA_DeleteOnClose); // unloads for real
            return window;
        },
        [&steps](QWidget* window) {
            EXPECT_TRUE(window->isVisible());
            ++steps;
        });
    Start({0, QStringLiteral("/nonexistent/corvane-tty")});
    QPointer<QWidget> window = Main().OpenWorkingWindow("Test");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(steps, 1);
    window->close();
    QTest::qWait(0);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(runtime_->Timer1().isActive());
    EXPECT_TRUE(Find("Test")->isEnabled());

    ASSERT_NE(Main().OpenWorkingWindow("Test"), nullptr);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(steps, 2);
}

// The callback fires while Check is waiting on the channel. The click then takes the line at once
// but returns nullptr, and the "Statistic" window appears only after Check returns and pending
// events run.
TEST_F(ShellFixture, ButtonPressedDuringACheckOpensItsWindowWhenTheCheckIsDone)
{
    Preset("Settings", "SerNo", "2417");
    Start();
    bool clickedDuringCheck = false;
    WhenTrue(&Main(), [&] { return Channel().Busy(); }, [&] {
        // The click arrives while the check waits: the line is taken at once, the window waits.
        clickedDuringCheck = Channel().Busy();
        EXPECT_EQ(Main().OpenWorkingWindow("Command3"), nullptr);
        EXPECT_FALSE(runtime_->Timer1().isActive());
        EXPECT_FALSE(Find("Command3")->isEnabled());
        EXPECT_EQ(Main().findChild<QWidget*>("Statistic"), nullptr);
    });
    // Check runs synchronously and returns true because the ECU answers; the WhenTrue callback has
    // already run inside it.
    ASSERT_TRUE(runtime_->Startup().Check());
    EXPECT_TRUE(clickedDuringCheck);
    QTest::qWait(0);
    QWidget* window = Main().findChild<QWidget*>("Statistic");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(runtime_->Timer1().isActive());
    EXPECT_FALSE(Find("Command3")->isEnabled());
    window->close();
    QTest::qWait(0);
    EXPECT_TRUE(Find("Command3")->isEnabled());
    EXPECT_TRUE(runtime_->Timer1().isActive());
}

// Beeps are counted from the value after the first check: one beep when the ECU is lost, one when
// it returns, and none while it stays away or stays connected. A TM22 shows the TM21_PIC picture.
TEST_F(ShellFixture, LosingAndRegainingTheEcuUpdatesTextsPicturesAndStatusLine)
{
    Preset("Settings", "SerNo", "2417");
    ecu_.SetTypeString("TM22");
    Start();
    ASSERT_EQ(Text("ECU_Found"), "ECU connected on COM 1 --> OK");
    // The info line reflects the identity read from the previous check, so one more check is
    // needed after Start before "Type: TM22" shows.
    runtime_->Startup().Check(); // the info line shows the identity of the previous read
    EXPECT_TRUE(Text("ECUInfo").contains("Type: TM22")) << Text("ECUInfo").toStdString();
    EXPECT_EQ(Main().VisibleEnginePictures(), QStringList{"TM21_PIC"});
    EXPECT_EQ(Find<QLabel>("StatusState")->text(), "ECU connected");
    EXPECT_TRUE(Find<QLabel>("StatusPort")->text().contains(ecu_.DevicePath()));
    EXPECT_EQ(Find<QLabel>("StatusBaud")->text(), "9600 baud");
    const int beeps = notifier_.beeps;

    ecu_.SetSilent(true);
    // A silent ECU makes Check return false. The header, info line, pictures and status line all
    // switch to the lost state together.
    EXPECT_FALSE(runtime_->Startup().Check());
    EXPECT_EQ(Text("ECU_Found"), "ECU not found on COM 1 !");
    EXPECT_EQ(Text("ECUInfo"), "");
    EXPECT_TRUE(Main().VisibleEnginePictures().isEmpty());
    EXPECT_EQ(notifier_.beeps, beeps + 1);
    EXPECT_EQ(Find<QLabel>("StatusState")->text(), "No ECU found");
    runtime_->Startup().Check();
    EXPECT_EQ(notifier_.beeps, beeps + 1); // no further beep while it stays away

    ecu_.SetSilent(false);
    EXPECT_TRUE(runtime_->Startup().Check());
    EXPECT_EQ(Text("ECU_Found"), "ECU connected on COM 1 --> OK");
    EXPECT_EQ(notifier_.beeps, beeps + 2);
    EXPECT_EQ(Find<QLabel>("StatusState")->text(), "ECU connected");
    // The type comes with the identity read that follows the probe: the picture is back with
    // the next check.
    runtime_->Startup().Check();
    EXPECT_EQ(Main().VisibleEnginePictures(), QStringList{"TM21_PIC"});
    EXPECT_EQ(notifier_.beeps, beeps + 2);
}

TEST_F(ShellFixture, HeaderAndStatusLineAgreeWhenTheDeviceIsLostAndComesBack)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    ASSERT_EQ(Text("ECU_Found"), "ECU connected on COM 1 --> OK");
    // Stopping the check keeps the timer from probing the line while the hang-up is detected
    // through a command.
    runtime_->Host().StopConnectionCheck(); // as while a working window holds the line

    ecu_.HangUp();
    (void)Channel().SendCommand(QStringLiteral("1,RAC,1"));
    // The status is polled for up to 5 s instead of being read once, and the header must then
    // agree with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QLabel>("StatusState")->text() == "Device lost"; }, 5000));
    EXPECT_FALSE(Text("ECU_Found").contains(QLatin1String("connected"))) << Text("ECU_Found").toStdString();
    EXPECT_TRUE(Text("ECU_Found").contains(QLatin1String("lost"))) << Text("ECU_Found").toStdString();

    QString error;
    // Restart may give the device a new path, so COM 1 is mapped to that path before the check
    // looks for the device again.
    const QString path = ecu_.Restart(&error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    runtime_->Ports().SetOverride(1, path);
    EXPECT_TRUE(runtime_->Startup().Check()) << "the device that came back is identified again";
    EXPECT_EQ(Find<QLabel>("StatusState")->text(), "ECU connected");
    EXPECT_EQ(Text("ECU_Found"), "ECU connected on COM 1 --> OK");
}

// A timeout goes both to the RS232InfoL label and to the end of the StatusError text. After a
// hang-up, the next check fails to open the vanished path, and the status changes from "Device
// lost" to "Cannot open port".
TEST_F(ShellFixture, ChannelErrorsReachTheErrorLabelAndTheStatusLine)
{
    Preset("Settings", "SerNo", "2417");
    Start();
    ecu_.SetSilent(true);
    Channel().SendCommand(QStringLiteral("1,RAC,1"));
    EXPECT_EQ(Text("RS232InfoL"), "RS232 Error: Timeout");
    EXPECT_TRUE(Find<QLabel>("StatusError")->text().endsWith("RS232 Error: Timeout"));

    ecu_.HangUp();
    Channel().SendCommand(QStringLiteral("1,RAC,1"));
    EXPECT_EQ(Find<QLabel>("StatusState")->text(), "Device lost");
    // The next check looks again: the device's path has gone with it.
    runtime_->Startup().Check();
    EXPECT_EQ(Find<QLabel>("StatusState")->text(), "Cannot open port");
    EXPECT_EQ(Find<QLabel>("StatusError")->text(), "No such device");
}

TEST_F(ShellFixture, ATraceThatCannotBeWrittenEndsAndTheMainWindowSaysSo)
{
    Start();
    // /dev/full opens without error, so SetTraceFile succeeds and the failure only comes with the
    // first write.
    ASSERT_TRUE(Channel().SetTraceFile(QStringLiteral("/dev/full"))); // opens, every write fails
    EXPECT_TRUE(Main().Note().isEmpty());
    Channel().SendCommand(QStringLiteral("1,RSN,1"));
    // The note is set by the first failed trace write. The second command checks that the channel
    // still returns replies after the trace has stopped.
    EXPECT_TRUE(Main().Note().startsWith("The trace stopped: a line could not be written (/dev/full"))
        << Main().Note().toStdString();
    EXPECT_FALSE(Channel().SendCommand(QStringLiteral("1,RSN,1")).line.isEmpty()) << "the line works on without its trace";
}

// The command-line port (4) and path apply only to this run. The stored ComPort keeps its preset "
// 2".
TEST_F(ShellFixture, PortNumberFromTheCommandLineHoldsForThisRunOnly)
{
    Preset("RS232", "ComPort", " 2");
    Start({4, ecu_.DevicePath()});
    EXPECT_EQ(Channel().ComPort, 4);
    EXPECT_EQ(Text("ECU_Found"), "ECU connected on COM 4 --> OK");
    EXPECT_EQ(Stored("RS232", "ComPort"), " 2");
}

TEST(ProgramTest, WithoutADisplayItSaysSoAndFailsInsteadOfAborting)
{
    // Looks for the program one directory above the test binary and skips the test when it is not
    // there.
    const QString program = QCoreApplication::applicationDirPath() + "/../corvane";
    if (!QFile::exists(program))
        GTEST_SKIP() << "corvane not built";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With all three variables removed, Qt is given no X11 or Wayland display and no forced
    // platform, so the GUI cannot start.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(program, {"--simulate"});
    ASSERT_TRUE(process.waitForFinished(10000));
    // The run must end with a normal exit and a nonzero code, not a crash, with "no display" on
    // standard error. --version must still exit with 0 and print the exact line.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains("no display")) << "stderr";

    process.start(program, {"--version"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), "corvane 1.0.129\n");
}

// The host stops the timer on TakeOver and emits ButtonsEnabledChanged(false). A close that the
// window ignores keeps the line. Only destroying the window gives the line back, restarting the
// timer and emitting true, for exactly two emissions.
TEST(WorkingWindowHostTest, GivesTheLineBackWhenTheWindowIsDestroyedButNotWhenACloseIsRefused)
{
    QTimer timer1;
    timer1.setInterval(2000);
    timer1.start();
    WorkingWindowHost host(timer1);
    QSignalSpy enabled(&host, &WorkingWindowHost::ButtonsEnabledChanged);

    // A window that refuses to close keeps the line.
    class Stubborn : public QWidget {
    protected:
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    };
    auto* stubborn = new Stubborn;
    stubborn->show();
    ASSERT_TRUE(host.TakeOver(stubborn));
    stubborn->close();
    QTest::qWait(0);
    EXPECT_TRUE(host.IsTakenOver());
    EXPECT_FALSE(timer1.isActive());

    // Deleting the widget gives the line back at once, without an event loop turn, as the checks
    // on the next lines require.
    delete stubborn;
    EXPECT_FALSE(host.IsTakenOver());
    EXPECT_TRUE(timer1.isActive());
    ASSERT_EQ(enabled.size(), 2);
    EXPECT_FALSE(enabled.at(0).at(0).toBool());
    EXPECT_TRUE(enabled.at(1).at(0).toBool());
}

} // namespace corvane::test

namespace corvane::test {

// The printer set-up dialog is modal, so trigger blocks until the WhenTrue callback finds it as
// the active modal widget, records its object name and closes it. The other actions open non-modal
// children that can be found by name right after trigger.
TEST_F(ShellFixture, MenuEntriesOpenTheirWindows)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    QString dialogName;
    WhenTrue(&Main(), [] { return QApplication::activeModalWidget() != nullptr; }, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialogName = dialog->objectName();
            dialog->close();
        }
    });
    Main().findChild<QAction*>("Drucken")->trigger(); // the printer set-up dialog
    EXPECT_EQ(dialogName, "CMDialog");

    struct Entry {
        const char* action;
        const char* window;
    };
    for (const Entry& entry : {Entry{"COM_Einstellungen", "RS232Setup"}, Entry{"Pilot_Name", "PilotForm"},
                               Entry{"SetWirelessAdress", "SetWireless"}, Entry{"About", "frmAbout"}}) {
        Main().findChild<QAction*>(entry.action)->trigger();
        QWidget* window = Main().findChild<QWidget*>(entry.window);
        ASSERT_NE(window, nullptr) << entry.window;
        EXPECT_TRUE(window->isVisible()) << entry.window;
        window->close();
    }
    // The object names stay as they are while the visible titles are English, so lookups and
    // titles are checked separately.
    EXPECT_EQ(Main().findChild<QMenu*>("Datei")->title(), "File");
    EXPECT_EQ(Main().findChild<QMenu*>("Einstellungen")->title(), "Settings");
}

} // namespace corvane::test

namespace corvane::test {

// Builds the runtime directly instead of calling Start, so no windows exist, and the two UI
// callbacks are replaced by recorders. The selector callback records how many lines the ECU had
// received, so "selector:0" proves that it ran before anything was sent.
TEST_F(ShellFixture, StartupSequenceRunsWithoutWindowsInItsOrder)
{
    Preset("Modes", "MultiMode", " 1");
    Preset("Modes", "MasterMode", " 2");
    Preset("Settings", "SerNo", ecu_.Serial());
    runtime_ = std::make_unique<ShellRuntime>(notifier_, SettingsPath(), VirtualEcuTimings());
    StartupSequence& startup = runtime_->Startup();
    QStringList steps;
    startup.showAddressSelector = [&] { steps << "selector:" + QString::number(ecu_.ReceivedLines().size()); };
    startup.applyModeVisibility = [&](int masterMode) { steps << "modes:" + QString::number(masterMode); };
    startup.Run({0, ecu_.DevicePath()});
    // Selector and mode buttons come before anything goes out on the line.
    EXPECT_EQ(steps, (QStringList{"selector:0", "modes:2"}));
    EXPECT_EQ(runtime_->Identity().EcuFoundText(), "ECU connected on COM 1 --> OK");
    EXPECT_TRUE(runtime_->Timer1().isActive());
    // The shared tables are in place: menu names and the placeholder parameters.
    EXPECT_EQ(runtime_->Menus()[0].MenName, "Run");
    EXPECT_EQ(Channel().ShowProtocol, false);
}

} // namespace corvane::test
