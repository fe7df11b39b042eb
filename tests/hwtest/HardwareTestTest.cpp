// The hardware test's timer logic against a scripted ECU: the lines each request puts on the
// line and their order within a tick, the display poll, the flow measurement and calibration,
// the line speed change and every way out of the test.
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "hwtest/HardwareTest.h"
#include "link/CommandChannel.h"
#include "support/ScriptedPort.h"
#include "support/Printers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <QLocale>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Echoes every line and answers it through `respond` (default "1,HS,OK"); records the lines.
class BenchPort : public test::ScriptedPort {
public:
    // Every line is recorded, then answered with its echo plus a reply. An empty reply from
    // respond is replaced by "1,HS,OK", so every request succeeds unless a test says otherwise.
    BenchPort()
    {
        deferAnswers = true;
        responder = [this](const QString& line) {
            lines << line;
            const QString reply = respond ? respond(line) : QString();
            return QStringList{line, reply.isEmpty() ? QStringLiteral("1,HS,OK") : reply};
        };
    }
    // Left unset, every line gets the default OK reply.
    std::function<QString(const QString&)> respond;
    // Every line written since the last clear, the display poll's reads included.
    QStringList lines;
    // Lines without the display poll's reads.
    QStringList Commands() const
    {
        // Filters out the poll reads, so a test compares only the lines its own requests caused.
        QStringList out;
        for (const QString& line : lines)
            if (!kPollReads.contains(line))
                out << line;
        return out;
    }
    // The five display-poll reads, in the order one poll sends them.
    static inline const QStringList kPollReads{"1,RAC,1", "1,RS1,1", "1,RSY,0", "1,RA1,1", "1,RG1,1"};
};

class HardwareTestTest : public ::testing::Test {
protected:
    // The clock is replaced so that the test sets time, in milliseconds, through `now`.
    HardwareTestTest()
    {
        channel.ComPort = 1;
        channel.Baudrate = 9600;
        test.clock = [this] { return now; };
    }
    // Clears the record, runs one tick and returns that tick's lines other than the poll reads.
    QStringList TickCommands()
    {
        port.lines.clear();
        test.Tick();
        return port.Commands();
    }

    // Members are built in declaration order: the directory before the settings file inside it,
    // and the port and notifier before the channel and the test that hold them.
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("corvane.ini"))};
    BenchPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier};
    HardwareTest test{channel, notifier, &settings};
    qint64 now = 0;
};

} // namespace

TEST_F(HardwareTestTest, OutputsGoOutAtTheNextTickPressBeforeRelease)
{
    test.PumpPressed();
    EXPECT_TRUE(port.lines.isEmpty()) << "buttons never talk to the ECU themselves";
    // One tick serves the raised pump flag with service 12 at the fixed 1.0.
    EXPECT_EQ(TickCommands(), QStringList{"1,SER,12,1.0,6083"});
    test.PumpReleased();
    EXPECT_EQ(TickCommands(), QStringList{"1,SER,12,0,6083"});
    EXPECT_TRUE(TickCommands().isEmpty()) << "each flag is cleared when served";

    // Press and release within one tick: in the timer's order, on before off.
    test.GlowPressed();
    // Pressed and released before any tick, both edges still go out in that one tick, on first.
    test.GlowReleased();
    test.StarterPressed();
    test.StarterReleased();
    test.SmokerValve();
    test.GasValve();
    test.FuelValve();
    // Glow is service 5 and starter is service 11. The three valve buttons each send service 6
    // with a value of their own.
    EXPECT_EQ(TickCommands(), (QStringList{"1,SER,5,1,6083", "1,SER,5,0,6083", "1,SER,6,1,6083", "1,SER,6,3,6083",
                                           "1,SER,6,0,6083", "1,SER,11,1,6083", "1,SER,11,0,6083"}));
}

