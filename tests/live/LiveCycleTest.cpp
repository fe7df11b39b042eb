// The live poll cycle against a scripted ECU: command order of the ticks, decoding into the
// display, state memory, PC control, the start sequence, the loop, closing and faults.
#include "support/FakeEcuAccess.h"

#include "common/Notifier.h"
#include "live/LiveCycle.h"
#include "support/Printers.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::ScriptedPort;
using test::FakeEcuAccess;

// Fixture that drives the cycle step by step through `Load`, `StartUp`, `FastTick` and `SlowTick`.
// The tests that call `Run` use the event loop instead.
class LiveCycleTest : public ::testing::Test {
protected:
    LiveCycleTest()
    {
        port.AnswerLikeALiveEcu();
        // The slow tick reads fail-safe time (3,6) and count (3,5), then fuel rest (1,2) and flow
        // (1,3). RPM Minimum and Maximum give the set-point range, 35000 to 115000.
        port.params = {
            {0, 0, QStringLiteral("EGT"), 600},
            {1, 2, QStringLiteral("Fuel rest (ml)"), 780},
            {1, 3, QStringLiteral("FuelFlow ml/min"), 123.45},
            {1, 4, QStringLiteral("Tank size"), 1500},
            {2, 0, QStringLiteral("RPM Minimum"), 35000},
            {2, 1, QStringLiteral("RPM Maximum"), 115000},
            {3, 5, QStringLiteral("FailSafe Count"), 3},
            {3, 6, QStringLiteral("FailSafeTime (s)"), 0.5},
        };
        // The RAC fields are rpm, EGT, pump, state and throttle. State 7 counts as running in the
        // tests below.
        port.byMnemonic[QStringLiteral("RAC")] = {QStringLiteral("1,HS,OK,12560,455,0.32,7,40")};
        port.byMnemonic[QStringLiteral("RFI")] = {QStringLiteral("1,HS,OK,150.5,820,60000,7.9,3725")};
        port.byMnemonic[QStringLiteral("RAI")] = {QStringLiteral("1,HS,OK,88,90,1200,140,75")};
        port.byMnemonic[QStringLiteral("RSS")] = {QStringLiteral("1,HS,OK,0,0,66")};
        port.byMnemonic[QStringLiteral("RSY")] = {QStringLiteral("1,HS,OK,0,0,1023")};
        port.byMnemonic[QStringLiteral("RI1")] = {QStringLiteral("1,HS,OK,0,0,0,65")};
        // The tests below use the first three values as the minimum, idle and maximum pulse: 2200,
        // 2600 and 3800.
        port.byMnemonic[QStringLiteral("RSP")] = {QStringLiteral("1,HS,OK,2200,2600,3800,2000,0,4000")};
        access.identity.EcuType = QStringLiteral("TM04");
    }

    // Window load and start-up with the given firmware; the recording starts afterwards.
    void Start(bool acs)
    {
        access.identity.AcsFlag = acs;
        access.identity.CapFlag2 = acs;
        cycle.Load();
        cycle.StartUp();
        port.ClearReceived();
    }
    void SetRac(const QString& reply) { port.byMnemonic[QStringLiteral("RAC")] = {reply}; }

    ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    FakeEcuAccess access{channel, port};
    GpsAltitudeStats gpsStats;
    LiveCycle cycle{channel, access, gpsStats};
};

