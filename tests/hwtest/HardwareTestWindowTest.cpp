// The hardware test window on the virtual ECU: opened from its owner, held buttons, focus
// loss, the frame close, and the documentation picture during a flow measurement.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "hwtest/HardwareTest.h"
#include "hwtest/ui/HardwareTestWindow.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/LeaveQueue.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Fixture for the hardware test window. A virtual ECU is reached through a real serial port mapped
// as COM 1 at 9600 baud. A shown owner widget stands in for the system control window that the
// test opens from, hides and shows again.
class HardwareTestWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.UseFixedPath(&error) && ecu.Start(&error)) << error.toStdString();
        // COM 1 is redirected to the virtual ECU's pseudo-terminal, so the channel's port 1 opens
        // the simulated device.
        portMap.SetOverride(1, ecu.DevicePath());
        channel.ComPort = 1;
        channel.Baudrate = 9600;
        owner.setWindowTitle(QStringLiteral("ECU System Control"));
        owner.resize(300, 200);
        // The owner must be visible at the start, so tests can see it hide while the window runs
        // and reappear after leaving.
        owner.show();
    }
    void TearDown() override
    {
        // window is a QPointer and is null once the window has been deleted, so only a window that
        // still exists gets closed here.
        if (window)
            window->close();
        // Delivers pending deferred deletions now, so a closed window is destroyed while the
        // channel and context it uses are still alive; members are destroyed only after TearDown
        // returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    HardwareTestWindow* Open()
    {
        // The result is kept in the QPointer so tests can check later that the window has been
        // deleted.
        window = static_cast<HardwareTestWindow*>(OpenHardwareTest(context, &owner));
        return static_cast<HardwareTestWindow*>(window.data());
    }
    // Finds a button by its object name; the result is null if the window has no child of that
    // name.
    QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Long enough for two ticks of the window's timer: what a tick would send has gone out.
    void WaitTwoTicks() { QTest::qWait(2 * channel.Timing().hardwareTestTickMs); }

    // Order matters: members are built top to bottom and each later one takes earlier ones
    // (settings file in the temporary folder, port map, serial port, channel, context), then they
    // are destroyed in reverse.
    sim::VirtualEcu ecu;
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("corvane.ini"))};
    PortMap portMap{&settings};
    QtSerialPort serial{portMap};
    RecordingNotifier notifier;
    CommandChannel channel{serial, notifier};
    EcuIdentity identity;
    MenuTable menus;
    Modes modes;
    AppContext context{settings, notifier, portMap, channel, identity, menus, modes};
    QWidget owner;
    QPointer<QWidget> window;
};

} // namespace

// The frame, Escape and the emergency-stop key all end the test as "Close" does.
TEST_F(HardwareTestWindowTest, FrameCloseEscapeAndTheStopKeyEndTheTestAsCloseDoes)
{
    // As in the program: the lines that end the test go through the leave queue.
    LeaveQueue queue(channel);
    // The window's leave commands then go through this queue, which the loop below waits to drain.
    context.leaveQueue = &queue;
    // Each entry pairs a name for SCOPED_TRACE with one way of leaving the window.
    const QList<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
        {"frame", [](QWidget* w) { w->close(); }},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"F12", [](QWidget* w) {
             // The window is made active first so the key reaches it; a failed wait ends only this
             // lambda, not the test.
             w->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(w));
             QTest::keyClick(w, Qt::Key_F12);
         }},
    };
    // Every pass opens a new window, because the previous pass ends with its window deleted.
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        // Clears what the ECU heard, so the tail check covers only this pass.
        ecu.ClearReceived();
        HardwareTestWindow* w = Open();
        EXPECT_FALSE(owner.isVisible()) << "the system control window hides while the test runs";
        EXPECT_TRUE(w->Test().Running());
        // The window must fit within the screen area available for windows.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        EXPECT_LE(w->width(), screen.width());
        EXPECT_LE(w->height(), screen.height());

        // Simulation mode is switched on and the glow plug is pressed without release, so leaving
        // must also drop a held output.
        QTest::mouseClick(Button("ActivateSimMode"), Qt::LeftButton);
        QTest::mousePress(Button("GlowPlug"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ecu.SimulationMode() && ecu.BenchGlow(); }, 3000));

        bool hiddenBeforeLeaving = false;
        // Records the ECU's simulation mode at the moment the test reports Finished: still true
        // means the window was done before the leave commands reached the ECU.
        QObject::connect(&w->Test(), &HardwareTest::Finished, [&] { hiddenBeforeLeaving = ecu.SimulationMode(); });
        leave(w);
        // Hiding the window and showing the owner happen within leave(w), before the queue has
        // drained.
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(owner.isVisible());
        EXPECT_TRUE(hiddenBeforeLeaving) << "the window left before the ECU was told";
        // An empty queue and an idle channel mean the leave lines have been sent and answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.HasPending() && !channel.Busy(); }, 5000));
        EXPECT_FALSE(ecu.SimulationMode());
        EXPECT_FALSE(ecu.BenchGlow());
        const QStringList received = ecu.ReceivedLines();
        // The four lines heard last must be exactly the leave commands, in order.
        const QStringList tail = received.mid(received.size() - 4);
        EXPECT_EQ(tail, HardwareTest::LeaveCommands());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the window is unloaded";
        // A line count that stays unchanged across two ticks shows the window's timer stopped with
        // it.
        const int lines = ecu.ReceivedLines().size();
        WaitTwoTicks();
        EXPECT_EQ(ecu.ReceivedLines().size(), lines) << "no tick after the close";
    }
}

