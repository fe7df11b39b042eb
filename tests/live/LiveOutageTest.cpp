// The live loop through an outage, against the virtual ECU behind a cable that can be cut while
// the engine keeps running: stale values are shown as stale, a stop the operator gave is sent
// when the line answers again, lever and start requests are dropped visibly, leave lines wait
// for the line, and after a lost device another ECU on the same line is a new connection.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "live/AppLiveAccess.h"
#include "live/GpsDecoder.h"
#include "live/LiveCycle.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/ConnectionCheck.h"
#include "session/CoreObjects.h"
#include "session/LeaveQueue.h"
#include "session/PulseControl.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

class LiveOutageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu_.UseFixedPath(&error) && ecu_.Start(&error)) << error.toStdString();
        core_ = std::make_unique<CoreObjects>(notifier_, dir_.filePath(QStringLiteral("outage.ini")), Timings::Short());
        core_->Ports().SetOverride(1, ecu_.DevicePath());
        InstallMenuNames(core_->Menus());
        ReadAllMenus(Channel(), core_->Menus(), core_->CurrentModes());
        access_ = std::make_unique<AppLiveAccess>(core_->Context());
        cycle_ = std::make_unique<LiveCycle>(Channel(), *access_, gps_);
        cycle_->SetLeaveQueue(&core_->Leave());
        cycle_->SetPcControlMemory(&core_->PcControl());
        cycle_->Load();
        cycle_->StartUp();
    }

    CommandChannel& Channel() { return core_->Channel(); }

    // PC control on, speed control mode, engine started and running.
    void RunUnderPcControl()
    {
        ecu_.SetFuelRest(800);
        cycle_->Control().SetAlternateControl(true);
        cycle_->Control().SetRemoteControl(true);
        cycle_->FastTick();
        ASSERT_TRUE(ecu_.PcControl());
        cycle_->Control().ClickStart();
        cycle_->FastTick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                ecu_.AdvanceTime(1.0);
                cycle_->FastTick();
                return ecu_.TurbineState() == 7 || ecu_.TurbineState() == 11;
            },
            15000));
    }

    QStringList ReceivedWith(const QString& mnemonic) const
    {
        QStringList out;
        for (const QString& line : ecu_.ReceivedLines())
            if (line.section(u',', 1, 1) == mnemonic)
                out << line;
        return out;
    }

    QTemporaryDir dir_;
    sim::VirtualEcu ecu_;
    RecordingNotifier notifier_;
    std::unique_ptr<CoreObjects> core_;
    std::unique_ptr<AppLiveAccess> access_;
    GpsAltitudeStats gps_;
    std::unique_ptr<LiveCycle> cycle_;
};

TEST_F(LiveOutageTest, AStopGivenDuringAnOutageIsSentWhenTheLineAnswersLeversAreDropped)
{
    RunUnderPcControl();
    const double rpmShown = cycle_->Display().rpmReadout;
    ecu_.CutCable(true);
    cycle_->FastTick();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            cycle_->FastTick();
            return cycle_->Display().stale;
        },
        5000))
        << "a second without a good reply shows the values as stale";
    EXPECT_FALSE(cycle_->Display().actLed);
    EXPECT_EQ(cycle_->Display().rpmReadout, rpmShown) << "the last good value stays, marked stale";

    cycle_->Control().SetThrottleLever(80);
    cycle_->FastTick();
    EXPECT_TRUE(cycle_->Display().linkNote.contains(QLatin1String("throttle"))) << cycle_->Display().linkNote.toStdString();
    cycle_->Control().ClickStart(); // the engine runs: this click is the stop
    cycle_->FastTick();
    EXPECT_TRUE(cycle_->Display().stopPending);
    EXPECT_FALSE(cycle_->Display().turbStartOn) << "\"Stop Turbine\" stays while the stop waits for the line";
    cycle_->Control().EmergencyStop();
    cycle_->FastTick();
    EXPECT_FALSE(cycle_->Display().turbStartOn) << "nor does the emergency-stop key flip it to \"Start Turbine\"";
    EXPECT_FALSE(cycle_->Display().linkNote.contains(QLatin1String("answers again"))) << cycle_->Display().linkNote.toStdString();

    ecu_.ClearReceived();
    ecu_.CutCable(false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            cycle_->FastTick();
            return !ReceivedWith(QStringLiteral("TCO")).isEmpty();
        },
        5000));
    // The first reply after the stop still reports the engine running: the stop stays pending.
    ecu_.ReplaceNextReply("1,HS,OK,98000,610,1.30,7,60\r");
    cycle_->FastTick();
    EXPECT_TRUE(cycle_->Display().stopPending);
    EXPECT_FALSE(cycle_->Display().turbStartOn);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            cycle_->FastTick();
            return !cycle_->Display().stopPending;
        },
        5000));
    EXPECT_TRUE(cycle_->Display().turbStartOn) << "once the engine is reported slowing down, Start is offered";
    EXPECT_FALSE(cycle_->Display().stale);
    EXPECT_EQ(ReceivedWith(QStringLiteral("TCO")), QStringList{"1,TCO,0"}) << "the stop goes out once";
    EXPECT_TRUE(ReceivedWith(QStringLiteral("WRP")).isEmpty()) << "the lever of the outage is never replayed";
    ecu_.AdvanceTime(5);
    EXPECT_NE(ecu_.TurbineState(), 7) << "the engine was stopped";
}