TEST_F(LiveCycleTest, FastTickOrderWithAcsFirmware)
{
    Start(true);
    EXPECT_TRUE(cycle.Display().showAirSpeed);
    EXPECT_TRUE(cycle.Display().showBattery);
    EXPECT_FALSE(cycle.Display().showBatteryVisible);
    EXPECT_TRUE(cycle.Display().alternate);
    cycle.FastTick();
    EXPECT_EQ(port.Received(), (QStringList{"1,RAC,1", "1,RAI,0", "1,RFI,0"}));
    // RFI gives set speed, battery and fuel; RAI the air speed figures.
    EXPECT_DOUBLE_EQ(cycle.Display().setRpmNeedle, 60);
    EXPECT_DOUBLE_EQ(cycle.Display().battery, 7.9);
    EXPECT_DOUBLE_EQ(cycle.Display().airSpeed, 88);
    EXPECT_DOUBLE_EQ(cycle.Display().airSpeedSet, 90);
    EXPECT_EQ(cycle.Display().distanceLine, QStringLiteral("Distance:  1200, MaxSpeed= 140, AvgSpeed= 75"));

    // With the GPS tick due, the three GPS reads follow the engine reads.
    port.ClearReceived();
    // Set by hand in place of the GPS timer. The fast tick reads RG2, RG1 and RG3 right after RAC
    // and then clears the flag.
    cycle.GpsTickDue = true;
    cycle.FastTick();
    EXPECT_EQ(port.Received(), (QStringList{"1,RAC,1", "1,RG2,1", "1,RG1,1", "1,RG3,1", "1,RAI,0", "1,RFI,0"}));
    EXPECT_FALSE(cycle.GpsTickDue);
}

TEST_F(LiveCycleTest, FastTickOrderWithoutAcsFirmware)
{
    Start(false);
    EXPECT_FALSE(cycle.Display().alternateVisible);
    cycle.FastTick();
    EXPECT_EQ(port.Received(), QStringList{"1,RAC,1"}) << "air speed and battery are unticked";

    port.ClearReceived();
    cycle.SetShowAirSpeed(true);
    cycle.SetShowBattery(true);
    cycle.FastTick();
    EXPECT_EQ(port.Received(), (QStringList{"1,RAC,1", "1,RSS,0", "1,RSY,0"}));
    // The battery is worked out from the RSY reply of 1023.
    EXPECT_NEAR(cycle.Display().battery, 14.307, 1e-9);
    EXPECT_DOUBLE_EQ(cycle.Display().airSpeed, 66);
    EXPECT_TRUE(cycle.Display().distanceLine.isEmpty());
}

TEST_F(LiveCycleTest, RacDecodesIntoGaugesAndCharts)
{
    Start(false);
    QSignalSpy points(&cycle, &LiveCycle::PointAdded);
    cycle.FastTick();
    const LiveDisplay& d = cycle.Display();
    EXPECT_DOUBLE_EQ(d.rpmNeedle, 12.56);
    // The readout keeps whole hundreds: 12560 becomes 12500. The chart gets the readout, and its
    // bottom is 5% lower.
    EXPECT_DOUBLE_EQ(d.rpmReadout, 12500);
    EXPECT_DOUBLE_EQ(d.egt, 455);
    EXPECT_DOUBLE_EQ(d.pump, 0.32);
    EXPECT_TRUE(d.pumpLed);
    EXPECT_TRUE(d.actLed);
    EXPECT_EQ(d.stateName, QStringLiteral("RUN..."));
    EXPECT_EQ(d.turbAddress, QStringLiteral("1"));
    ASSERT_EQ(cycle.Series(LiveSeries::Rpm).Points().size(), 1);
    EXPECT_DOUBLE_EQ(cycle.Series(LiveSeries::Rpm).Points()[0].y(), 12500);
    EXPECT_DOUBLE_EQ(cycle.Series(LiveSeries::Rpm).YMin(), 12500 * 0.95);
    EXPECT_DOUBLE_EQ(cycle.Series(LiveSeries::Egt).Points()[0].y(), 455);
    // Air speed unticked: both needles 0, no read, but the chart still gets the last value.
    EXPECT_DOUBLE_EQ(d.airSpeed, 0);
    EXPECT_DOUBLE_EQ(d.airSpeedSet, 0);
    EXPECT_EQ(cycle.Series(LiveSeries::AirSpeed).Points().size(), 1);
    // One point each for rpm, EGT and air speed.
    EXPECT_EQ(points.count(), 3);
    // PC control off: the throttle lever follows RAC field 7.
    EXPECT_DOUBLE_EQ(d.throttle, 40);
    EXPECT_FALSE(d.leversEditable);

    SetRac(QStringLiteral("1,HS,OK,50000,600,0.024,17,0"));
    cycle.FastTick();
    // The LED turned on at the first good reply and turns off at this second one.
    EXPECT_FALSE(d.actLed) << "the activity LED changes over at every good reply";
    EXPECT_FALSE(d.pumpLed);
    EXPECT_EQ(d.stateName, QStringLiteral("SpeedCtrl")) << "state 17 shows state 13's name";
}

