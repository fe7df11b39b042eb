// The measurement cycle: decoding of the engine values, instruments without reading, filter and
// stability, Auto Log and sampling, the figures that cannot be formed, no nested tick, failed
// exchanges.
#include "support/StandFakes.h"
#include "support/Printers.h"

#include "common/Notifier.h"
#include "session/TestProtocol.h"
#include "teststand/Correction.h"
#include "teststand/StandCycle.h"
#include "common/NumberText.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;

namespace {

// Each test builds one StandCycle wired to a fake ECU, fake meters, a StandProtocol over a
// TestProtocol, and a notifier that records messages and beeps. Nothing is shared between tests.
class StandCycleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The serial number is set after Load so that no loaded value replaces it. LogDataNow
        // refuses to log without one, so every test can log rows by hand.
        cycle.Load();
        cycle.Inputs().serialNumber = QStringLiteral("SN1");
    }
    // One engine refresh with its measurement, as when TurbineUpdateTimer has fired.
    void Measure(int times = 1)
    {
        for (int n = 0; n < times; ++n) {
            cycle.TurbineUpdateTick();
            cycle.ProcessTick();
        }
    }
    QStringList Rows() const { return stand.Rows(); }
    // Protocol rows are tab separated and padded, hence the trim. value() gives an empty string
    // for an index past the end instead of failing. Field 1 is SeqNo, 6 is F and 7 is F_COR, as
    // the tests below use them.
    QString Field(const QString& row, int index) const { return row.split(u'\t').value(index).trimmed(); }

    TestProtocol protocol;
    StandProtocol stand{protocol};
    RecordingNotifier notifier;
    test::FakeStandEcu ecu;
    test::FakeInstruments meters;
    // Members are built in declaration order, and cycle holds references to ecu, meters, stand and
    // notifier. It must stay declared after them, just as stand must stay after protocol.
    StandCycle cycle{ecu, meters, stand, notifier};
};

} // namespace

// Each engine value is cut down to its display step: 650 becomes 600 for Rpm1, 75099 becomes 75000
// for the set point, 125 shows as "120" and a flow of 123.9 as "123". The first three commands are
// the RAC, RFI and RS1 reads, in that order.
TEST_F(StandCycleFixture, EngineValuesAreRoundedAsTheDisplaysShowThem)
{
    ecu.racRpm = 650;
    ecu.rpm2 = 125;
    ecu.state = 25;
    ecu.setRpm = 75099;
    ecu.flow = 123.9;
    Measure();
    EXPECT_FLOAT_EQ(cycle.Rpm1(), 600);
    EXPECT_FLOAT_EQ(cycle.SetRpm1(), 75000);
    EXPECT_EQ(cycle.Display().rpm2, "120");
    EXPECT_EQ(cycle.Display().flow, "123");
    EXPECT_TRUE(cycle.Display().turbineState.startsWith("(22)= "));
    EXPECT_FALSE(cycle.Display().engineStale);
    EXPECT_EQ(ecu.sent.mid(0, 3), (QStringList{"1,RAC,1", "1,RFI,1", "1,RS1,1"}));
}