TEST_F(HardwareTestWindowTest, HeldOutputIsReleasedWhenTheWindowLosesFocus)
{
    HardwareTestWindow* w = Open();
    // The window must be active first, so that losing activation afterward is a real change.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::mousePress(Button("Starter"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ecu.BenchStarter(); }, 3000));

    // Another window takes the focus; the mouse button is never released over ours.
    QWidget other;
    other.show();
    other.activateWindow();
    // The first wait confirms focus has moved; only then is the starter expected to switch off on
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isActiveWindow(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ecu.BenchStarter(); }, 3000));
    EXPECT_FALSE(Button("Starter")->isDown());
    EXPECT_FALSE(w->Test().AnythingHeld());
}

TEST_F(HardwareTestWindowTest, CloseButtonAndThePictureDuringAFlowMeasurement)
{
    HardwareTestWindow* w = Open();
    // PumpV1 is set directly, while TE_AD_Text is typed key by key to check that typed text
    // reaches the test object.
    w->Field(QStringLiteral("PumpV1"))->setText(QStringLiteral("1.5"));
    QTest::keyClicks(w->Field(QStringLiteral("TE_AD_Text")), QStringLiteral("312"));
    EXPECT_EQ(w->Test().TE_AD_Text, QStringLiteral("312")) << "typed fields reach the test";
    // The low-range pump runs while its button is held; five samples give the display something to
    // show.
    QTest::mousePress(Button("StartPumpLow"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Test().SampleCount() >= 5; }, 5000));
    // AvgFreq1 leaves its "Wait" text and ICnt1 leaves zero once samples arrive.
    EXPECT_NE(w->Field(QStringLiteral("AvgFreq1"))->text(), QStringLiteral("Wait"));
    EXPECT_NE(w->Field(QStringLiteral("ICnt1"))->text(), QStringLiteral("0"));

    // The picture is taken only when this environment variable names a folder; otherwise the block
    // is skipped.
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        // The high range was measured before: its figures stand beside the running low range.
        w->Test().Flow[1] = {QStringLiteral("4"), QStringLiteral("3104"), QStringLiteral(" 172"), QStringLiteral("51"),
                             QStringLiteral(" 63.75"), QStringLiteral(" 48690")};
        w->resize(1120, 520);
        // Each display poll takes kPollEvery ticks, so this waits two full polls for the filled-in
        // high-range figures to be drawn before the grab.
        QTest::qWait(2 * HardwareTest::kPollEvery * channel.Timing().hardwareTestTickMs); // two display polls
        EXPECT_TRUE(w->grab().save(QDir(folder).filePath(QStringLiteral("hardware-test.png"))));
    }

    // Releasing the button must bring the pump voltage back to zero before the window is closed.
    QTest::mouseRelease(Button("StartPumpLow"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ecu.BenchPumpVolts() == 0.0; }, 3000));
    QTest::mouseClick(Button("CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(owner.isVisible());
    EXPECT_FALSE(ecu.SimulationMode());
}

// The line is lost while the glow plug is held, and another ECU comes back on the port: the test
// tells the operator, and sends that ECU nothing but its reads: no held output, no button, no
// leave commands on closing.
TEST_F(HardwareTestWindowTest, AnotherEcuAfterALostLineIsSentNothing)
{
    LeaveQueue queue(channel);
    context.leaveQueue = &queue;
    // The first ECU's identity is read before opening, so the one answering later with another
    // serial can be told apart.
    ASSERT_TRUE(ReadEcuIdentity(channel, identity));
    HardwareTestWindow* w = Open();
    QTest::mousePress(Button("GlowPlug"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ecu.BenchGlow(); }, 3000));

    // The line is dropped while the glow plug is held; the channel must quarantine it before the
    // ECU comes back.
    ecu.HangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel.Quarantined(); }, 3000));
    // The ECU comes back with a different serial, so it counts as another ECU; an empty result
    // from Restart means it failed.
    ecu.SetSerial(QStringLiteral("9999"));
    QString error;
    ASSERT_FALSE(ecu.Restart(&error).isEmpty()) << error.toStdString();
    // From here on, the received lines are only what the new ECU was sent.
    ecu.ClearReceived();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Test().AnotherEcu(); }, 5000));
    EXPECT_TRUE(notifier.messages.join(u'\n').contains("the hardware test sends it nothing"))
        << notifier.messages.join(u'\n').toStdString();
    // A cleared stale flag shows the window still reads values from the new ECU.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Test().Display().stale[0]; }, 3000)) << "its values are read";
    EXPECT_FALSE(Button("ActivateSimMode")->isEnabled());
    EXPECT_TRUE(Button("CloseButton")->isEnabled());
    EXPECT_TRUE(w->findChild<QLabel*>("SafetyHint")->text().startsWith("Another ECU answers"));
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
        w->grab().save(folder + "/hardware-test-another-ecu.png");

    // Releasing the glow plug, clicking simulation mode and pressing the starter must each send
    // nothing; the two waits give any tick or leave line time to go out.
    QTest::mouseRelease(Button("GlowPlug"), Qt::LeftButton);
    QTest::mouseClick(Button("ActivateSimMode"), Qt::LeftButton);
    QTest::mousePress(Button("Starter"), Qt::LeftButton);
    WaitTwoTicks();
    w->close();
    WaitTwoTicks();
    EXPECT_FALSE(queue.HasPending());
    // No ",SER," line may reach the new ECU; the CLI test shows simulation mode being set through
    // a line of that form.
    for (const QString& line : ecu.ReceivedLines())
        EXPECT_FALSE(line.contains(QLatin1String(",SER,"))) << line.toStdString();
    EXPECT_FALSE(ecu.SimulationMode());
    EXPECT_FALSE(ecu.BenchStarter());
}