TEST_F(LiveCycleTest, FailedRacKeepsGaugesAndLed)
{
    Start(false);
    cycle.FastTick();
    // A refused read, and a reply without all five values (none is made up for the gauges).
    for (const char* rac : {"1,HS,UC", "1,HS,OK,9000,300"}) {
        SetRac(QLatin1String(rac));
        cycle.FastTick();
        // Neither a refused reply nor a short one changes the readouts, the LED or the chart.
        EXPECT_DOUBLE_EQ(cycle.Display().rpmReadout, 12500) << rac;
        EXPECT_DOUBLE_EQ(cycle.Display().egt, 455) << rac;
        EXPECT_TRUE(cycle.Display().actLed) << rac;
        EXPECT_EQ(cycle.Series(LiveSeries::Rpm).Points().size(), 1) << rac;
    }
}

TEST_F(LiveCycleTest, StoppingEngineResetsAuxiliarySwitchOnce)
{
    Start(false);
    // State 7 (running). The next tick sends aux position 2 while the engine runs.
    SetRac(QStringLiteral("1,HS,OK,60000,600,1.2,7,50"));
    cycle.FastTick();
    cycle.Control().SetAuxPosition(2);
    cycle.FastTick();
    port.ClearReceived();
    SetRac(QStringLiteral("1,HS,OK,40000,500,0,8,0"));
    // The move from running to state 8 resets the auxiliary switch: position 0, and WAU 2000 is
    // sent.
    cycle.FastTick();
    EXPECT_EQ(cycle.Display().stateName, QStringLiteral("SlowDown"));
    EXPECT_EQ(cycle.Display().auxPosition, 0);
    EXPECT_EQ(port.Received({"WAU"}), QStringList{"1,WAU,2000"});
    port.ClearReceived();
    cycle.FastTick();
    EXPECT_TRUE(port.Received({"WAU"}).isEmpty()) << "state 8 again: nothing more";
    // The last state is remembered, so a repeated state 8 is not a new transition.
    EXPECT_EQ(cycle.LastState(), 8);
}

TEST_F(LiveCycleTest, EngineAlreadyOffDoesNotResetAuxiliarySwitch)
{
    Start(false);
    // Rpm 0 and state 0 from the first tick on: there was never a running state, so no reset is
    // sent.
    SetRac(QStringLiteral("1,HS,OK,0,20,0,0,0"));
    cycle.FastTick();
    EXPECT_TRUE(port.Received({"WAU"}).isEmpty());
}

TEST_F(LiveCycleTest, RemoteControlOnAndOff)
{
    Start(true);
    cycle.Control().SetRemoteControl(true);
    cycle.FastTick();
    // Turning PC control on with ACS firmware sends the idle pulse 2600, aux 3000 and then WSM 1.
    EXPECT_EQ(port.Received({"WTH", "WAU", "WSM", "TCO"}), (QStringList{"1,WTH,2600", "1,WAU,3000", "1,WSM,1"}));
    EXPECT_EQ(cycle.Display().auxPosition, 1);
    EXPECT_DOUBLE_EQ(cycle.Display().throttle, 0);
    EXPECT_DOUBLE_EQ(cycle.Display().trim, 100) << "the idle pulse sent is lever 0 with trim up";

    port.ClearReceived();
    cycle.FastTick();
    EXPECT_TRUE(cycle.Display().leversEditable);
    EXPECT_TRUE(cycle.Display().turbStartVisible);
    cycle.Control().SetRemoteControl(false);
    cycle.FastTick();
    EXPECT_EQ(port.Received({"WTH", "WAU", "WSM", "TCO"}), (QStringList{"1,WSM,0", "1,TCO,2"}));

    // Without ACS firmware no TCO follows.
    access.identity.AcsFlag = false;
    // Start-up runs again so that the cleared AcsFlag takes effect.
    cycle.StartUp();
    port.ClearReceived();
    cycle.Control().SetRemoteControl(true);
    cycle.FastTick();
    cycle.Control().SetRemoteControl(false);
    cycle.FastTick();
    EXPECT_EQ(port.Received({"WSM", "TCO"}), (QStringList{"1,WSM,1", "1,WSM,0"}));
}

