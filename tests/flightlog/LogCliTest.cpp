// corvane-cli log download|csv|plot, as a script would use them, against a virtual ECU served
// by this test on its own pseudo-terminal (so the test can start its engine).
#include "flightlog/LogFile.h"
#include "sim/VirtualEcu.h"
#include "support/CliRun.h"
#include "support/Printers.h"

#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {
using corvane::test::CliRun;

// Fixture that starts a virtual ECU for each test and runs the command-line program against its
// device in a fresh temporary directory.
class LogCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
    }
    CliRun Cli(const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        // Each run gets --port with the ECU's device path ahead of its own arguments, and keeps
        // its settings and trace files in the temporary directory.
        return corvane::test::RunCliProcess(QStringList{"--port", ecu.DevicePath()} + args, dir.filePath("s.ini"), dir.filePath("trace.txt"),
                      environment);
    }
    QByteArray Read(const QString& name) const
    {
        QFile file(dir.filePath(name));
        // A missing file reads as empty bytes, so a comparison fails instead of stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList Block(int samples)
    {
        // Three lines come before the samples: the block's first line, the sample count and the
        // column header. For example, Block(2) adds the rows "1\t30100\t31000\t601\t0.5" and
        // "2\t30200\t31000\t602\t0.5".
        QStringList lines{"FLIGHTLOG,TM12,4711", QStringLiteral("Samples=%1").arg(samples), "Nr\tRpm\tSetRpm\tEGT\tPump"};
        for (int i = 1; i <= samples; ++i)
            lines << QStringLiteral("%1\t%2\t%3\t%4\t%5").arg(i).arg(30000 + 100 * i).arg(31000).arg(600 + i).arg(0.5);
        return lines;
    }

    sim::VirtualEcu ecu;
    QTemporaryDir dir;
};

} // namespace