TEST_F(LiveOutageTest, LeaveLinesOfAnOutageGoOutWhenTheLineAnswersAgain)
{
    RunUnderPcControl();
    ecu_.CutCable(true);
    cycle_->RequestClose();
    cycle_->Unload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core_->Leave().Flushing() && core_->Leave().HasPending(); }, 10000));
    EXPECT_TRUE(core_->Leave().Pending().contains("0,WSM,0"));
    EXPECT_TRUE(ecu_.PcControl()) << "nothing reached the ECU";

    ecu_.CutCable(false);
    ecu_.ClearReceived();
    ASSERT_TRUE(RunConnectionCheck(core_->Context()));
    EXPECT_FALSE(core_->Leave().HasPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 2000)) << "the end of PC control arrived";
    QStringList lines = ecu_.ReceivedLines();
    lines.removeAll(QString()); // the probe's bare carriage returns
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "1,SER,18,0,6083") << "the leave lines go first";
}

TEST_F(LiveOutageTest, AWindowOpenedOnAnEcuStillUnderPcControlShowsItAndStopsTheEngine)
{
    RunUnderPcControl();
    ecu_.CutCable(true);
    cycle_->RequestClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core_->Leave().Flushing() && core_->Leave().HasPending(); }, 10000));
    ASSERT_TRUE(ecu_.PcControl());

    // Opened again while the line is still down: the window shows PC control and offers Stop.
    LiveCycle again(Channel(), *access_, gps_);
    again.SetLeaveQueue(&core_->Leave());
    again.SetPcControlMemory(&core_->PcControl());
    again.Load();
    EXPECT_TRUE(again.Display().remoteOn);
    EXPECT_TRUE(again.Display().turbStartVisible);
    EXPECT_FALSE(again.Display().turbStartOn) << "the button offers the stop";
    EXPECT_FALSE(again.Display().linkNote.isEmpty());
    EXPECT_FALSE(core_->Leave().HasPending()) << "the window owns PC control again; its own close hands it back";

    ecu_.CutCable(false);
    ecu_.ClearReceived();
    again.StartUp();
    again.FastTick();
    EXPECT_TRUE(again.Display().remoteOn);
    EXPECT_FALSE(again.Display().turbStartOn) << "the engine runs: Stop stays available";
    again.Control().ClickStart();
    again.FastTick();
    EXPECT_EQ(ReceivedWith(QStringLiteral("TCO")), QStringList{"1,TCO,0"});
    again.Unload();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 5000)) << "closing hands the ECU back";

    // With the hand-back delivered, the next opening shows the radio in control.
    LiveCycle third(Channel(), *access_, gps_);
    third.SetLeaveQueue(&core_->Leave());
    third.SetPcControlMemory(&core_->PcControl());
    third.Load();
    EXPECT_FALSE(third.Display().remoteOn);
    third.Unload();
}