TEST_F(LiveCycleTest, PulseFromLeverAndTrim)
{
    Start(false);
    cycle.Control().SetRemoteControl(true);
    cycle.FastTick();
    cycle.Control().SetTrimLever(100);
    cycle.FastTick(); // display step computes the trim pulse
    port.ClearReceived();
    // Lever 50 with the trim up: 2600 + 50% of (3800 - 2600) = 3200.
    cycle.Control().SetThrottleLever(50);
    cycle.FastTick();
    EXPECT_EQ(port.Received({"WTH"}), QStringList{"1,WTH,3200"});
    EXPECT_EQ(cycle.Display().throttlePulse, QStringLiteral("3200"));
}

TEST_F(LiveCycleTest, PulseConstantsReadAtLoadHoldWhileTheSerialIsUnknown)
{
    // The identity read gave no serial number: what RSP returned is still this ECU's.
    PcControlMemory memory;
    cycle.SetPcControlMemory(&memory);
    access.identity.EcuSerial.clear();
    Start(false);
    EXPECT_DOUBLE_EQ(cycle.Pulses().PulseMin, 2200);
    EXPECT_DOUBLE_EQ(cycle.Pulses().PulseIdle, 2600);
    EXPECT_DOUBLE_EQ(cycle.Pulses().PulseMax, 3800);
    // With no serial, the pulse constants are used for this run only and none are stored in the
    // memory.
    EXPECT_TRUE(memory.serial.isEmpty()); // nothing kept for the run under no serial
}

TEST_F(LiveCycleTest, ThrottleBeyondFullWithoutPcControl)
{
    Start(false);
    // A throttle field of 120 clamps the lever display to 100 but not the pulse. Each percent is
    // (3800 - 2600) / 100 = 12.
    SetRac(QStringLiteral("1,HS,OK,100000,700,2,7,120"));
    cycle.FastTick();
    EXPECT_DOUBLE_EQ(cycle.Display().throttle, 100);
    EXPECT_DOUBLE_EQ(cycle.Display().trim, 100);
    EXPECT_EQ(cycle.Display().throttlePulse, QStringLiteral("4040")); // 12 * 120 + 2600

    SetRac(QStringLiteral("1,HS,OK,100000,700,2,7,-25"));
    cycle.FastTick();
    EXPECT_DOUBLE_EQ(cycle.Display().throttle, 0);
    EXPECT_DOUBLE_EQ(cycle.Display().trim, 25); // pulse 2300 is a quarter up from 2200 to 2600
}

TEST_F(LiveCycleTest, SetpointModeSendsSpeed)
{
    Start(true);
    ASSERT_EQ(cycle.RpmMinInt(), 35000);
    ASSERT_EQ(cycle.RpmMaxInt(), 115000);
    cycle.Control().SetRemoteControl(true);
    cycle.FastTick();
    EXPECT_TRUE(cycle.Display().throttlePulse.isEmpty()) << "no set-point sent yet";
    port.ClearReceived();
    cycle.Control().SetThrottleLever(25);
    cycle.FastTick();
    // In set-point mode the lever maps onto the rpm range: 35000 + 25% of (115000 - 35000) =
    // 55000. No throttle pulse is sent.
    EXPECT_EQ(port.Received({"WRP", "WTH"}), QStringList{"1,WRP,55000"});
    cycle.FastTick();
    // The text shows the set-point only on the tick after it was sent.
    EXPECT_EQ(cycle.Display().throttlePulse, QStringLiteral("55000"));
}

