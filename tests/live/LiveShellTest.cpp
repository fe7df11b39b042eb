// The live window opened with "Show Real Values": on closing it broadcasts the end of PC control
// and goes, and the next opening starts a fresh window with PC control off.
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"
#include "live/ui/RpmGraphic.h"
#include "shell/ShellRuntime.h"
#include "widgets/Led.h"
#include "widgets/NumLed.h"
#include "widgets/ToggleSwitch.h"

#include <QApplication>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolTip>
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
    // Each callback runs inside the loop that the Test click starts. The outer one turns PC
    // control on; the inner one waits until the ECU reports it, then closes the window with
    // Command1. `first` is a QPointer, so the checks before using it see a deleted window as null.
    WhenTrue(&Main(), polling, [&] {
        first = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        if (!first)
            return;
        first->Cycle().Control().SetRemoteControl(true);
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
    // A QPointer only goes null when the widget is deleted, so this checks that the window went
    // and was not merely hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 1000)) << "the window is gone once it closed";
    // The device records what reached it on its own thread.
    (void)QTest::qWaitFor([&] { return ecu_.ReceivedLines().endsWith("0,TCO,2"); }, 3000);
    const QStringList lines = ecu_.ReceivedLines();
    // The last three lines, in this order: the SER line goes out before the other two.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"1,SER,18,0,6083", "0,WSM,0", "0,TCO,2"}));

    // Starts at true so that, unless the callback reads the switch as off, the expectation fails.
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

namespace corvane::test {
namespace {

// The live window with the engine started under PC control; `then` runs inside its loop.
class LivePcControl : public ShellFixture {
protected:
    // Null when no live window exists. Callbacks handed to RunEngineUnderPcControl rely on it
    // being there.
    IstWerte* Live() { return Main().findChild<IstWerte*>(QStringLiteral("IstWerte")); }

    // The chain runs in this order: start, wait for the first tick, turn alternate and remote
    // control on, wait until the ECU is under PC control, click Start, wait until the engine runs
    // under PC control, then run `then`. The callbacks run only after this method has returned,
    // inside the loop the test's Test click starts. That is why `then` is captured by value.
    void RunEngineUnderPcControl(std::function<void()> then)
    {
        Preset("Settings", "SerNo", ecu_.Serial());
        Start();
        ecu_.SetFuelRest(800);
        WhenTrue(&Main(), [&] { return Live() && Live()->Cycle().FastTicks() >= 1; }, [this, then] {
            Live()->Cycle().Control().SetAlternateControl(true);
            Live()->Cycle().Control().SetRemoteControl(true);
            WhenTrue(&Main(), [this] { return ecu_.PcControl(); }, [this, then] {
                Live()->Cycle().Control().ClickStart();
                WhenTrue(&Main(), [this] { return Live()->Cycle().Control().EngineUnderPc(); }, then);
            });
        });
    }

    // Message boxes appear as top-level windows, so they are looked up there by object name. Only
    // a visible one counts. The result is null if none is found or if the cast to Box fails.
    template <typename Box = QMessageBox>
    Box* Question(const QString& name) const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name && widget->isVisible())
                return qobject_cast<Box*>(widget);
        return nullptr;
    }
};

TEST_F(LivePcControl, ClosingTheLiveWindowAsksAndTheMainWindowSaysTheRadioHasControlAgain)
{
    bool askedFirst = false, stayedAfterNo = false;
    RunEngineUnderPcControl([&] {
        // Closing while the engine runs under PC control must ask ConfirmPcClose before the window
        // goes.
        Live()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        WhenTrue(&Main(), [&] { return Question("ConfirmPcClose") != nullptr; }, [&] {
            // Counts only if the window is still visible while the question is open.
            askedFirst = Question("ConfirmPcClose") && Live()->isVisible();
            Question("ConfirmPcClose")->button(QMessageBox::No)->click();
            // The always-true condition defers the check to a later turn, after the No answer has
            // been handled.
            WhenTrue(&Main(), [] { return true; }, [&] {
                stayedAfterNo = Live()->isVisible() && ecu_.PcControl();
                // A second close, this time through close(), asks again. Yes lets the window go
                // and sends the leave lines.
                Live()->close();
                WhenTrue(&Main(), [&] { return Question("ConfirmPcClose") != nullptr; },
                         [&] { Question("ConfirmPcClose")->button(QMessageBox::Yes)->click(); });
            });
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton); // returns when the loop ends
    EXPECT_TRUE(askedFirst);
    EXPECT_TRUE(stayedAfterNo) << "No keeps the window and PC control";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 5000)) << "the leave lines ended PC control";
    // The main window's note then names the radio.
    EXPECT_TRUE(Main().Note().contains(QLatin1String("radio"))) << Main().Note().toStdString();
}

TEST_F(LivePcControl, EndingTheProgramAsksThenClosesTheLiveWindowSendsItsLinesAndReleasesThePort)
{
    bool ended = false, askedFirst = false;
    // Build makes Main exist so that endProgram can be replaced before the run starts. The
    // replacement only records that the program end was reached.
    Build();
    Main().endProgram = [&] { ended = true; };
    RunEngineUnderPcControl([&] {
        // Closing the main window while the engine runs under PC control must ask ConfirmExit
        // first.
        Main().close();
        WhenTrue(&Main(), [&] { return Question("ConfirmExit") != nullptr; }, [&] {
            // Both windows must still be visible while the question is open.
            askedFirst = Main().isVisible() && Live()->isVisible();
            Question("ConfirmExit")->button(QMessageBox::Yes)->click();
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    EXPECT_TRUE(askedFirst);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(Main().isVisible());
    // The live window still exists; it must only be hidden by its unload.
    ASSERT_NE(Live(), nullptr);
    EXPECT_FALSE(Live()->isVisible()) << "the live window closed through its unload";
    // As the program does once its event loop has ended: the lines the window left go out.
    runtime_->Shutdown();
    EXPECT_FALSE(Channel().Port().IsOpen()) << "the port and its lock are released";
    (void)QTest::qWaitFor([&] { return ecu_.ReceivedLines().endsWith("0,TCO,2"); }, 3000);
    const QStringList lines = ecu_.ReceivedLines();
    // The last two lines that reached the ECU, in this order.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"0,WSM,0", "0,TCO,2"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 3000));
}

} // namespace
} // namespace corvane::test

namespace corvane::test {
namespace {

TEST_F(LivePcControl, TheEmergencyStopKeyStopsTheEngineFromAChartWindowAndTheSessionIsRecorded)
{
    QTemporaryDir records;
    // Recording goes to a temporary folder so the session's file can be found and counted.
    Preset("Live", "RecordFolder", records.path());
    QString recMark;
    RunEngineUnderPcControl([&] {
        // The mark's text is read while recording, to be compared with the file's name afterwards.
        recMark = Live()->findChild<QLabel*>(QStringLiteral("RecMark"))->text();
        Live()->RpmChart()->show();
        Live()->RpmChart()->activateWindow();
        ecu_.ClearReceived();
        // The key is sent only once the chart window is active, so the stop comes through that
        // window and not the live window.
        WhenTrue(&Main(), [&] { return QApplication::activeWindow() == Live()->RpmChart(); }, [&] {
            QTest::keyClick(Live()->RpmChart(), IstWerte::kEmergencyStopKey);
            WhenTrue(&Main(), [&] { return ecu_.ReceivedLines().contains("1,TCO,0"); }, [&] {
                // After the stop arrives, remote control is turned off. The window is closed only
                // once the ECU no longer reports PC control.
                Live()->Cycle().Control().SetRemoteControl(false);
                WhenTrue(&Main(), [&] { return !ecu_.PcControl(); }, [&] { Live()->close(); });
            });
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    EXPECT_TRUE(ecu_.ReceivedLines().contains("1,TCO,0")) << "the key sent the stop";

    const QStringList files = QDir(records.path()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    // One session, one file.
    ASSERT_EQ(files.size(), 1);
    // The file name starts with the ECU's serial and an underscore.
    EXPECT_TRUE(files.first().startsWith(ecu_.Serial() + u'_')) << files.first().toStdString();
    EXPECT_TRUE(recMark.contains(files.first())) << recMark.toStdString();
    QFile file(QDir(records.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_GE(lines.size(), 4) << "the header and a row per tick";
    EXPECT_TRUE(lines.first().startsWith("time,rpm,egt"));
}

} // namespace
} // namespace corvane::test

namespace corvane::test {
namespace {

// A missing label gives "<no name>" instead of crashing. The placeholder then shows in a failed
// expectation.
QString LabelText(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// The ECU freezes (the device stays present) while its engine runs under PC control: every
// value read from it goes grey together, the main window says it does not answer, and a stop
// given meanwhile keeps "Stop Turbine", greyed, until the engine is reported slowing down.
TEST_F(LivePcControl, AFrozenEcuGreysEveryValueTheHeaderSaysSoAndTheStopWaitsForTheEngine)
{
    // Each widget that shows a value from the ECU. Each must carry the "stale" property during the
    // freeze and lose it afterwards.
    const QStringList fromEcu = {"TurbineState_Label", "FailSafeTime_Label", "FailSafeCount_Label", "ThrottlePulse",
                                 "Act_LED", "PumpRunning_LED", "Rpm_Dig", "EGT_Dig"};
    QStringList notGreyed, notBackAfter;
    // Each flag and the stop count start at the value their expectation rejects, so a callback
    // that never ran fails the test.
    bool pumpLit = true, digitsGreyed = false;
    QString header, status, commandBefore, commandFrozen, stateBefore, stateFrozen, note;
    int stopsWhileFrozen = -1;
    bool stopShown = false, stopEnabled = true, markShown = false;
    bool startAfter = false, enabledAfter = false, markAfter = true;
    QString headerAfter, commandAfter;
    RunEngineUnderPcControl([&] {
        Live()->Cycle().Control().SetThrottleLever(80); // a set point in force
        // Waits until the shown pulse is the one the ECU received in a WRP line, so the set point
        // recorded next is the one in force.
        WhenTrue(&Main(), [&] {
            const QString shown = LabelText(Live(), "ThrottlePulse");
            return !shown.isEmpty() && ecu_.ReceivedLines().contains(QStringLiteral("1,WRP,") + shown);
        }, [&] {
            commandBefore = LabelText(Live(), "ThrottlePulse");
            stateBefore = LabelText(Live(), "TurbineState_Label");
            // The digit colour before the freeze, compared later to show that the digits were
            // greyed.
            const QColor rpmColour = Live()->findChild<NumLed*>(QStringLiteral("Rpm_Dig"))->DigitColour();
            // The ECU stops answering while the device stays present.
            ecu_.SetSilent(true);
            // Waits until both the live window's banner and the main window's header show the
            // silence.
            WhenTrue(&Main(), [&] { return Live()->findChild<QLabel*>(QStringLiteral("StaleBanner"))->isVisible()
                                           && LabelText(&Main(), "ECU_Found").startsWith(QLatin1String("ECU not answering")); }, [&, rpmColour] {
                for (const QString& name : fromEcu)
                    if (!Live()->findChild<QWidget*>(name)->property("stale").toBool())
                        notGreyed << name;
                pumpLit = Live()->findChild<Led*>(QStringLiteral("PumpRunning_LED"))->IsOn();
                digitsGreyed = Live()->findChild<NumLed*>(QStringLiteral("Rpm_Dig"))->DigitColour() != rpmColour;
                header = LabelText(&Main(), "ECU_Found");
                status = LabelText(&Main(), "StatusState");
                commandFrozen = LabelText(Live(), "ThrottlePulse");
                stateFrozen = LabelText(Live(), "TurbineState_Label");
                // The window must be active for the key click to reach it.
                Live()->activateWindow();
                WhenTrue(&Main(), [&] { return QApplication::activeWindow() == Live(); }, [&] {
                    QTest::keyClick(Live(), IstWerte::kEmergencyStopKey);
                    // The pending-stop mark shows the stop was taken while the ECU was silent.
                    WhenTrue(&Main(), [&] { return Live()->findChild<QLabel*>(QStringLiteral("StopPendingMark"))->isVisible(); }, [&] {
                        auto* button = Live()->findChild<ToggleSwitch*>(QStringLiteral("TurbStart"));
                        stopShown = button->isVisible() && !button->IsOn();
                        stopEnabled = button->isEnabled();
                        markShown = true;
                        note = LabelText(Live(), "LinkNote");
                        // The stop is counted before the ECU answers again; the expected count is
                        // zero.
                        stopsWhileFrozen = ecu_.ReceivedLines().count(QStringLiteral("1,TCO,0"));
                        ecu_.SetSilent(false);
                        // Start coming back shows the engine was reported slowing down after the
                        // silence ended.
                        WhenTrue(&Main(), [&] { return Live()->findChild<ToggleSwitch*>(QStringLiteral("TurbStart"))->IsOn(); }, [&] {
                            auto* start = Live()->findChild<ToggleSwitch*>(QStringLiteral("TurbStart"));
                            startAfter = start->IsOn();
                            enabledAfter = start->isEnabled();
                            markAfter = Live()->findChild<QLabel*>(QStringLiteral("StopPendingMark"))->isVisible();
                            for (const QString& name : fromEcu)
                                if (Live()->findChild<QWidget*>(name)->property("stale").toBool())
                                    notBackAfter << name;
                            headerAfter = LabelText(&Main(), "ECU_Found");
                            commandAfter = LabelText(Live(), "ThrottlePulse");
                            // Ends the loop so the Test click returns.
                            Live()->Cycle().RequestClose();
                        });
                    });
                });
            });
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);

    EXPECT_TRUE(notGreyed.isEmpty()) << "still shown as current: " << notGreyed.join(' ').toStdString();
    EXPECT_FALSE(pumpLit) << "the pump lamp is not lit on an old reading";
    EXPECT_TRUE(digitsGreyed);
    EXPECT_EQ(stateFrozen, stateBefore) << "the state text stays as the ECU gave it, greyed";
    EXPECT_EQ(commandFrozen, commandBefore) << "the set point sent is still the one in force";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ECU not answering on COM\\d+ for \\d+ s")).match(header).hasMatch()) << header.toStdString();
    EXPECT_TRUE(status.startsWith(QLatin1String("ECU not answering ("))) << status.toStdString();

    EXPECT_TRUE(stopShown) << "\"Stop Turbine\" stays while the stop waits";
    EXPECT_FALSE(stopEnabled);
    EXPECT_TRUE(markShown);
    EXPECT_FALSE(note.contains(QLatin1String("answers again"))) << note.toStdString();

    EXPECT_TRUE(startAfter) << "Start comes back once the engine is reported slowing down";
    EXPECT_TRUE(enabledAfter);
    EXPECT_FALSE(markAfter);
    EXPECT_TRUE(notBackAfter.isEmpty()) << notBackAfter.join(' ').toStdString();
    EXPECT_TRUE(headerAfter.startsWith(QLatin1String("ECU connected on COM"))) << headerAfter.toStdString();
    // The set point shown before the freeze must be gone once the stop has taken effect.
    EXPECT_NE(commandAfter, commandBefore) << "the stop ended the set point";
    EXPECT_EQ(stopsWhileFrozen, 0) << "nothing of the stop is sent while the ECU is silent";
    EXPECT_GE(ecu_.ReceivedLines().count("1,TCO,0"), 1) << "the stop went out after the freeze";
}

// The frozen ECU is replaced by another one on the same line: the window offers it nothing to
// press, and neither the window nor the end of the program sends it the old ECU's lines.
TEST_F(LivePcControl, AnotherEcuAfterAFreezeGetsNoEngineButtonsAndNoLeaveLines)
{
    // Each flag starts at true, the value its expectation rejects, so an unreached callback fails.
    bool switchOnPc = true, switchEnabled = true, startShown = true, buttonChanged = true;
    QString info, note;
    RunEngineUnderPcControl([&] {
        ecu_.SetSilent(true);
        // The window must already show its values as stale before the device is lost.
        WhenTrue(&Main(), [&] { return Live()->Cycle().Display().stale; }, [&] {
            ecu_.HangUp();
            WhenTrue(&Main(), [&] { return Channel().Quarantined(); }, [&] {
                // The new unit has another serial and answers. Clearing the received lines leaves
                // only what is sent to it for the check below.
                ecu_.SetSerial(QStringLiteral("7777"));
                ecu_.SetSilent(false);
                ecu_.ClearReceived();
                ASSERT_FALSE(ecu_.Restart().isEmpty());
                // Once the window has shown it (the display is refreshed at the end of the turn).
                WhenTrue(&Main(), [&] { return LabelText(Live(), "LinkNote").startsWith(QLatin1String("Another ECU")); }, [&] {
                    auto* remote = Live()->findChild<ToggleSwitch*>(QStringLiteral("RemoteControl_Toggle"));
                    auto* start = Live()->findChild<ToggleSwitch*>(QStringLiteral("TurbStart"));
                    switchOnPc = remote->IsOn();
                    switchEnabled = remote->isEnabled();
                    startShown = start->isVisible();
                    info = LabelText(&Main(), "ECUInfo");
                    const bool before = start->IsOn();
                    // Both presses happen in the same turn. The wait that follows is for the note
                    // saying nothing was sent.
                    Live()->Cycle().Control().ClickStart();
                    Live()->Cycle().Control().EmergencyStop();
                    WhenTrue(&Main(), [&] { return LabelText(Live(), "LinkNote").startsWith(QLatin1String("Not sent")); }, [&, before] {
                        buttonChanged = Live()->findChild<ToggleSwitch*>(QStringLiteral("TurbStart"))->IsOn() != before;
                        note = LabelText(Live(), "LinkNote");
                        Live()->Cycle().RequestClose();
                    });
                });
            });
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    // Shutdown runs as at the program's end, so lines left behind would go out now. The loop below
    // checks that no engine line reached the new unit.
    runtime_->Shutdown(); // as the program ends

    EXPECT_FALSE(switchOnPc) << "the switch shows Radio";
    EXPECT_FALSE(switchEnabled);
    EXPECT_FALSE(startShown) << "no engine button for another ECU";
    EXPECT_FALSE(buttonChanged) << note.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("SN: 7777"))) << "the header names the new ECU: " << info.toStdString();
    for (const QString& line : ecu_.ReceivedLines()) {
        const QString mnemonic = line.section(u',', 1, 1);
        EXPECT_FALSE(QStringList({"WTH", "WRP", "TCO", "WAU", "WSM", "SER"}).contains(mnemonic))
            << "sent to the new ECU: " << line.toStdString();
    }
}

// Handing a running engine to the radio is asked first; No keeps PC control.
TEST_F(LivePcControl, SwitchingToRadioWithTheEngineRunningAsksFirst)
{
    bool asked = false, pcAfterNo = false, radioAfterYes = false;
    RunEngineUnderPcControl([&] {
        auto* remote = Live()->findChild<ToggleSwitch*>(QStringLiteral("RemoteControl_Toggle"));
        // Clicking the switch while the engine runs under PC control must ask ConfirmRadio first.
        QTest::mouseClick(remote, Qt::LeftButton);
        WhenTrue(&Main(), [&] { return Question("ConfirmRadio") != nullptr; }, [&, remote] {
            // The switch must still show PC, and the ECU still be under PC control, while the
            // question is open.
            asked = remote->IsOn() && ecu_.PcControl();
            Question("ConfirmRadio")->button(QMessageBox::No)->click();
            WhenTrue(&Main(), [&] { return Live()->Cycle().FastTicks() > 0; }, [&, remote] {
                // After No, both the switch and the ECU must still be at PC control.
                pcAfterNo = remote->IsOn() && ecu_.PcControl();
                QTest::mouseClick(remote, Qt::LeftButton);
                WhenTrue(&Main(), [&] { return Question("ConfirmRadio") != nullptr; }, [&, remote] {
                    Question("ConfirmRadio")->button(QMessageBox::Yes)->click();
                    // After Yes, the switch must show Radio once the ECU has left PC control.
                    WhenTrue(&Main(), [&] { return !ecu_.PcControl(); }, [&, remote] {
                        radioAfterYes = !remote->IsOn();
                        Live()->Cycle().RequestClose();
                    });
                });
            });
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    EXPECT_TRUE(asked) << "the switch stays at PC while the question is open";
    EXPECT_TRUE(pcAfterNo);
    EXPECT_TRUE(radioAfterYes);
}

TEST_F(ShellFixture, TheEmergencyStopKeySaysWhereNoEngineIsUnderPcControl)
{
    Start();
    Main().activateWindow();
    // The key goes to the main window only once it is active. With no engine under PC control, the
    // tooltip must carry kNoEngineUnderPc.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    QTest::keyClick(&Main(), IstWerte::kEmergencyStopKey);
    EXPECT_EQ(QToolTip::text(), QString::fromLatin1(kNoEngineUnderPc));
}

} // namespace
} // namespace corvane::test