// The requests are raised in the reverse of the order in which the tick serves them.
TEST_F(HardwareTestTest, OneTickServesTheRequestsInTheTimersOrder)
{
    test.TE_AD_Text = QStringLiteral("300");
    test.KTY_AD_Text = QStringLiteral("512");
    test.Rpm1_Cnt_Text = QStringLiteral("17500");
    // Raised in the reverse of the order they go out in.
    test.StarterPressed();
    test.PumpPressed();
    test.TerminateSimMode();
    test.ActivateSimMode();
    test.TransferSimValues();
    test.ReadFlowCalVals();
    test.Text1 = QStringLiteral("1,RTY,1");
    test.SendDirect();
    // The direct command goes first, then the calibration read, the four simulation values,
    // simulation on and off, pump, and starter last. With both raised, simulation therefore ends
    // up off.
    EXPECT_EQ(TickCommands(), (QStringList{"1,RTY,1", "1,SER,38,0,6083", "1,SER,19,300,6083", "1,SER,20,512,6083",
                                           "1,SER,21,17500,6083", "1,SER,22,1500,6083", "1,SER,18,1.0,6083",
                                           "1,SER,18,0,6083", "1,SER,12,1.0,6083", "1,SER,11,1,6083"}));
}

// The voltage is sent with one leading blank and no leading zero: "0.5" becomes " .5", and " 3 "
// is trimmed to " 3".
TEST_F(HardwareTestTest, LowAndHighFlowPumpVoltageInTheLeadingBlankForm)
{
    const struct { const char* volts; int range; const char* line; } cases[] = {
        {"4.5", 1, "1,SER,12, 4.5,6083"},
        {"0.5", 1, "1,SER,12, .5,6083"},
        {" 3 ", 2, "1,SER,12, 3,6083"},
    };
    for (const auto& c : cases) {
        test.Flow[c.range - 1].PumpV = QString::fromLatin1(c.volts);
        test.StartPumpPressed(c.range);
        // Only the service 12 lines are kept, because the flow reads also go out while a
        // measurement runs.
        EXPECT_EQ(TickCommands().filter(QStringLiteral("1,SER,12,")), QStringList{QString::fromLatin1(c.line)}) << c.volts;
        EXPECT_EQ(test.Text2, QString::fromLatin1(c.line));
        test.StartPumpReleased(c.range);
        EXPECT_EQ(TickCommands().filter(QStringLiteral("1,SER,12,")), QStringList{"1,SER,12,0,6083"});
    }
    // The start flags were cleared: the plain pump button sends the fixed voltage.
    test.PumpPressed();
    EXPECT_TRUE(TickCommands().contains(QStringLiteral("1,SER,12,1.0,6083")));
}

TEST_F(HardwareTestTest, PumpVoltageWeightOrVolumeThatIsNoNumberIsRefused)
{
    // The point is the only decimal separator, in a comma locale too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Each entry must be refused: comma, empty, words, a unit, an exponent, nan, inf, thousands
    // separators, two points and an inner blank.
    for (const char* volts : {"4,5", "", "abc", "4.5V", "1e1", "nan", "inf", "1,000", "1.000.0", "4 5"}) {
        notifier.messages.clear();
        test.Flow[0].PumpV = QString::fromLatin1(volts);
        test.StartPumpPressed(1);
        // Each refusal gives exactly one message, starts no measurement and sends nothing.
        ASSERT_EQ(notifier.messages.size(), 1) << volts;
        EXPECT_TRUE(notifier.messages[0].contains(QStringLiteral("\".\" as the decimal separator"))) << volts;
        EXPECT_FALSE(test.Measuring(1));
        EXPECT_TRUE(TickCommands().isEmpty()) << volts;
    }
    // The default locale is global state, so it is restored before the following checks and tests
    // run.
    QLocale::setDefault(QLocale::c());

    // Row 0's weight and row 1's volume are not numbers, so each row gives one message and keeps
    // its old CalImp.
    test.Flow[0].ICnt = QStringLiteral("1000");
    test.Flow[0].Weight = QStringLiteral("eighty");
    test.Flow[0].CalImp = QStringLiteral(" 5200");
    test.Flow[1].Weight = QStringLiteral("0");
    test.Flow[1].Volume = QStringLiteral("n/a");
    test.Flow[1].CalImp = QStringLiteral(" 4900");
    notifier.messages.clear();
    test.CalculateCalVals();
    EXPECT_EQ(notifier.messages.size(), 2);
    EXPECT_EQ(test.Flow[0].CalImp, QStringLiteral(" 5200")) << "not computed from a weight read as 0";
    EXPECT_EQ(test.Flow[1].CalImp, QStringLiteral(" 4900"));
}