TEST_F(LiveCycleTest, StartSequenceInPulseMode)
{
    channel.SetTimings(Timings()); // the program's own pauses are checked here
    Start(false);
    // Engine off (rpm 0, state 0), so the start button asks to start.
    SetRac(QStringLiteral("1,HS,OK,0,20,0,0,0"));
    cycle.Control().SetRemoteControl(true);
    cycle.FastTick();
    ASSERT_TRUE(cycle.Display().turbStartOn);
    port.ClearReceived();
    cycle.Control().ClickStart();
    EXPECT_TRUE(cycle.Control().StartRequested);
    cycle.FastTick();
    const QStringList control = port.Received({"WTH", "WAU", "TCO"});
    // Minimum pulse, aux low then high, idle, full, and back to idle.
    EXPECT_EQ(control, (QStringList{"1,WTH,2200", "1,WAU,2000", "1,WAU,3000", "1,WTH,2600", "1,WTH,3800", "1,WTH,2600"}));
    // The waits of 800, 600 and 1000 ms come after the second, fourth and fifth command.
    QVector<qint64> at;
    // Collects the receive times of the control lines only, in order, for the gap checks below.
    for (int i = 0; i < port.received.size(); ++i)
        if (control.contains(port.received[i]))
            at.append(port.receivedAt[i]);
    ASSERT_EQ(at.size(), 6);
    EXPECT_GE(at[2] - at[1], 800);
    EXPECT_GE(at[4] - at[3], 600);
    EXPECT_GE(at[5] - at[4], 1000);
    EXPECT_DOUBLE_EQ(cycle.Display().throttle, 0);
    EXPECT_DOUBLE_EQ(cycle.Display().trim, 100);
    EXPECT_EQ(cycle.Display().auxPosition, 1);
    EXPECT_FALSE(cycle.Display().turbStartOn);
}

TEST_F(LiveCycleTest, StartWhileRunningAndStopRules)
{
    Start(false);
    cycle.Control().SetRemoteControl(true);
    cycle.FastTick(); // state 7 (running)
    EXPECT_FALSE(cycle.Display().turbStartOn) << "running: the next click asks to stop";
    port.ClearReceived();
    cycle.Control().StartRequested = true;
    cycle.FastTick();
    // A start request while the engine runs sends TCO 1, even in pulse mode.
    EXPECT_EQ(port.Received({"TCO", "WTH", "WAU"}), QStringList{"1,TCO,1"}) << "engine not off: TCO even in pulse mode";

    port.ClearReceived();
    cycle.Control().ClickStart(); // off -> on: stop
    EXPECT_TRUE(cycle.Control().StopRequested);
    cycle.FastTick();
    // The stop in pulse mode sends the minimum pulse 2200 and aux 3000. The aux display shows
    // position 0.
    EXPECT_EQ(port.Received({"TCO", "WTH", "WAU"}), (QStringList{"1,WTH,2200", "1,WAU,3000"}));
    EXPECT_EQ(cycle.Display().auxPosition, 0);

    // A stop request with the engine off does nothing.
    SetRac(QStringLiteral("1,HS,OK,0,20,0,0,0"));
    cycle.FastTick();
    port.ClearReceived();
    cycle.Control().StopRequested = true;
    cycle.FastTick();
    EXPECT_TRUE(port.Received({"TCO", "WTH", "WAU"}).isEmpty());
}

TEST_F(LiveCycleTest, StartButtonVisibility)
{
    Start(false);
    cycle.FastTick();
    EXPECT_FALSE(cycle.Display().turbStartVisible) << "PC control off";
    cycle.Control().SetRemoteControl(true);
    // State 8 while the rotor still turns at 3000 rpm keeps the start button hidden.
    SetRac(QStringLiteral("1,HS,OK,3000,150,0,8,0")); // slowing down, still turning
    cycle.FastTick();
    EXPECT_FALSE(cycle.Display().turbStartVisible);
    EXPECT_TRUE(cycle.Display().turbStartOn) << "just began slowing down: the next click asks to start";
    SetRac(QStringLiteral("1,HS,OK,0,40,0,0,0"));
    cycle.FastTick();
    EXPECT_TRUE(cycle.Display().turbStartVisible);
}

