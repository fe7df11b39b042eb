// The live poll cycle and window against the virtual ECU over a real serial port on its
// pseudo-terminal: what the ECU receives, and what the engine does under PC control.
#include "bench/live_rig.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "live/AppLiveAccess.h"
#include "live/LiveCsv.h"
#include "live/LiveCycle.h"
#include "widgets/AnalogGauge.h"
#include "live/ui/IstWerte.h"
#include "support/Printers.h"
#include "support/TestTimings.h"
#include "support/Wait.h"

#include <QTest>

#include <QLabel>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Runs LiveCycle and the IstWerte window end to end against the virtual ECU of a LiveRig, and
// checks both the command lines the ECU received and the resulting display values. SetUp reads the
// ECU identity and then clears the ECU's log, so each test sees only its own traffic. Each test
// calls Load and StartUp before ticking. A test that changes the ACS flag calls StartUp again
// before the next tick, and the commands sent on that tick follow the new flag. Received filters
// the log by the mnemonic in the second comma field, such as RAC in "1,RAC,1".
class LiveEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without an open rig every step below would fail, so the test stops here.
        ASSERT_TRUE(rig.ok);
        // The timings are set before the identity read, because that read already goes over the
        // channel.
        channel.SetTimings(test::VirtualEcuTimings());
        ReadEcuIdentity(channel, identity);
        // Clears the identity-read commands so they do not show up in Received.
        ecu.ClearReceived();
    }

    // The mnemonics of what the ECU received, in order, with these mnemonics only.
    QStringList Received(const QStringList& mnemonics = {}) const
    {
        QStringList out;
        for (const QString& line : ecu.ReceivedLines())
            if (mnemonics.isEmpty() || mnemonics.contains(line.section(u',', 1, 1)))
                out.append(line);
        return out;
    }
    // Fast ticks until the engine reports this state, at most `limit` ticks.
    bool TickUntilState(LiveCycle& cycle, int state, int limit)
    {
        // Waiting 100 ms between ticks gives the simulated engine time to change state.
        for (int i = 0; i < limit; ++i) {
            cycle.FastTick();
            if (cycle.Display().stateIndex == state)
                return true;
            channel.WaitMs(100);
        }
        return false;
    }

    LiveRig rig{115200, false};
    sim::VirtualEcu& ecu = rig.ecu;
    RecordingNotifier& notifier = rig.notifier;
    CommandChannel& channel = rig.channel;
    EcuIdentity& identity = rig.identity;
    AppContext& context = rig.context;
    GpsAltitudeStats& gpsStats = rig.gpsStats;
    AppLiveAccess access{context};
};

TEST_F(LiveEndToEndTest, FastTickCommandsWithAndWithoutAcsFirmware)
{
    // With ACS firmware the fast tick reads RAC, RAI and RFI, and the battery value comes from
    // RFI.
    LiveCycle cycle(channel, access, gpsStats);
    cycle.Load();
    ASSERT_TRUE(identity.AcsFlag);
    cycle.StartUp();
    ecu.ClearReceived();
    cycle.FastTick();
    EXPECT_EQ(Received(), (QStringList{"1,RAC,1", "1,RAI,0", "1,RFI,0"}));
    EXPECT_EQ(cycle.Display().stateName, QStringLiteral("--OFF--"));
    const double rfiBattery = cycle.Display().battery;
    EXPECT_GT(rfiBattery, 5.0) << "battery from RFI";

    identity.AcsFlag = false;
    // StartUp is repeated after the flag change, so the next tick uses the non-ACS reads RSS and
    // RSY.
    cycle.StartUp();
    cycle.SetShowAirSpeed(false);
    cycle.SetShowBattery(false);
    ecu.ClearReceived();
    cycle.FastTick();
    EXPECT_EQ(Received(), QStringList{"1,RAC,1"}) << "air speed and battery unticked";
    // With the battery read switched off, the shown battery value is 0 rather than the last
    // reading.
    EXPECT_EQ(cycle.Display().battery, 0) << "no battery read: the gauge drops to 0";
    cycle.SetShowAirSpeed(true);
    cycle.SetShowBattery(true);
    ecu.ClearReceived();
    cycle.FastTick();
    EXPECT_EQ(Received(), (QStringList{"1,RAC,1", "1,RSS,0", "1,RSY,0"}));
    // The RSY count and the RFI voltage agree to within 0.02 V.
    EXPECT_NEAR(cycle.Display().battery, rfiBattery, 0.02) << "battery from the RSY count";

    ecu.ClearReceived();
    cycle.SlowTick();
    // The slow tick sends five RI1 and RPA lines in total.
    EXPECT_EQ(Received({"RI1", "RPA"}).size(), 5) << "fail-safe time and count, RI1, fuel rest and flow";
    EXPECT_EQ(cycle.Display().tankCaption, QStringLiteral("100%"));
    EXPECT_EQ(cycle.Display().flowText, QStringLiteral("Flow= 0.0 ml/min"));
}