TEST_F(LogCli, DownloadWritesTheLogFile)
{
    const QStringList block = Block(5);
    ecu.SetFlightLogLines(block);
    const CliRun run = Cli({"log", "download", dir.filePath("out.log")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The file must match the bytes that LogFileBytes builds from the header line block[2] and the
    // samples after it.
    EXPECT_EQ(Read("out.log"), LogFileBytes({block[2], block.mid(3)}));
    EXPECT_TRUE(run.err.contains("5 samples")) << run.err.toStdString();
    // The trace records the command sent to the ECU for the download.
    EXPECT_TRUE(run.trace.contains("1,XLO,1")) << run.trace.toStdString();

    const CliRun shutdown = Cli({"log", "download", dir.filePath("shut.log"), "--shutdown"});
    ASSERT_EQ(shutdown.exitCode, 0) << shutdown.err.toStdString();
    // With --shutdown, another command is sent and the shutdown log is saved; its sample count
    // again leaves out three leading lines.
    EXPECT_TRUE(shutdown.trace.contains("1,SLO,1"));
    EXPECT_EQ(ParseLogFile(Read("shut.log")).samples.size(), ecu.ShutdownLogLineCount() - 3);
}

TEST_F(LogCli, RefusedWhileTheTurbineRunsAndNoFile)
{
    ASSERT_EQ(Cli({"send", "1,WSM,1"}).exitCode, 0);
    ASSERT_EQ(Cli({"send", "1,TCO,1"}).exitCode, 0);
    // Steps the ECU's clock in quarter seconds, at most 480 steps or 120 simulated seconds, until
    // its state reaches 7.
    for (int i = 0; i < 480 && ecu.TurbineState() != 7; ++i)
        ecu.AdvanceTime(0.25);
    ASSERT_EQ(ecu.TurbineState(), 7);
    const CliRun run = Cli({"log", "download", dir.filePath("out.log")});
    // The refusal gives exit code 4 and writes no file, and the trace shows the download command
    // was never sent.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.err.contains("Command not allowed, Turbine is running !")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.log")));
    EXPECT_FALSE(run.trace.contains("XLO")) << run.trace.toStdString();
}

TEST_F(LogCli, ALogLongerThanTheStoreIsSavedWhole)
{
    const QStringList block = Block(1297);
    ecu.SetFlightLogLines(block);
    const CliRun run = Cli({"log", "download", dir.filePath("long.log")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("1297 samples")) << run.err.toStdString();
    // All 1297 samples reach the file unchanged.
    EXPECT_EQ(Read("long.log"), LogFileBytes({block[2], block.mid(3)}));
}

TEST_F(LogCli, CsvAndPlotSkipAndCountLinesThatAreNoSamples)
{
    // csv and plot only read files, yet Cli still passes --port.
    ecu.Stop(); // no ECU needed
    const QString s1 = "1\t100\t110\t600\t0.5\t0\t10\t20\t7.4\t0\t0";
    const QString s2 = "40000\t200\t210\t650\t0.6\t0\t11\t21\t7.3\t1\t2";
    const QString s3 = "40001\t300\t310\t700\t0.7\t0\t12\t22\t7.2\t3\t4";
    // Of the six lines after the header, three are samples; the garbage line, the 5000-digit line
    // and the three-field line are not.
    ASSERT_EQ(WriteLogFile(dir.filePath("mixed.log"),
                           {"Nr\tRpm", {s1, "garbage \x01", s2, QString(5000, u'9'), "1\t2\t3", s3}}),
              "");
    const CliRun csv = Cli({"log", "csv", dir.filePath("mixed.log")});
    // Exit code 3 is expected when lines were skipped, even though the output is written.
    EXPECT_EQ(csv.exitCode, 3);
    // Sample numbers such as 40000 are kept, and each row leaves out the sixth field, which is 0
    // in all three.
    EXPECT_EQ(csv.out, "# Nr\tRpm\r\n"
                       "Sample,Rpm,SetRpm,EGT,Pump Voltage,Throttle Pos,Aux Position,Battery Voltage,TrueAirSpeed,SetAirSpeed\r\n"
                       "1,100,110,600,0.5,10,20,7.4,0,0\r\n"
                       "40000,200,210,650,0.6,11,21,7.3,1,2\r\n"
                       "40001,300,310,700,0.7,12,22,7.2,3,4\r\n");
    EXPECT_TRUE(csv.err.contains("3 of the 6 lines after the header")) << csv.err.toStdString();

    const CliRun plot = Cli({"log", "plot", dir.filePath("mixed.log"), dir.filePath("m.png")});
    EXPECT_EQ(plot.exitCode, 3);
    EXPECT_TRUE(plot.err.contains("3 of the 6 lines after the header")) << plot.err.toStdString();
    // The picture is still written despite the skipped lines.
    EXPECT_TRUE(QImage(dir.filePath("m.png")).width() > 0);
}

TEST_F(LogCli, CsvAndPlotWithoutADisplay)
{
    ecu.Stop(); // no ECU needed
    ASSERT_EQ(WriteLogFile(dir.filePath("in.log"), {"Nr\tRpm\tSetRpm\tEGT", {"1\t100\t110\t600\t0\t0\t0\t0\t0\t0\t0",
                                                                            "2\t200.5\t210\t650\t0\t0\t0\t0\t0\t0\t0",
                                                                            "3\t300\t310\t700\t0\t0\t0\t0\t0\t0\t0"}}), "");
    const CliRun csv = Cli({"log", "csv", dir.filePath("in.log")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList rows = csv.out.split(QStringLiteral("\r\n"));
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[0], "# Nr\tRpm\tSetRpm\tEGT");
    // The decimal 200.5 is written as it stands.
    EXPECT_EQ(rows[3], "2,200.5,210,650,0,0,0,0,0,0");

    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    // With these variables removed, the subprocess has no display, so the plot must render without
    // one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(QLatin1String(name));
    const CliRun png = Cli({"log", "plot", dir.filePath("in.log"), dir.filePath("g.png"), "--track2", "egt", "--size", "800x450"}, bare);
    ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
    // --size sets the picture's pixel size.
    EXPECT_EQ(QImage(dir.filePath("g.png")).size(), QSize(800, 450));
    const CliRun pdf = Cli({"log", "plot", dir.filePath("in.log"), dir.filePath("g.pdf")}, bare);
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_TRUE(Read("g.pdf").startsWith("%PDF"));

    // Refused input: a test protocol, an unknown pair, a picture type it cannot write.
    QFile protocol(dir.filePath("protocol.log"));
    ASSERT_TRUE(protocol.open(QIODevice::WriteOnly));
    protocol.write("Aquilon Engine Testprotocol\r\nDate 01.02.2026\r\n");
    protocol.close();
    // Each refused input gives exit code 2.
    EXPECT_EQ(Cli({"log", "csv", dir.filePath("protocol.log")}).exitCode, 2);
    EXPECT_EQ(Cli({"log", "plot", dir.filePath("in.log"), dir.filePath("g.png"), "--track1", "speed"}).exitCode, 2);
    EXPECT_EQ(Cli({"log", "plot", dir.filePath("in.log"), dir.filePath("g.svg")}).exitCode, 2);
}