TEST_F(LiveCycleTest, SlowTickWithoutAcsReadsRunTimeAndFuelParameters)
{
    Start(false);
    cycle.SlowTick();
    // RPA arguments are sent with spaces, as " 3, 6". The fail-safe reads come first, then RI1,
    // then the two fuel parameters.
    EXPECT_EQ(port.Received(), (QStringList{"1,RPA, 3, 6", "1,RPA, 3, 5", "1,RI1,", "1,RPA, 1, 2", "1,RPA, 1, 3"}));
    const LiveDisplay& d = cycle.Display();
    EXPECT_EQ(d.failSafeTime, QStringLiteral("0.5"));
    EXPECT_EQ(d.failSafeCount, QStringLiteral("3"));
    EXPECT_TRUE(d.failSafeCountRed);
    // The fourth RI1 field, 65 s, is 1 minute 5 seconds. With no whole hour, nothing is shown
    // before "h".
    EXPECT_EQ(d.runTime, QStringLiteral("h:1m:5s"));
    EXPECT_DOUBLE_EQ(d.tankSize, 1500);
    EXPECT_EQ(d.tankCaption, QStringLiteral("52%"));
    // 123.45 ml/min is printed with one decimal: 123.5.
    EXPECT_EQ(d.flowText, QStringLiteral("Flow=123.5 ml/min"));
    EXPECT_DOUBLE_EQ(cycle.Series(LiveSeries::FuelRest).Points()[0].y(), 780);

    // A failed RI1 ends the slow tick: no run time, no fuel points.
    port.SetParam(QStringLiteral("FailSafe Count"), 0);
    port.byMnemonic[QStringLiteral("RI1")] = {QStringLiteral("1,HS,NA")};
    port.ClearReceived();
    cycle.SlowTick();
    // A failed RI1 ends the tick after three reads. The new count of 0 already clears the red.
    EXPECT_EQ(port.Received(), (QStringList{"1,RPA, 3, 6", "1,RPA, 3, 5", "1,RI1,"}));
    EXPECT_FALSE(cycle.Display().failSafeCountRed);
    EXPECT_EQ(cycle.Series(LiveSeries::FuelRest).Points().size(), 1);
}

TEST_F(LiveCycleTest, SlowTickWithAcsUsesLastFuelRead)
{
    Start(true);
    cycle.FastTick();
    port.ClearReceived();
    cycle.SlowTick();
    // With ACS firmware only the two fail-safe reads go out. The run time of 3725 s (1h 2m 5s),
    // the flow 150.5 and the level 820 come from the RFI of the fast tick before.
    EXPECT_EQ(port.Received(), (QStringList{"1,RPA, 3, 6", "1,RPA, 3, 5"}));
    EXPECT_EQ(cycle.Display().runTime, QStringLiteral("1h:2m:5s"));
    EXPECT_EQ(cycle.Display().flowText, QStringLiteral("Flow=150.5 ml/min"));
    EXPECT_DOUBLE_EQ(cycle.Display().tankLevel, 820);
}

TEST_F(LiveCycleTest, GaugeScalesAndSmallEngines)
{
    Start(false);
    const LiveDisplay& d = cycle.Display();
    EXPECT_DOUBLE_EQ(d.rpmScaleMax, 125);
    EXPECT_DOUBLE_EQ(d.rpmBands[0].start, 30);
    EXPECT_DOUBLE_EQ(d.rpmBands[0].end, 120);
    EXPECT_DOUBLE_EQ(d.rpmBands[1].start, 120);
    EXPECT_DOUBLE_EQ(d.rpmBands[2].end, 30);
    EXPECT_FALSE(d.rotorVisible);

    access.identity.EcuType = QStringLiteral("TM22");
    cycle.StartUp();
    // The TM22 type gets a wider scale (180) and a higher upper band.
    EXPECT_DOUBLE_EQ(d.rpmScaleMax, 180);
    EXPECT_DOUBLE_EQ(d.rpmBands[1].start, 175);
    EXPECT_DOUBLE_EQ(d.rpmBands[0].start, 30);
}