TEST_F(LiveEndToEndTest, PcControlStartsRunsAndStopsTheEngine)
{
    identity.AcsFlag = true;
    LiveCycle cycle(channel, access, gpsStats);
    cycle.Load();
    cycle.StartUp();
    cycle.Control().SetAlternateControl(false); // pulse mode
    cycle.Control().SetRemoteControl(true);
    cycle.FastTick();
    EXPECT_TRUE(ecu.PcControl());
    // Entering PC control sends the idle throttle and aux pulses and then WSM,1.
    EXPECT_EQ(Received({"WTH", "WAU", "WSM"}), (QStringList{"1,WTH,2400", "1,WAU,3000", "1,WSM,1"}));

    ecu.ClearReceived();
    cycle.Control().ClickStart();
    cycle.FastTick();
    // The start click sends a sequence of throttle and aux pulses within a single tick.
    EXPECT_EQ(Received({"WTH", "WAU", "TCO"}),
              (QStringList{"1,WTH,2000", "1,WAU,2000", "1,WAU,3000", "1,WTH,2400", "1,WTH,4000", "1,WTH,2400"}));
    ASSERT_NE(ecu.TurbineState(), 0) << "the radio start sequence starts the engine";
    // Advancing the simulated clock lets the engine spool up. Either state 11 or state 7
    // ("RUN...") counts as running.
    ecu.AdvanceTime(40);
    ASSERT_TRUE(TickUntilState(cycle, 11, 5) || cycle.Display().stateIndex == 7) << cycle.Display().stateName.toStdString();
    EXPECT_GT(cycle.Display().rpmReadout, 30000);
    EXPECT_FALSE(cycle.Display().turbStartOn) << "running: the next click asks to stop";

    // The lever moves on from idle: half throttle is well above the idle pulse.
    ecu.ClearReceived();
    cycle.Control().SetThrottleLever(50);
    cycle.FastTick();
    EXPECT_EQ(Received({"WTH"}), QStringList{"1,WTH,3200"});
    EXPECT_NE(ecu.TurbineState(), 0);

    ecu.ClearReceived();
    cycle.Control().ClickStart();
    cycle.FastTick();
    // The stop click sends throttle 2000 and aux 3000.
    EXPECT_EQ(Received({"WTH", "WAU", "TCO"}), (QStringList{"1,WTH,2000", "1,WAU,3000"}));
    ecu.AdvanceTime(1);
    cycle.FastTick();
    // Shortly after the stop the engine shows either "SlowDown" (8) or "--OFF--" (0).
    EXPECT_TRUE(cycle.Display().stateIndex == 8 || cycle.Display().stateIndex == 0) << cycle.Display().stateName.toStdString();

    ecu.ClearReceived();
    cycle.Control().SetRemoteControl(false);
    cycle.FastTick();
    // Leaving PC control sends WSM,0 followed by TCO,2.
    EXPECT_EQ(Received({"WSM", "TCO"}), (QStringList{"1,WSM,0", "1,TCO,2"}));
    EXPECT_FALSE(ecu.PcControl());
}