// The tolerance is in percent of the filtered value. For 1000 at 3, a deviation of 30 is still
// steady and 31 is not. For 5000, 151 is more than the allowed 150.
TEST_F(StandCycleFixture, FilterAndStability)
{
    struct Case {
        double tp2f, tp2, rpm2f, rpm2, tol;
        bool steady;
    } cases[] = {
        {1000, 1030, 5000, 5000, 3, true},  // 30 <= 30
        {1000, 1031, 5000, 5000, 3, false},
        {1000, 1000, 5000, 5151, 3, false},
        {0, 0, 0, 0, 3, true},              // a standing engine is steady
        {0, 1, 0, 0, 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandCycle::Steady(c.tp2f, c.tp2, c.rpm2f, c.rpm2, c.tol), c.steady) << c.tp2 << " " << c.rpm2;
    EXPECT_DOUBLE_EQ(StandCycle::Filtered(100, 200, 0), 200);      // weight 0: the raw value
    // Filtered(old, new, w) gives w·old + (1−w)·new, so 0.92·100 + 0.08·200 = 92 + 16 = 108.
    EXPECT_DOUBLE_EQ(StandCycle::Filtered(100, 200, 0.92), 108);
}

// With filter "0" every value equals its filtered value, so each measurement is steady and Auto
// Log writes one row per measurement. The three rows get SeqNo 1 to 3, and the next free number is
// 4.
TEST_F(StandCycleFixture, AutoLogLogsEverySteadyMeasurementWithItsSeqNo)
{
    cycle.Inputs().autoLog = true;
    cycle.Inputs().filter = QStringLiteral("0");
    cycle.Inputs().useForce = true;
    Measure(3);
    ASSERT_EQ(Rows().size(), 3);
    EXPECT_EQ(Field(Rows()[0], 1), "1");
    EXPECT_EQ(Field(Rows()[2], 1), "3");
    EXPECT_EQ(cycle.SeqNo(), 4);
    EXPECT_TRUE(protocol.Text().startsWith("Aquilon Engine Testprotocol\r\n"));
}

// A meter without a value makes the measurement unsteady, so Auto Log writes nothing. Only the
// force meter is flagged; the pressure meter still answers.
TEST_F(StandCycleFixture, SilentMeterIsNoReadingAndNothingIsLogged)
{
    cycle.Inputs().autoLog = true;
    cycle.Inputs().filter = QStringLiteral("0");
    cycle.Inputs().useForce = true;
    cycle.Inputs().usePressure = true;
    meters.force.reset();
    Measure(2);
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(cycle.Display().stable);
    EXPECT_EQ(cycle.Display().force, kNoFigure);
    EXPECT_TRUE(cycle.Display().forceFault);
    EXPECT_FALSE(cycle.Display().pressureFault);
    EXPECT_TRUE(cycle.Display().instrumentFault.contains("force meter"));

    // A hand-logged row marks the missing reading instead of writing 0; SeqNo counts it.
    cycle.LogDataNow();
    // The dashes cover the raw force, the corrected force and FP2. The ambient pressure 997 still
    // comes from the inputs. The hand-logged row uses SeqNo 1 and beeps once.
    ASSERT_EQ(Rows().size(), 1);
    const QStringList fields = Rows()[0].split(u'\t');
    EXPECT_EQ(fields[6].trimmed(), "----"); // F(N)
    EXPECT_EQ(fields[7].trimmed(), "----"); // F_COR
    EXPECT_EQ(fields[11].trimmed(), "----"); // FP2
    EXPECT_EQ(fields[13].trimmed(), "997");  // P(mbar)
    EXPECT_EQ(cycle.SeqNo(), 2);
    EXPECT_EQ(notifier.beeps, 1);

    // The meter answers again: the figure is back and logging goes on.
    meters.force = 50.0f;
    // Auto Log is still on, so the first measurement with a reading writes the second row.
    Measure();
    EXPECT_EQ(Rows().size(), 2);
    EXPECT_FALSE(cycle.Display().forceFault);
}

// Without a serial number LogDataNow only shows the message. No row is written and SeqNo stays at
// 1.
TEST_F(StandCycleFixture, LogDataNowWantsASerialNumber)
{
    cycle.Inputs().serialNumber.clear();
    cycle.LogDataNow();
    EXPECT_EQ(notifier.messages, QStringList{"Enter serial number!"});
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(cycle.SeqNo(), 1);
}

// Each case is one sampling run. Every Measure takes one sample until takeSamples drops, and the
// loop stops after 6 measurements at most. The button stays disabled while the run lasts.
TEST_F(StandCycleFixture, SamplingWithAndWithoutAveraging)
{
    struct Case {
        const char* what;
        bool averaging;
        const char* samples;
        int rows;
    } cases[] = {
        {"every sample a row", false, "3", 3},
        {"one averaged row", true, "3", 1},
        {"no samples: the run ends at once", false, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows of the previous case are cleared, so Rows() counts only this run.
        stand.Restart();
        cycle.Inputs().filter = QStringLiteral("0");
        cycle.Inputs().useForce = true;
        cycle.Inputs().averaging = c.averaging;
        cycle.Inputs().noOfSamples = QLatin1String(c.samples);
        const int seq = cycle.SeqNo();
        cycle.SetTakeSamples(true);
        EXPECT_FALSE(cycle.Inputs().takeSamplesEnabled);
        float force = 90.0f;
        for (int n = 0; n < 6 && cycle.Inputs().takeSamples; ++n) {
            meters.force = force;
            force += 10.0f;
            Measure();
        }
        EXPECT_FALSE(cycle.Inputs().takeSamples);
        EXPECT_TRUE(cycle.Inputs().takeSamplesEnabled);
        EXPECT_EQ(cycle.Inputs().samples, "0");
        // Every row of one run shares the run's SeqNo. The run uses one number even when it writes
        // no row, as the case with 0 samples shows.
        ASSERT_EQ(Rows().size(), c.rows);
        for (const QString& row : Rows())
            EXPECT_EQ(Field(row, 1).toInt(), seq); // one SeqNo per run
        EXPECT_EQ(cycle.SeqNo(), seq + 1);
        if (c.averaging) {
            // The samples are 90, 100 and 110, whose mean is 100.00 in the F column.
            EXPECT_EQ(Field(Rows()[0], 6), "100.00"); // (90 + 100 + 110) / 3
        }
    }
}

// Gear ratio 0 or a lever arm that is not a number leaves only FP2 without a figure. An ambient
// pressure of 0 or one that is not a number leaves no ISA factor, so every corrected figure shows
// dashes.
TEST_F(StandCycleFixture, FiguresThatCannotBeFormedAreDashesNeverInfinite)
{
    cycle.Inputs().useForce = true;
    cycle.Inputs().useTorque = true;
    meters.torque = 2.0f;
    ecu.rpm2 = 3000;
    struct Case {
        const char* what;
        const char* l;
        const char* i;
        const char* pressure;
        bool fp2, factor;
    } cases[] = {
        {"all good", "0.27", "2.99", "997", true, true},
        {"gear ratio 0", "0.27", "0", "997", false, true},
        {"lever arm not a number", "abc", "2.99", "997", false, true},
        {"ambient pressure 0", "0.27", "2.99", "0", true, false},
        {"ambient pressure not a number", "0.27", "2.99", "x", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cycle.Inputs().l = QLatin1String(c.l);
        cycle.Inputs().i = QLatin1String(c.i);
        cycle.Inputs().ambientPressure = QLatin1String(c.pressure);
        Measure();
        const StandDisplay& d = cycle.Display();
        EXPECT_EQ(d.fp2 != kNoFigure, c.fp2);
        EXPECT_EQ(d.force != kNoFigure, c.factor);
        EXPECT_EQ(d.torque != kNoFigure, c.factor);
        EXPECT_EQ(d.tp2 != kNoFigure, c.factor);
        EXPECT_EQ(cycle.Inputs().isaFactor != kNoFigure, c.factor);
        for (const QString& text : {d.force, d.fp2, d.torque, d.tp2, cycle.Inputs().isaFactor, cycle.Inputs().totalFactor}) {
            EXPECT_FALSE(text.contains("inf", Qt::CaseInsensitive)) << text.toStdString();
            EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive)) << text.toStdString();
        }
        // The logged row must also carry no infinite value and no NaN, after the factors have been
        // worked out again from the same inputs.
        cycle.UpdateCorrectionFactors();
        cycle.LogDataNow();
        EXPECT_FALSE(Rows().last().contains("inf", Qt::CaseInsensitive));
        EXPECT_FALSE(Rows().last().contains("nan", Qt::CaseInsensitive));
    }
    // FP2 = 3000 x 100 x 0.27 / 9550 / 2.99 x 1000 = 2836.6 -> 2836; TP2 = 3000/60 x 2.05 x 2 x 3.1415 = 644
    cycle.Inputs().l = QStringLiteral("0.27");
    cycle.Inputs().i = QStringLiteral("2.99");
    cycle.Inputs().useIsa = false;
    cycle.Inputs().useTestStand = false;
    Measure();
    EXPECT_EQ(cycle.Display().fp2, "2836");
    EXPECT_EQ(cycle.Display().tp2, "644");
    // The meter gives 2.0 and both corrections are off, yet the torque shows 2.050. The 1.025 is
    // applied to the torque itself, and TP2 uses 2.05.
    EXPECT_EQ(cycle.Display().torque, "2.050");
}

// At 1013.25 mbar and 15 °C the total factor is exactly 1, formatted with a leading space. At 900
// mbar it is 1013.25/900 ≈ 1.1258. The fake's force of 100 then gives F_COR 112.58, and the
// display shows the corrected 112.6.
TEST_F(StandCycleFixture, NewAmbientValuesReachTheCorrectedForceColumn)
{
    cycle.Inputs().useForce = true;
    cycle.Inputs().useTestStand = false;
    cycle.Inputs().ambientPressure = QStringLiteral("1013.25");
    cycle.Inputs().ambientTemp = QStringLiteral("15");
    Measure();
    EXPECT_EQ(cycle.Inputs().totalFactor, " 1");
    cycle.Inputs().ambientPressure = QStringLiteral("900");
    Measure();
    const double isa = (1013.25 / 900) * (288.0 / 288);
    EXPECT_NEAR(PointNumber(cycle.Inputs().totalFactor).value(), isa, 1e-6);
    cycle.LogDataNow();
    EXPECT_EQ(Field(Rows().last(), 7), FormatPattern(100 * isa, "##0.00")); // F_COR
    EXPECT_EQ(cycle.Display().force, FormatPattern(100 * isa, "##0.0"));
}

TEST_F(StandCycleFixture, PeaksFollowTheCorrectedForceAndResetApart)
{
    cycle.Inputs().useForce = true;
    cycle.Inputs().useIsa = false;
    cycle.Inputs().useTestStand = false;
    ecu.rpm = 80000;
    ecu.egt = 600;
    Measure();
    meters.force = 50.0f;
    ecu.rpm = 50000;
    Measure();
    EXPECT_EQ(cycle.Display().maxThrust, "100.0");
    EXPECT_EQ(cycle.Display().maxRpm, "80000");
    cycle.ResetMaxThrust();
    EXPECT_EQ(cycle.Display().maxThrust, "0.0");
    EXPECT_EQ(cycle.Display().maxRpm, "80000");
}

// The force read takes 60 ms. The shots at 10, 20 and 30 ms each call ProcessTick while that read
// is still running. All three are skipped, so the meter is read once and only the first sees
// InTick.
TEST_F(StandCycleFixture, NoTickRunsInsideAnother)
{
    cycle.Inputs().useForce = true;
    meters.delayMs = 60;
    int inside = 0;
    // ProcessTimer falls due three times while the force read waits.
    QTimer::singleShot(10, [&] { cycle.ProcessTick(); inside += cycle.InTick(); });
    QTimer::singleShot(20, [&] { cycle.ProcessTick(); });
    QTimer::singleShot(30, [&] { cycle.ProcessTick(); });
    Measure();
    EXPECT_EQ(cycle.SkippedTicks(), 3);
    EXPECT_EQ(cycle.Ticks(), 1);
    EXPECT_EQ(meters.reads, 1);
    EXPECT_EQ(inside, 1);
}

// Failed exchanges keep the values. A set point given while the ECU does not answer, or one the
// ECU did not answer, is dropped and says so: it never reaches the engine after the outage.
TEST_F(StandCycleFixture, FailedExchangesKeepValuesAndSetPointsOfAnOutageAreDropped)
{
    // The failed read keeps Rpm1 at 70000 and marks the engine stale. Both set points given during
    // the outage are dropped rather than kept pending. The status names the later one, 30 %.
    ecu.rpm = 70000;
    Measure();
    ecu.silent = true;
    ecu.rpm = 10000;
    Measure(); // the outage begins with a failed engine read
    cycle.Inputs().rpmSet = QStringLiteral("90000");
    cycle.Sequencer().SetRpm();
    cycle.Sequencer().SetPercent();
    Measure();
    EXPECT_FLOAT_EQ(cycle.Rpm1(), 70000);
    EXPECT_TRUE(cycle.Display().engineStale);
    EXPECT_FALSE(cycle.SpeedRequestPending());
    EXPECT_FALSE(cycle.PercentRequestPending());
    EXPECT_EQ(cycle.Display().sequencerStatus, "Not sent, the ECU does not answer: 30 %.");
    ecu.silent = false;
    // The test expects the fresh 10000 rpm and a cleared stale mark only after two measurements
    // with the ECU answering again.
    Measure(2);
    EXPECT_FALSE(cycle.Display().engineStale);
    EXPECT_FLOAT_EQ(cycle.Rpm1(), 10000);

    // Its own exchange unanswered: not sent again either.
    ecu.beforeReply = [&](const QString& command) { ecu.silent = command.startsWith("1,WRP,"); };
    // Only the WRP exchange goes unanswered. It is sent once and not repeated when the ECU answers
    // again, and no WPE follows it.
    cycle.Sequencer().SetRpm();
    Measure();
    ecu.beforeReply = nullptr;
    ecu.silent = false;
    Measure(2);
    EXPECT_EQ(cycle.Display().sequencerStatus, "Not sent, the ECU does not answer: 90000 rpm.");
    EXPECT_EQ(ecu.Sent("WRP"), QStringList{"1,WRP,90000"});
    EXPECT_TRUE(ecu.Sent("WPE").isEmpty());
    EXPECT_TRUE(cycle.EngineAtSpeed()) << "an unanswered set point may still have reached the engine";
}

// askRetry is asked once per loss of the ECU. A Yes keeps the window, and further ticks while
// still lost do not ask again. A tick with the ECU back rearms the question.
TEST_F(StandCycleFixture, LostEcuAsksRetryOrCancel)
{
    int asked = 0;
    bool answer = true;
    cycle.askRetry = [&] {
        ++asked;
        return answer;
    };
    ecu.silent = true;
    ecu.comFailed = true;
    cycle.ProcessTick();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(cycle.CloseRequested());
    cycle.ProcessTick(); // still lost: asked once only
    EXPECT_EQ(asked, 1);
    ecu.silent = false;
    ecu.comFailed = true;
    cycle.ProcessTick(); // back
    ecu.silent = true;
    ecu.comFailed = true;
    answer = false;
    int closed = 0;
    QObject::connect(&cycle, &StandCycle::CloseRequestedByCycle, [&] { ++closed; });
    // The answer No emits CloseRequestedByCycle once. Later ticks while still lost neither ask nor
    // emit again.
    cycle.ProcessTick();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(closed, 1);
    // The window stays (its leave question answered No): the close is not asked for again.
    for (int n = 0; n < 30; ++n)
        cycle.ProcessTick();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(closed, 1);
}

TEST_F(StandCycleFixture, SerialNumberReadAndWrite)
{
    ecu.identity.EcuSerial = QStringLiteral("9876");
    // The read is only queued here; the next ProcessTick carries it out and copies the ECU serial
    // into the inputs.
    cycle.RequestSerialRead();
    cycle.ProcessTick();
    EXPECT_EQ(cycle.Inputs().serialNumber, "9876");
    cycle.Inputs().serialNumber = QStringLiteral("1234");
    cycle.RequestSerialWrite();
    cycle.ProcessTick();
    EXPECT_EQ(ecu.storedSerial, "1234");
    // The write sends WSN and then SER, both checked verbatim.
    EXPECT_EQ(ecu.sent.mid(ecu.sent.size() - 2), (QStringList{"1,WSN,1234,", "1,SER,51,1234,6083"}));
}

TEST_F(StandCycleFixture, SerialNumberWriteStoresAndConfirmsNothingUnlessTheEcuTookIt)
{
    // A blank serial or one with a comma is refused before anything is sent. A WSN the ECU refused
    // or left unanswered is never followed by SER, stores nothing, and leaves the fake's identity
    // serial unchanged.
    const struct { const char* what; const char* serial; bool refuse; bool silent; const char* message; const char* sent; } cases[] = {
        {"empty", "  ", false, false, "Enter serial number!", nullptr},
        {"with a comma", "12,3", false, false, "Enter serial number!", nullptr},
        {"refused", "1234", true, false, nullptr, "1,WSN,1234,"},
        {"unanswered", "1234", false, true, nullptr, "1,WSN,1234,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.messages.clear();
        ecu.sent.clear();
        ecu.storedSerial.clear();
        ecu.refused = c.refuse ? QStringList{"WSN"} : QStringList{};
        // Only the write goes unanswered.
        ecu.beforeReply = [&](const QString& command) { ecu.silent = c.silent && command.startsWith("1,WSN,"); };
        cycle.Inputs().serialNumber = QLatin1String(c.serial);
        cycle.RequestSerialWrite();
        cycle.ProcessTick();
        ecu.beforeReply = nullptr;
        ecu.silent = false;
        EXPECT_EQ(notifier.messages, c.message ? QStringList{c.message} : QStringList{});
        EXPECT_EQ(ecu.Sent("WSN"), c.sent ? QStringList{c.sent} : QStringList{});
        EXPECT_TRUE(ecu.Sent("SER").isEmpty());
        EXPECT_TRUE(ecu.storedSerial.isEmpty());
        EXPECT_EQ(ecu.identity.EcuSerial, "4711");
    }
}

// While the ECU answers, the periodic connection watch is one serial number read; the full
// probe runs when an exchange failed or another serial number answers.
TEST_F(StandCycleFixture, TheConnectionWatchIsOneIdentityReadWhileTheEcuAnswers)
{
    // While the ECU answers, 26 ticks from a fresh cycle contain exactly one RSN read and no full
    // connection check.
    constexpr int kWatchTicks = 26;
    const auto watch = [&] {
        ecu.sent.clear();
        for (int n = 0; n < kWatchTicks; ++n)
            cycle.ProcessTick();
    };
    watch();
    EXPECT_EQ(ecu.connects, 0);
    EXPECT_EQ(ecu.Sent("RSN"), QStringList{"1,RSN,1"});

    ecu.rsnSerial = QStringLiteral("815");
    watch();
    EXPECT_EQ(ecu.connects, 1) << "another serial number: the full connection check";
    ecu.rsnSerial.clear();

    ecu.silent = true;
    // The engine poll fails while the ECU is silent. The next ProcessTick, with the ECU answering
    // again, runs the full check, so connects goes from 1 to 2.
    cycle.TurbineUpdateTick();
    cycle.ProcessTick(); // the engine poll fails
    ecu.silent = false;
    cycle.ProcessTick();
    EXPECT_EQ(ecu.connects, 2) << "a failed exchange: the full connection check at the next tick";
}