TEST_F(HardwareTestWindowTest, AddressSelectorBesideTheTestThenBesideTheSystemControl)
{
    QWidget main;
    // The system control is its own top-level window parented to main, so it is deleted along with
    // main.
    auto* systemControl = new QWidget(&main, Qt::Window);
    systemControl->resize(260, 180);
    systemControl->move(40, 300);
    systemControl->show();
    QList<const QWidget*> anchors;
    // Records each widget the address selector is placed beside, in order.
    context.addressSelector.place = [&anchors](const QWidget* anchor) { anchors << anchor; };

    // Opened directly rather than through Open(), so its owner is the system control; storing it
    // in window lets TearDown close it.
    auto* w = static_cast<HardwareTestWindow*>(OpenHardwareTest(context, systemControl));
    window = w;
    // On opening, the selector goes beside the test window. After closing, it goes beside the
    // system control, which is shown again.
    EXPECT_EQ(anchors, (QList<const QWidget*>{w}));
    w->close();
    ASSERT_TRUE(systemControl->isVisible());
    EXPECT_EQ(anchors, (QList<const QWidget*>{w, systemControl}));
}

TEST_F(HardwareTestWindowTest, CalibrationValueAlwaysBelongsToTheWeightAndVolumeShown)
{
    HardwareTestWindow* w = Open();
    // The impulse count for range 1 feeds the calculation. The expected figures fit 3104 / 0.6375
    // L ≈ 4869, and 3104 / 0.06375 L ≈ 48690.
    w->Test().Flow[0].ICnt = QStringLiteral("3104");
    QLineEdit* weight = w->Field(QStringLiteral("Weight1"));
    QLineEdit* volume = w->Field(QStringLiteral("Volume1"));
    QLineEdit* calImp = w->Field(QStringLiteral("CalImp1"));
    // Selecting all first makes the typed text replace the field's content instead of adding to
    // it.
    const auto retype = [](QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    const auto calculate = [&] { QTest::mouseClick(Button("CalculateCalVals"), Qt::LeftButton); };

    retype(weight, QStringLiteral("510"));
    calculate();
    // From a weight of 510 the calculation fills in the volume (510 / 0.8 = 637.5) and the
    // calibration value, both with a leading space.
    EXPECT_EQ(volume->text(), QStringLiteral(" 637.5"));
    EXPECT_EQ(calImp->text(), QStringLiteral(" 4869"));

    // A volume (or weight) typed afterwards no longer matches that value: it goes until the
    // next calculation, and cannot be sent to the sensor meanwhile.
    retype(volume, QStringLiteral("63.75"));
    // Editing the volume clears the calibration value at once.
    EXPECT_EQ(calImp->text(), QString());
    retype(weight, QStringLiteral("0"));
    // With the weight at 0, the typed volume is kept as entered (no leading space) and used for
    // the new value.
    calculate();
    EXPECT_EQ(volume->text(), QStringLiteral("63.75"));
    EXPECT_EQ(calImp->text(), QStringLiteral(" 48690"));
    // Editing the weight also clears the value calculated from the old figures.
    retype(weight, QStringLiteral("51"));
    EXPECT_EQ(calImp->text(), QString());
}
