// The hardware test against the virtual ECU on a pseudo-terminal: a low-flow measurement and
// the calibration made from it, the simulation mode, the line speed change and the way out.
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "hwtest/HardwareTest.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/FlowBench.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"
#include "support/TestTimings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class HardwareTestBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        map.SetOverride(1, ecu.DevicePath());
        channel.ComPort = 1;
        channel.Baudrate = 9600;
    }
    // One timer tick after `seconds` of device time.
    void Tick(double seconds = Timings{}.hardwareTestTickMs / 1000.0)
    {
        ecu.AdvanceTime(seconds);
        test.Tick();
    }

    sim::VirtualEcu ecu;
    PortMap map;
    QtSerialPort port{map};
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier};
    HardwareTest test{channel, notifier, nullptr};
};

} // namespace

TEST_F(HardwareTestBench, LowFlowMeasurementAndCalibration)
{
    test.ClearLowFlow();
    Tick();
    EXPECT_EQ(ecu.BenchFlowImpulses(), 0);

    test.Flow[0].PumpV = QStringLiteral("1.5");
    test.StartPumpPressed(1);
    Tick();
    EXPECT_DOUBLE_EQ(ecu.BenchPumpVolts(), 1.5);
    for (int i = 0; i < 160; ++i) // about ten seconds of pumping
        Tick();
    test.StartPumpReleased(1);
    while (test.Measuring(1))
        Tick();
    EXPECT_EQ(ecu.BenchPumpVolts(), 0);

    // The frequency follows the pump voltage; the first seven samples were dropped.
    const double frequency = sim::flowbench::Frequency(1.5);
    EXPECT_EQ(test.Flow[0].AvgFreq, QStringLiteral(" %1").arg(int(frequency)));
    EXPECT_EQ(test.SampleCount(), 161 - HardwareTest::kDiscardTicks);
    const double impulses = test.Flow[0].ICnt.toDouble();
    EXPECT_NEAR(impulses, ecu.BenchFlowImpulses(), 1.0);
    EXPECT_GT(impulses, 500);

    // The operator weighs the fuel that came out.
    test.Flow[0].Weight = QString::number(ecu.BenchFlowMl() * 0.8, 'f', 2);
    test.CalculateCalVals();
    const double calImp = test.Flow[0].CalImp.toDouble();
    EXPECT_NEAR(calImp, sim::flowbench::ImpulsesPerLitre(frequency), 10.0) << test.Flow[0].CalImp.toStdString();

    // Into the sensor, and read back.
    test.Flow[1].CalImp = QStringLiteral(" 4870");
    test.Flow[1].AvgFreq = QStringLiteral(" 172");
    test.Send2Sensor();
    Tick();
    test.ReadFlowCalVals();
    Tick();
    EXPECT_EQ(test.I1_Text, QString::number(qint64(calImp)));
    EXPECT_EQ(test.I2_Text, QStringLiteral("4870"));
    EXPECT_EQ(test.F1_Text, QString::number(int(frequency)));
    EXPECT_EQ(test.F2_Text, QStringLiteral("172"));
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
}

TEST_F(HardwareTestBench, SimulationModeOutputsAndTheWayOut)
{
    test.ActivateSimMode();
    test.R0();   // speed counter 17500
    test.Cold(); // thermocouple converter 200
    test.KTY_AD_Text = QStringLiteral("560");
    test.GlowPressed();
    test.StarterPressed();
    test.GasValve();
    for (int i = 0; i < HardwareTest::kPollEvery; ++i)
        Tick();
    EXPECT_TRUE(ecu.SimulationMode());
    EXPECT_TRUE(ecu.BenchGlow());
    EXPECT_TRUE(ecu.BenchStarter());
    EXPECT_EQ(ecu.BenchValve(), 3);
    // The live reads report the transferred values.
    EXPECT_EQ(test.Display().TE_ADNumLED, 200);
    EXPECT_EQ(test.Display().KTY_ADNumLED, 560);
    EXPECT_GT(test.Display().RPMNumLED, 0);
    EXPECT_FALSE(test.Display().stale[0]);

    test.PumpPressed();
    Tick();
    EXPECT_DOUBLE_EQ(ecu.BenchPumpVolts(), 1.0);

    // The window's frame is closed with everything on.
    test.Close();
    EXPECT_FALSE(ecu.SimulationMode());
    EXPECT_EQ(ecu.BenchPumpVolts(), 0);
    EXPECT_FALSE(ecu.BenchGlow());
    EXPECT_FALSE(ecu.BenchStarter());
}