TEST_F(LiveCycleTest, ShaftPowerEngines)
{
    port.params += {
        {4, 0, QStringLiteral("Turb-Ratio"), 4},
        {4, 1, QStringLiteral("TShaft GearRatio"), 2.5},
        {4, 2, QStringLiteral("LowLimit MaxRPM"), 43000},
        {4, 3, QStringLiteral("Limit-RPM Max."), 160000},
        {4, 4, QStringLiteral("WheelRpm MaxLim"), 90000},
    };
    port.byMnemonic[QStringLiteral("RS1")] = {QStringLiteral("1,HS,OK,50000,0,8000")};
    access.identity.EngineClass = 2;
    Start(true);
    const LiveDisplay& d = cycle.Display();
    EXPECT_TRUE(d.rotorVisible);
    EXPECT_FALSE(d.airSpeedVisible);
    EXPECT_DOUBLE_EQ(d.rotorScaleMax, 9000); // 90000 / 2.5 / 4
    EXPECT_DOUBLE_EQ(d.rotorBands[0].start, 4000); // (43000 - 3000) / 2.5 / 4
    cycle.FastTick();
    // Engine class 2 reads RS1 right after RAC.
    EXPECT_EQ(port.Received().mid(0, 2), (QStringList{"1,RAC,1", "1,RS1,1"}));
    EXPECT_DOUBLE_EQ(d.rotorNeedle, 2000);
    EXPECT_DOUBLE_EQ(d.rotorSetNeedle, 5000);

    // Class 1: gear ratio 1 whatever the ECU holds; no RS1.
    access.identity.EngineClass = 1;
    cycle.StartUp();
    EXPECT_DOUBLE_EQ(d.rotorScaleMax, 40000); // 160000 / 4
    // With gear ratio 1: (43000 - 3000) / 4 = 10000.
    EXPECT_DOUBLE_EQ(d.rotorBands[0].start, 10000);
    port.ClearReceived();
    cycle.FastTick();
    EXPECT_FALSE(port.Received().contains(QStringLiteral("1,RS1,1")));
    // The needles follow the rounded readout of 12500 and the RFI set speed of 60000, each divided
    // by the turbine ratio of 4.
    EXPECT_DOUBLE_EQ(d.rotorNeedle, 12500 / 4.0);
    EXPECT_DOUBLE_EQ(d.rotorSetNeedle, 60000 / 4.0);
}

TEST_F(LiveCycleTest, LoopServesTicksAndLeavesWithBroadcasts)
{
    access.identity.AcsFlag = true;
    cycle.Load();
    QSignalSpy unloaded(&cycle, &LiveCycle::Unloaded);
    // Closes once two fast ticks have run. The cycle is the context, so the connection lasts as
    // long as the cycle does.
    QObject::connect(&cycle, &LiveCycle::DisplayChanged, &cycle, [this] {
        if (cycle.FastTicks() >= 2)
            cycle.RequestClose();
    });
    cycle.Run();
    EXPECT_FALSE(cycle.Running());
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_GE(cycle.FastTicks(), 2);
    const QStringList lines = port.Received();
    ASSERT_GE(lines.size(), 3);
    // The leave lines are the last ones sent. With ACS firmware, TCO 2 follows WSM 0.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"1,SER,18,0,6083", "0,WSM,0", "0,TCO,2"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("1,RAC,1")));
    // A second unload (the window frame closed afterwards) broadcasts nothing more.
    cycle.Unload();
    // No new line is sent at all, so the leave lines were not sent again.
    EXPECT_EQ(port.Received().size(), lines.size());
}