TEST_F(HardwareTestTest, CalculateCalVals)
{
    // A weight in grams becomes a volume at 0.8, and the calibration is count / volume × 1000. For
    // example, 80 gives 100 and 1000 / 100 × 1000 = 10000, while 20 gives 25 and 777 / 25 × 1000 =
    // 31080. A typed volume is kept as typed, and a zero volume gives "Error!". Computed values
    // carry one leading blank.
    const struct { const char* weight; const char* volumeIn; const char* count; const char* volume; const char* cal; } rows[] = {
        {"80", "0", "1000", " 100", " 10000"},
        {"0", "250", "1300", "250", " 5200"},      // volume typed in directly
        {"0", "0", "1000", "0", "Error!"},
        {"20", "0", "777", " 25", " 31080"},
    };
    for (const auto& r : rows) {
        test.Flow[0].Weight = QString::fromLatin1(r.weight);
        test.Flow[0].Volume = QString::fromLatin1(r.volumeIn);
        test.Flow[0].ICnt = QString::fromLatin1(r.count);
        test.CalculateCalVals();
        EXPECT_EQ(test.Flow[0].Volume, QString::fromLatin1(r.volume)) << r.weight;
        EXPECT_EQ(test.Flow[0].CalImp, QString::fromLatin1(r.cal)) << r.weight;
    }
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(HardwareTestTest, SimulationValueButtons)
{
    test.Rpm1_Cnt_Text = QStringLiteral("17500");
    // R+ multiplies by 0.85, truncating to a whole number with a leading blank: 17500 gives 14875,
    // then 12643.75 becomes 12643. R- multiplies by 1.15: 14539.45 becomes 14539.
    test.RPlus();
    EXPECT_EQ(test.Rpm1_Cnt_Text, QStringLiteral(" 14875"));
    test.RPlus();
    EXPECT_EQ(test.Rpm1_Cnt_Text, QStringLiteral(" 12643"));
    test.RMinus();
    EXPECT_EQ(test.Rpm1_Cnt_Text, QStringLiteral(" 14539"));
    EXPECT_TRUE(TickCommands().isEmpty()) << "R+ and R- only change the field";

    test.KTY_AD_Text = QStringLiteral("400");
    // R0 resets the counter to 17500 and raises the transfer of all four simulation values.
    test.R0();
    EXPECT_EQ(TickCommands(), (QStringList{"1,SER,19,,6083", "1,SER,20,400,6083", "1,SER,21,17500,6083",
                                           "1,SER,22,1500,6083"}));
    test.Cold();
    // Cold sets the thermocouple value to 200 and Hot sets it to 600; each is sent as the
    // transfer's first line.
    EXPECT_EQ(TickCommands().first(), QStringLiteral("1,SER,19,200,6083"));
    test.Hot();
    EXPECT_EQ(TickCommands().first(), QStringLiteral("1,SER,19,600,6083"));
}

TEST_F(HardwareTestTest, DisplayPollEveryFifthTickKeepsValuesOfFailedReads)
{
    // Good answers to all five poll reads.
    const auto full = [](const QString& line) -> QString {
        if (line == "1,RAC,1")
            return "1,HS,OK,45000,612,1.2,7,35";
        if (line == "1,RS1,1")
            return "1,HS,OK,1,12000";
        if (line == "1,RSY,0")
            return "1,HS,OK,312.7,505.2,0,88.9,1520,1490";
        if (line == "1,RA1,1")
            return "1,HS,OK,0,23.5";
        if (line == "1,RG1,1")
            return "1,HS,OK,1,2,3,4,5,12:34:56";
        return {};
    };
    port.respond = full;
    // No poll on ticks one to four; the fifth sends all five reads in order.
    for (int i = 0; i < 4; ++i)
        test.Tick();
    EXPECT_TRUE(port.lines.isEmpty());
    test.Tick();
    EXPECT_EQ(port.lines, BenchPort::kPollReads);
    const HardwareTestDisplay& d = test.Display();
    // Fractional fields are truncated into the integer displays, for example 312.7 to 312 and 88.9
    // to 88. KTYNumLED keeps 23.5 as a fraction.
    EXPECT_EQ(d.RPMNumLED, 45000);
    EXPECT_EQ(d.EGTNumLED, 612);
    EXPECT_EQ(d.RPM2NumLED, 12000);
    EXPECT_EQ(d.TE_ADNumLED, 312);
    EXPECT_EQ(d.KTY_ADNumLED, 505);
    EXPECT_EQ(d.AirSpeedNumLED, 88);
    EXPECT_EQ(d.ThrNumLED, 1520);
    EXPECT_EQ(d.AuxNumLED, 1490);
    EXPECT_EQ(d.KTYNumLED, 23.5);
    EXPECT_EQ(d.GPSTime, QStringLiteral("12:34:56"));
    // Each of the five reads has its own stale flag.
    for (bool stale : d.stale)
        EXPECT_FALSE(stale);

    // RAC refused, RS1 cut short, RSY without its last fields: their figures stay as they were
    // (no field of the short RSY is taken for a field of the earlier one), and turn stale once a
    // second has passed.
    port.respond = [&full](const QString& line) -> QString {
        if (line == "1,RAC,1")
            return "1,HS,NA";
        if (line == "1,RS1,1")
            return "1,XX";
        if (line == "1,RSY,0")
            return "1,HS,OK,100,200,0";
        return full(line);
    };
    // This is 1.5 s after the last good reads at time 0, which is more than the one second after
    // which kept figures turn stale.
    now = 1500;
    for (int i = 0; i < 5; ++i)
        test.Tick();
    EXPECT_EQ(d.RPMNumLED, 45000);
    EXPECT_EQ(d.RPM2NumLED, 12000);
    EXPECT_EQ(d.TE_ADNumLED, 312);
    EXPECT_EQ(d.AuxNumLED, 1490);
    // Flags 0 to 2 belong to RAC, RS1 and RSY, which failed. RA1 and RG1 still answer through
    // `full`.
    EXPECT_TRUE(d.stale[0]);
    EXPECT_TRUE(d.stale[1]);
    EXPECT_TRUE(d.stale[2]);
    EXPECT_FALSE(d.stale[3]);
    EXPECT_FALSE(d.stale[4]);
}

TEST_F(HardwareTestTest, FlowMeasurementDiscardsTheFirstSevenGoodSamples)
{
    // Only the flow read (service 37) is answered here, and every third such read fails. Reads
    // before 12 report 10 Hz, later ones 40 Hz, with reads × 10 impulses.
    int reads = 0;
    int lastImpulses = 0;
    port.respond = [&](const QString& line) -> QString {
        if (line != "1,SER,37,0,6083")
            return {};
        ++reads;
        if (reads % 3 == 0)
            return "1,HS,NA"; // every third read fails
        lastImpulses = reads * 10;
        return QStringLiteral("1,HS,OK,%1,%2").arg(reads < 12 ? 10 : 40).arg(lastImpulses);
    };
    test.Flow[0].PumpV = QStringLiteral("1.5");
    test.StartPumpPressed(1);
    test.Tick(); // pump on and the first sample (read 1)
    EXPECT_EQ(test.Flow[0].AvgFreq, QStringLiteral("Wait"));
    // Reads 1..10 hold 7 good ones (3, 6 and 9 fail); the 8th good read is read 11.
    while (reads < 10)
        test.Tick();
    // The counter covers only good reads: the seven discarded ones, with no sample kept yet.
    EXPECT_EQ(test.TicksSincePumpStart(), 7);
    EXPECT_EQ(test.SampleCount(), 0);
    EXPECT_EQ(test.Flow[0].AvgFreq, QStringLiteral("Wait"));
    test.Tick(); // read 11: 10 Hz
    test.Tick(); // read 12 fails
    test.Tick(); // read 13: 40 Hz
    EXPECT_EQ(test.SampleCount(), 2);
    // The average of 10 and 40 Hz is shown as " 25", and the count 130 is read 13's impulses.
    EXPECT_EQ(test.Flow[0].AvgFreq, QStringLiteral(" 25"));
    EXPECT_EQ(test.Flow[0].ICnt, QStringLiteral("130"));
    EXPECT_EQ(test.Flow[1].AvgFreq, QStringLiteral("0")) << "only the measuring row is shown";

    // Release: sampling stops, the display goes on for eight more ticks, then the measurement ends.
    test.StartPumpReleased(1);
    // The tick limit ends the loop even if the measurement never ends.
    int ticks = 0;
    while (test.Measuring(1) && ticks < 20) {
        test.Tick();
        ++ticks;
    }
    // After the release, the measurement ends after eight ticks.
    EXPECT_EQ(ticks, 8);
    EXPECT_EQ(test.SampleCount(), 2);
    EXPECT_EQ(test.Flow[0].ICnt, QString::number(lastImpulses)) << "the impulse count follows to the end";
    // Recorded so the next tick can show that no flow read follows.
    const int readsAfter = reads;
    test.Tick();
    EXPECT_EQ(reads, readsAfter) << "no flow reads once the measurement has ended";
}

TEST_F(HardwareTestTest, FlowCalibrationReadClearAndSendToSensor)
{
    // The service 38 reply carries two impulse values and two frequencies.
    port.respond = [](const QString& line) -> QString {
        if (line == "1,SER,38,0,6083")
            return "1,HS,OK,5200.7,4900,38.2,152";
        return {};
    };
    test.ReadFlowCalVals();
    test.Tick();
    // Each value is truncated to a whole number: 5200.7 to "5200" and 38.2 to "38".
    EXPECT_EQ(test.I1_Text, QStringLiteral("5200"));
    EXPECT_EQ(test.I2_Text, QStringLiteral("4900"));
    EXPECT_EQ(test.F1_Text, QStringLiteral("38"));
    EXPECT_EQ(test.F2_Text, QStringLiteral("152"));

    // Field order is PumpV, ICnt, AvgFreq, Weight, Volume, CalImp. The values are consistent: 70 /
    // 0.8 = 87.5, and 900 / 87.5 × 1000 truncates to 10285.
    test.Flow[0] = {QStringLiteral("1.5"), QStringLiteral("900"), QStringLiteral(" 30"), QStringLiteral("70"),
                    QStringLiteral(" 87.5"), QStringLiteral(" 10285")};
    test.Flow[1] = {QStringLiteral("4"), QStringLiteral("2900"), QStringLiteral(" 150"), QStringLiteral("200"),
                    QStringLiteral(" 250"), QStringLiteral(" 11600")};
    test.Send2Sensor();
    // The field texts go out as they are, leading blank included: both calibrations (39, 40), then
    // both frequencies (41, 42).
    EXPECT_EQ(TickCommands(), (QStringList{"1,SER,39, 10285,6083", "1,SER,40, 11600,6083", "1,SER,41, 30,6083",
                                           "1,SER,42, 150,6083"}));
    test.ClearLowFlow();
    // Only row 0 is reset, to "0", by the low-flow clear.
    EXPECT_EQ(TickCommands(), QStringList{"1,SER,36,0,6083"});
    EXPECT_EQ(test.Flow[0].ICnt, QStringLiteral("0"));
    EXPECT_EQ(test.Flow[0].Weight, QStringLiteral("0"));
    EXPECT_EQ(test.Flow[1].ICnt, QStringLiteral("2900")) << "the other row stays";

    // "Error!" or a measurement still waiting would reach the sensor as 0: refused.
    test.Flow[1].CalImp = QStringLiteral("Error!");
    // The whole send is refused with one message and nothing goes out, even though row 0 is valid.
    test.Send2Sensor();
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(TickCommands().isEmpty());

    // A refused clear keeps the row.
    port.respond = [](const QString&) -> QString { return "1,HS,NA"; };
    // The row is reset only when the ECU confirms the clear.
    test.ClearHighFlow();
    test.Tick();
    EXPECT_EQ(test.Flow[1].ICnt, QStringLiteral("2900"));
}

TEST_F(HardwareTestTest, LineSpeedChangeStoresTheBaudRateAndReopens)
{
    test.Set38400Baud();
    // The speed change is sent as WBD, then WEE, then service 24. After that the port is reopened
    // at 38400 and the rate is stored with a leading blank.
    EXPECT_EQ(TickCommands(), (QStringList{"1,WBD,6", "1,WEE,2", "1,SER,24,1,6083"}));
    EXPECT_EQ(channel.Baudrate, 38400);
    EXPECT_EQ(port.Baud(), 38400);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(settings.ReadText(QStringLiteral("RS232"), QStringLiteral("Baudrate"), QString()), QStringLiteral(" 38400"));

    // The ECU refuses the speed: the program stays where the ECU still listens, and says so.
    port.respond = [](const QString& line) -> QString { return line == "1,WBD,3" ? "1,HS,NA" : QString(); };
    test.Set9600Baud();
    // A refused WBD ends the change at once: the rate and the stored setting stay at 38400 and one
    // message explains it.
    EXPECT_EQ(TickCommands(), QStringList{"1,WBD,3"});
    EXPECT_EQ(channel.Baudrate, 38400);
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_EQ(settings.ReadText(QStringLiteral("RS232"), QStringLiteral("Baudrate"), QString()), QStringLiteral(" 38400"));
}

TEST_F(HardwareTestTest, CloseLeavesAtOnceAndSwitchesEverythingOffSimulationFirst)
{
    test.Start();
    test.PumpPressed(); // raised, not yet served
    // Preset so that the check below proves the slot actually ran.
    QStringList sentWhenFinished{QStringLiteral("none yet")};
    // Captures what had been sent at the moment Finished fires.
    QObject::connect(&test, &HardwareTest::Finished, [&] { sentWhenFinished = port.lines; });
    test.Close();
    EXPECT_TRUE(sentWhenFinished.isEmpty()) << "the window goes before anything is sent";
    // The leave commands turn off simulation, pump, glow and starter; the pending pump press is
    // never served.
    EXPECT_EQ(port.lines, HardwareTest::LeaveCommands());
    EXPECT_EQ(HardwareTest::LeaveCommands(),
              (QStringList{"1,SER,18,0,6083", "1,SER,12,0,6083", "1,SER,5,0,6083", "1,SER,11,0,6083"}));
    EXPECT_FALSE(test.Running());
    port.lines.clear();
    test.Tick();
    test.PumpPressed();
    test.Tick();
    // After Close, neither ticks nor buttons send anything.
    EXPECT_TRUE(port.lines.isEmpty()) << "nothing after the close";
}

TEST_F(HardwareTestTest, CloseDuringAnExchangeSendsTheLeaveCommandsAfterIt)
{
    QStringList delivered;
    // Replaces the sending of the leave commands so the test can capture the lines.
    test.deliverLeave = [&delivered](const QStringList& lines) { delivered = lines; };
    // The frame is closed while the direct command waits for its reply.
    port.respond = [this](const QString& line) -> QString {
        if (line == "1,RTY,1")
            QTimer::singleShot(0, &test, [this] { test.Close(); });
        return {};
    };
    QSignalSpy finished(&test, &HardwareTest::Finished);
    test.SendDirect();
    test.StarterPressed();
    test.Tick();
    EXPECT_EQ(finished.count(), 1);
    // The raised starter press is never sent.
    EXPECT_EQ(port.lines, QStringList{"1,RTY,1"}) << "the rest of the tick is dropped";
    EXPECT_EQ(delivered, HardwareTest::LeaveCommands());
}

TEST_F(HardwareTestTest, HeldOutputsAreReleasedWhenTheWindowLosesFocus)
{
    test.Flow[1].PumpV = QStringLiteral("4");
    test.StartPumpPressed(2);
    test.GlowPressed();
    test.StarterPressed();
    // The held start pump, glow and starter all count as held.
    EXPECT_TRUE(test.AnythingHeld());
    test.Tick();
    port.lines.clear();
    test.ReleaseHeld();
    EXPECT_FALSE(test.AnythingHeld());
    // Releasing starts the stop countdown at kStopTicks.
    EXPECT_EQ(test.StopCountdown(), HardwareTest::kStopTicks);
    // During the countdown the flow read still goes out, ahead of pump, glow and starter off.
    EXPECT_EQ(TickCommands(), (QStringList{"1,SER,37,0,6083", "1,SER,12,0,6083", "1,SER,5,0,6083", "1,SER,11,0,6083"}));
    // The late release of the button changes nothing more.
    test.StartPumpReleased(2);
    test.GlowReleased();
    test.StarterReleased();
    // The late button releases add nothing; only the countdown's flow read remains.
    EXPECT_EQ(TickCommands(), QStringList{"1,SER,37,0,6083"});
}