TEST_F(LiveEndToEndTest, SetpointModeSendsTheSpeedInTheEcuRange)
{
    LiveCycle cycle(channel, access, gpsStats);
    cycle.Load();
    cycle.StartUp();
    // Without changing the control mode, the cycle is in set-point mode.
    ASSERT_TRUE(cycle.Display().alternate);
    const qint32 low = cycle.RpmMinInt();
    const qint32 high = cycle.RpmMaxInt();
    ASSERT_GT(high, low);
    cycle.Control().SetRemoteControl(true);
    cycle.FastTick();
    ecu.ClearReceived();
    cycle.Control().SetThrottleLever(25);
    cycle.FastTick();
    // A quarter lever lands a quarter of the way up the ECU's speed range, using integer division.
    EXPECT_EQ(Received({"WRP"}), QStringList{QStringLiteral("1,WRP,%1").arg((high - low) / 4 + low)});
    // No notifier message means the ECU did not reject the set-point.
    EXPECT_TRUE(notifier.messages.isEmpty()) << "the ECU accepted the set-point";
}

TEST_F(LiveEndToEndTest, GpsReadsFillTheGpsFigures)
{
    LiveCycle cycle(channel, access, gpsStats);
    cycle.Load();
    cycle.StartUp();
    // Setting this flag makes the next fast tick read GPS, in the order RG2, RG1, RG3.
    cycle.GpsTickDue = true;
    ecu.ClearReceived();
    cycle.FastTick();
    EXPECT_EQ(Received({"RG1", "RG2", "RG3"}), (QStringList{"1,RG2,1", "1,RG1,1", "1,RG3,1"}));
    const GpsDisplay& gps = cycle.Display().gps;
    EXPECT_TRUE(gps.latitude.endsWith(u'N')) << gps.latitude.toStdString();
    EXPECT_TRUE(gps.longitude.endsWith(u'E'));
    EXPECT_TRUE(gps.time.startsWith(u' '));
    EXPECT_EQ(gps.time.count(u':'), 2);
}

TEST_F(LiveEndToEndTest, CsvRowsOfARunningEngine)
{
    QStringList lines;
    const LiveCsvResult result = RunLiveCsv(channel, identity.AcsFlag, 3, 50, [&](const QString& line) { lines << line; });
    EXPECT_EQ(result.rows, 3);
    // RunLiveCsv produces one header line and three data rows, and every row must have as many
    // columns as the header.
    ASSERT_EQ(lines.size(), 4);
    const int columns = int(lines[0].count(u',')) + 1;
    for (const QString& row : lines.mid(1)) {
        EXPECT_EQ(row.count(u',') + 1, columns) << row.toStdString();
        EXPECT_EQ(row.section(u',', 5, 5), QStringLiteral("--OFF--"));
    }
    // The CSV run issues the same first reads as the ACS fast tick.
    EXPECT_EQ(Received().mid(0, 3), (QStringList{"1,RAC,1", "1,RAI,0", "1,RFI,0"}));
}

TEST_F(LiveEndToEndTest, SilentEcuKeepsTheGaugesAndTheWindowStillCloses)
{
    IstWerte window(context, gpsStats);
    window.show();
    AnalogGauge* rpm = window.findChild<AnalogGauge*>(QStringLiteral("Rpm_Ana"));
    QLabel* state = window.findChild<QLabel*>(QStringLiteral("TurbineState_Label"));
    ASSERT_TRUE(rpm && state);
    bool silenced = false;
    // After two fast ticks the ECU is silenced. The window is closed only once the channel reports
    // a timeout.
    QObject::connect(&window.Cycle(), &LiveCycle::DisplayChanged, &window, [&] {
        if (!silenced && window.Cycle().FastTicks() >= 2) {
            silenced = true;
            ecu.SetSilent(true);
            test::WhenTrue(&window, [&] { return channel.InfoText() == QStringLiteral("RS232 Error: Timeout"); },
                     [&] { window.close(); });
        }
    });
    // Do_IstWerte returns only after the window has closed.
    window.Do_IstWerte();
    EXPECT_TRUE(silenced);
    EXPECT_EQ(state->text(), QStringLiteral("--OFF--")) << "the last good state stays";
    EXPECT_EQ(channel.InfoText(), QStringLiteral("RS232 Error: Timeout"));
    EXPECT_TRUE(window.isHidden());
    // The device records what reached it on its own thread.
    (void)QTest::qWaitFor([&] { return ecu.ReceivedLines().endsWith(QStringLiteral("0,TCO,2")); }, 3000);
    const QStringList lines = ecu.ReceivedLines();
    // Closing the window ends with the SER, WSM,0 and TCO,2 lines.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"1,SER,18,0,6083", "0,WSM,0", "0,TCO,2"}));
}

} // namespace
} // namespace corvane