TEST_F(HardwareTestBench, LineSpeedChangeFollowsTheEcu)
{
    ecu.SetPacingBaud(9600);
    ecu.SetStrictBaud(true);
    test.Set38400Baud();
    Tick();
    EXPECT_EQ(channel.Baudrate, 38400);
    EXPECT_EQ(ecu.PacingBaud(), 38400);
    EXPECT_FALSE(channel.SendCommand(QStringLiteral("1,RAC,1")).line.isEmpty()) << "the ECU answers at the new speed";
    test.Set9600Baud();
    Tick();
    EXPECT_EQ(channel.Baudrate, 9600);
    EXPECT_EQ(ecu.PacingBaud(), 9600);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST(HardwareTestLineSpeed, AnUnconfirmedChangeFollowsTheEcu)
{
    struct Case {
        const char* what;
        bool ecuSilentAfter;  // the ECU is gone after the change: it answers at neither speed
        qint32 baud;          // where the program ends up
        const char* said;
    } cases[] = {
        {"answer to service 24 lost", false, 38400, "it answers at 38400 baud"},
        {"ECU gone", true, 9600, "answers at neither 38400 nor 9600 baud"},
    };
    for (const Case& c : cases) {
        sim::VirtualEcu ecu;
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        ecu.SetPacingBaud(9600);
        ecu.SetStrictBaud(true);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
        PortMap map;
        map.SetOverride(1, ecu.DevicePath());
        QtSerialPort port{map};
        RecordingNotifier notifier;
        CommandChannel channel{port, notifier, test::VirtualEcuTimings()};
        channel.ComPort = 1;
        channel.Baudrate = 9600;
        HardwareTest hwtest{channel, notifier, &settings};

        // The ECU takes service 24, and its answer never arrives.
        bool armed = true;
        QObject::connect(&channel, &CommandChannel::LastSentLine, [&](const QString& line) {
            if (armed && line == QLatin1String("1,SER,24,1,6083")) {
                armed = false;
                ecu.LoseNextReplies(1);
                if (c.ecuSilentAfter)
                    ecu.SetSilent(true);
            }
        });
        hwtest.Set38400Baud();
        hwtest.Tick();

        QStringList change; // the change's own lines, without the display poll
        for (const QString& line : ecu.ReceivedLines())
            if (line.startsWith(QLatin1String("1,WBD")) || line.startsWith(QLatin1String("1,WEE"))
                || line.startsWith(QLatin1String("1,SER")))
                change << line;
        EXPECT_EQ(change.mid(0, 3), (QStringList{"1,WBD,6", "1,WEE,2", "1,SER,24,1,6083"})) << c.what;
        // The retries of service 24 go out at the old speed, which the ECU no longer understands.
        if (!c.ecuSilentAfter) {
            EXPECT_EQ(change.size(), 3) << c.what;
        }
        EXPECT_EQ(channel.Baudrate, c.baud) << c.what;
        EXPECT_EQ(port.Baud(), c.baud) << c.what;
        ASSERT_EQ(notifier.messages.size(), 1) << c.what;
        EXPECT_TRUE(notifier.messages[0].contains(QLatin1String(c.said))) << notifier.messages[0].toStdString();
        if (!c.ecuSilentAfter) {
            EXPECT_EQ(settings.ReadText(QStringLiteral("RS232"), QStringLiteral("Baudrate"), QString()),
                      QStringLiteral(" 38400"));
            EXPECT_FALSE(channel.SendCommand(QStringLiteral("1,RAC,1")).line.isEmpty()) << "the ECU answers at the speed found";
        } else {
            EXPECT_EQ(settings.ReadText(QStringLiteral("RS232"), QStringLiteral("Baudrate"), QStringLiteral("unset")),
                      QStringLiteral("unset"));
        }
    }
}