TEST_F(LiveOutageTest, AfterALostDeviceAnotherEcuOnTheLineIsANewConnection)
{
    RunUnderPcControl();
    core_->Leave().Queue({QStringLiteral("1,SER,18,0,6083")}); // a leave line still owed to this ECU
    ecu_.HangUp();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            cycle_->FastTick();
            return Channel().Quarantined();
        },
        5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core_->Leave().Flushing(); }, 5000));

    // The line comes back with another unit on it.
    const QString before = core_->Identity().EcuSerial;
    ecu_.SetSerial(QStringLiteral("7777"));
    QString error;
    const QString path = ecu_.Restart(&error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    core_->Ports().SetOverride(1, path);
    ecu_.ClearReceived();

    cycle_->Control().SetThrottleLever(60);
    cycle_->FastTick();
    EXPECT_TRUE(cycle_->Display().foreignEcu);
    EXPECT_EQ(core_->Identity().EcuSerial, "7777");
    EXPECT_FALSE(core_->Leave().HasPending()) << "lines meant for the old ECU are dropped";
    ASSERT_FALSE(notifier_.messages.isEmpty());
    EXPECT_TRUE(notifier_.messages.last().contains(before)) << notifier_.messages.last().toStdString();

    EXPECT_TRUE(core_->Identity().EcuInfoText().contains(QLatin1String("SN: 7777")))
        << "the main window names the new ECU at once: " << core_->Identity().EcuInfoText().toStdString();
    // The new unit was never under PC control here: the switch shows the radio, greyed, and
    // no engine button is offered.
    EXPECT_FALSE(cycle_->Display().remoteOn);
    EXPECT_FALSE(cycle_->Display().pcControlAvailable);
    EXPECT_FALSE(cycle_->Display().turbStartVisible);

    // Before the identity was read nothing but the probe and the identity read went out, and
    // no engine command goes to the new unit, nor does a button change for one.
    const bool buttonBefore = cycle_->Display().turbStartOn;
    cycle_->Control().ClickStart();
    EXPECT_EQ(cycle_->Display().turbStartOn, buttonBefore);
    cycle_->Control().EmergencyStop();
    EXPECT_EQ(cycle_->Display().turbStartOn, buttonBefore);
    cycle_->FastTick();
    EXPECT_TRUE(cycle_->Display().linkNote.startsWith(QLatin1String("Not sent to another ECU"))) << cycle_->Display().linkNote.toStdString();
    // Closing leaves nothing for it: the window's lines were meant for the ECU before.
    EXPECT_TRUE(cycle_->LeaveLines().isEmpty());
    cycle_->Unload();
    EXPECT_FALSE(core_->Leave().HasPending());
    for (const QString& line : ecu_.ReceivedLines()) {
        const QString mnemonic = line.section(u',', 1, 1);
        EXPECT_FALSE(QStringList({"WTH", "WRP", "TCO", "WAU", "WSM", "SER"}).contains(mnemonic))
            << "an engine command to another ECU: " << line.toStdString();
    }
}

TEST_F(LiveOutageTest, PulseConstantsOfAnEarlierOpeningServeTheSameEcuOnly)
{
    PcControlMemory& memory = core_->PcControl();
    {
        LiveCycle first(Channel(), *access_, gps_);
        first.SetPcControlMemory(&memory);
        ecu_.ReplaceNextReply("1,HS,OK,2200,2600,4100,2000,3000,4000\r");
        first.Load();
        ASSERT_EQ(first.Pulses().PulseIdle, 2600);
        first.Unload();
    }
    // The next opening's pulse read fails: the constants this ECU gave before still hold.
    LiveCycle second(Channel(), *access_, gps_);
    second.SetPcControlMemory(&memory);
    for (int i = 0; i < 3; ++i)
        ecu_.ReplaceNextReply("\x13\x8f?\r");
    second.Load();
    EXPECT_EQ(second.Pulses().PulseIdle, 2600);
    second.StartUp();
    ecu_.ClearReceived();
    second.Control().SetRemoteControl(true);
    second.FastTick();
    EXPECT_TRUE(ReceivedWith(QStringLiteral("WTH")).contains("1,WTH,2600")) << ReceivedWith(QStringLiteral("WTH")).join(' ').toStdString();
    second.Unload();

    // Another ECU whose constants cannot be read starts from nothing: no PC control.
    ecu_.SetSerial(QStringLiteral("9191"));
    LiveCycle third(Channel(), *access_, gps_);
    third.SetPcControlMemory(&memory);
    for (int i = 0; i < 3; ++i)
        ecu_.ReplaceNextReply("\x13\x8f?\r");
    third.Load();
    EXPECT_EQ(third.Pulses().PulseIdle, 3000) << "the defaults, not the other ECU's constants";
    EXPECT_FALSE(third.Control().Allowed());
    ecu_.ClearReceived();
    third.Control().SetRemoteControl(true);
    third.FastTick();
    EXPECT_FALSE(third.Display().remoteOn);
    EXPECT_FALSE(third.Display().linkNote.isEmpty());
    EXPECT_TRUE(ReceivedWith(QStringLiteral("WSM")).isEmpty()) << "PC control was not switched on";
}

} // namespace
} // namespace corvane