TEST_F(LiveCycleTest, RemoteSwitchedOnWhileTheWindowLoadsIsServed)
{
    access.identity.AcsFlag = false;
    // The operator flips the switch while the pulse constants are being read.
    QTimer::singleShot(0, &cycle, [this] { cycle.Control().SetRemoteControl(true); });
    cycle.Load();
    ASSERT_TRUE(cycle.Display().remoteOn);
    QObject::connect(&cycle, &LiveCycle::DisplayChanged, &cycle, [this] {
        if (cycle.FastTicks() >= 2)
            cycle.RequestClose();
    });
    cycle.Run();
    // Exactly one WSM 1 from the served switch, then the WSM 0 of the leave.
    EXPECT_EQ(port.Received({"WSM"}), (QStringList{"1,WSM,1", "0,WSM,0"}))
        << "the switch shows PC control, so the ECU must have been told";
}

TEST_F(LiveCycleTest, CloseWhileTheWindowLoadsEndsTheRunOnce)
{
    access.identity.AcsFlag = true;
    QSignalSpy unloaded(&cycle, &LiveCycle::Unloaded);
    // The operator closes while the pulse constants are being read; a second close later only
    // ends a loop that should not have started.
    QTimer::singleShot(0, &cycle, [this] { cycle.RequestClose(); });
    // Fires only if a loop is still running 1500 ms later.
    QTimer::singleShot(1500, &cycle, [this] { cycle.RequestClose(); });
    cycle.Load();
    cycle.Run();
    EXPECT_FALSE(cycle.Running());
    EXPECT_EQ(unloaded.count(), 1);
    const QStringList lines = port.Received();
    EXPECT_FALSE(lines.contains(QStringLiteral("1,RAC,1"))) << "no polling after the close";
    // The leave goes out once, even though two closes were requested.
    EXPECT_EQ(lines.count(QStringLiteral("0,WSM,0")), 1);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"0,WSM,0", "0,TCO,2"})) << "broadcast after the last exchange";
}

TEST_F(LiveCycleTest, FaultInATurnAbandonsOnlyThatTurn)
{
    access.identity.AcsFlag = false;
    cycle.Load();
    // From the first fast tick on, every parameter re-read (the slow tick's first step) faults.
    QObject::connect(&cycle, &LiveCycle::PointAdded, &cycle, [this] { access.failReads = true; });
    // Closes once a slow tick has been abandoned and at least five fast ticks have run, so the
    // later ticks are shown to continue.
    test::WhenTrue(&cycle, [this] { return cycle.AbandonedTurns() >= 1 && cycle.FastTicks() >= 5; },
             [this] { cycle.RequestClose(); });
    cycle.Run();
    EXPECT_GE(cycle.AbandonedTurns(), 1);
    EXPECT_GE(cycle.FastTicks(), 5) << "fast ticks went on after the faulty slow tick";
    // The leave lines still go out after the faults. Without ACS they end with WSM 0.
    EXPECT_EQ(port.Received().mid(port.Received().size() - 2), (QStringList{"1,SER,18,0,6083", "0,WSM,0"}));
}

TEST_F(LiveCycleTest, SilentEcuKeepsGaugesAndStillCloses)
{
    access.identity.AcsFlag = true;
    cycle.Load();
    cycle.StartUp();
    cycle.FastTick();
    const double shown = cycle.Display().rpmReadout;
    port.silent = true;
    // Closes once the channel reports the time-out. The readout kept from the last good tick must
    // be unchanged.
    test::WhenTrue(&cycle, [this] { return channel.InfoText() == QStringLiteral("RS232 Error: Timeout"); },
             [this] { cycle.RequestClose(); });
    cycle.Run();
    EXPECT_FALSE(cycle.Running());
    EXPECT_DOUBLE_EQ(cycle.Display().rpmReadout, shown);
    EXPECT_EQ(channel.InfoText(), QStringLiteral("RS232 Error: Timeout"));
    // Even with the ECU silent, the leave lines are sent, ending with TCO 2.
    EXPECT_TRUE(port.Received().endsWith(QStringLiteral("0,TCO,2")));
}

} // namespace
} // namespace corvane
