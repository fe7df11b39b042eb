// corvane-cli stand read, stand csv and weather: rows with an empty field for a meter without
// reading, and the exit codes.
#include "support/WeatherFixture.h"
#include "support/Printers.h"

#include "session/TestProtocol.h"
#include "sim/VirtualInstruments.h"
#include "teststand/StandProtocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

struct Result {
    int code = -1;
    QStringList out;
    QString err;
};

class StandCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        cli = QCoreApplication::applicationDirPath() + "/../corvane-cli";
        if (!QFileInfo::exists(cli))
            GTEST_SKIP() << "corvane-cli is not built";
    }
    // Runs the command in its own process while this one serves the fixtures.
    Result Run(const QStringList& args)
    {
        QProcess process;
        process.start(cli, QStringList{"--settings", dir.filePath("cli.ini")} + args);
        EXPECT_TRUE(process.waitForStarted(5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) << "the command ends";
        Result r;
        r.code = process.exitCode();
        r.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }
    // A protocol as the window writes and saves it: no time stamp, no EGT column, a note
    // between two rows, the second row without a force reading. Empty when it was not saved.
    QString WindowProtocol()
    {
        TestProtocol shared;
        stand::StandProtocol protocol(shared);
        stand::HeaderValues header;
        header.when = QDateTime::currentDateTime();
        header.ecuType = "TM07";
        header.serialNumber = "SN1";
        header.ambientTemp = 21;
        header.ambientPressure = 997;
        header.totalFactorText = "1.072";
        stand::ColumnSelection columns;
        columns.timeStamp = false;
        columns.egt = false;
        stand::RowValues row;
        row.seqNo = 1;
        row.setRpm1 = 90000;
        row.rpm1 = 89900;
        row.pump = 2.5;
        row.force = 87.5;
        row.forceCor = 93.8;
        row.pressure = -950;
        protocol.WriteData2Protocol(header, columns, row);
        protocol.Note(header, columns, "Test run stopped: emergency stop (F12)");
        row.seqNo = 2;
        row.force.reset(); // the force meter without reading
        row.forceCor.reset();
        protocol.WriteData2Protocol(header, columns, row);
        const QString path = dir.filePath("protocol.log");
        return shared.Save(path) ? path : QString();
    }
    QString cli;
    QTemporaryDir dir;
};

} // namespace

TEST_F(StandCli, StandReadRowsAndExitCodes)
{
    sim::VirtualInstruments meters;
    meters.SetSpeedSource([] { return 120000.0; });
    meters.SetRatedThrust(150, 120000);
    meters.SetRatedTorque(2.0);
    meters.SetNoise(0);
    ASSERT_TRUE(meters.Start());
    const QString force = meters.DevicePath(sim::Instrument::Force);
    const QString pressure = meters.DevicePath(sim::Instrument::Pressure);
    const QString torque = meters.DevicePath(sim::Instrument::Torque);

    Result r = Run({"stand", "read", "--force", force, "--new-force", "--pressure", pressure, "--torque", torque,
                    "--count", "2", "--interval", "50"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(r.out.size(), 3);
    EXPECT_EQ(r.out[0], "time,force_N,pressure,torque_Nm");
    const QStringList fields = r.out[1].split(',');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_NEAR(fields[1].toDouble(), 150.0, 0.6);
    EXPECT_NEAR(fields[2].toDouble(), -80.0, 1.0);
    EXPECT_NEAR(fields[3].toDouble(), 2.0, 0.01); // as the sensor gives it, before the 1.025

    meters.SetSilent(sim::Instrument::Pressure, true);
    r = Run({"stand", "read", "--force", force, "--new-force", "--pressure", pressure});
    EXPECT_EQ(r.code, 3);
    ASSERT_EQ(r.out.size(), 2);
    EXPECT_TRUE(r.out[1].endsWith(",,")) << r.out[1].toStdString(); // no pressure, no torque asked
    EXPECT_TRUE(r.err.contains("pressure meter gave no reading")) << r.err.toStdString();
    // A meter that never ends its line: no reading, and the command ends.
    meters.SetSilent(sim::Instrument::Pressure, false);
    meters.SetEndlessLine(sim::Instrument::Pressure, true);
    r = Run({"stand", "read", "--pressure", pressure, "--count", "2", "--interval", "10"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out.size(), 3);
    EXPECT_TRUE(r.err.contains("the pressure meter gave no reading in 2 reads")) << r.err.toStdString();

    EXPECT_EQ(Run({"stand", "read", "--force", "/nonexistent/tty"}).code, 2);
    EXPECT_EQ(Run({"stand", "read", "--count", "x", "--force", force}).code, 2);
    EXPECT_EQ(Run({"stand", "read"}).code, 2);
    meters.Stop();
}

TEST_F(StandCli, WeatherFromTheServiceOrExit3)
{
    test::WeatherFixture service;
    Result r = Run({"weather", "--url", service.Url(), "--lat", "48.1", "--lon", "11.6"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (QStringList{"pressure_mbar,temperature_C,humidity_percent", "997.2,21.3,40"}));
    EXPECT_TRUE(service.requests.value(0).contains("latitude=48.1000&longitude=11.6000"));
    // The place kept in the settings serves when none is given.
    QSettings settings(dir.filePath("cli.ini"), QSettings::IniFormat);
    settings.setValue("TestStand/Latitude", "-33.9");
    settings.setValue("TestStand/Longitude", "151.2");
    settings.setValue("TestStand/WeatherTimeoutMs", "2000");
    settings.sync();
    r = Run({"weather", "--url", service.Url()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(service.requests.value(1).contains("latitude=-33.9000&longitude=151.2000"));

    // Failures of the service, each with its reason; WeatherTimeoutMs bounds the whole fetch.
    struct Case {
        const char* what;
        std::function<void(test::WeatherFixture&)> set;
        const char* why;
    };
    const Case cases[] = {
        {"server error", [](test::WeatherFixture& s) { s.status = 500; }, "Wetterdaten nicht abgerufen! ("},
        {"trickle", [](test::WeatherFixture& s) { s.trickleMs = 20; }, "no complete answer within 2 s"},
        {"endless body", [](test::WeatherFixture& s) { s.endless = true; }, "larger than 64 kB"},
        {"implausible values", [](test::WeatherFixture& s) {
             s.body = R"({"current":{"temperature_2m":-500,"relative_humidity_2m":900,"surface_pressure":1e308}})"; },
         "implausible pressure: 1e+308 mbar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WeatherFixture failing;
        c.set(failing);
        r = Run({"weather", "--url", failing.Url(), "--lat", "48.1", "--lon", "11.6"});
        EXPECT_EQ(r.code, 3);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QLatin1String(c.why))) << r.err.toStdString();
    }

    // Refused before anything is fetched: exit 2.
    EXPECT_EQ(Run({"weather", "--lat", "48"}).code, 2);
    EXPECT_EQ(Run({"weather", "--lat", "100", "--lon", "0"}).code, 2);
    const int before = service.requests.size();
    r = Run({"weather", "--url", "ftp://127.0.0.1/v1/forecast", "--lat", "1", "--lon", "2"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("not an http(s) address: ftp://127.0.0.1/v1/forecast")) << r.err.toStdString();
    settings.remove("TestStand/Latitude");
    settings.sync();
    r = Run({"weather", "--url", service.Url()});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("no place set") && r.err.contains("--lat L --lon L")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Wetterdaten nicht abgerufen!"));
    EXPECT_EQ(service.requests.size(), before);
}

// stand csv on a protocol as the window writes and saves it: the ambient values in a leading
// comment, the columns with units, a value without reading as an empty field, a note skipped;
// the columns the chart needs but the protocol lacks are named.
TEST_F(StandCli, StandCsvExportsTheProtocolsColumns)
{
    const QString path = WindowProtocol();
    ASSERT_FALSE(path.isEmpty());

    Result r = Run({"stand", "csv", path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(r.out.size(), 4) << r.out.join('\n').toStdString();
    EXPECT_EQ(r.out[0], QString::fromUtf8("# ambient: temperature 21 \u00B0C, pressure 997 mbar; source: the protocol header"));
    EXPECT_EQ(r.out[1], QString::fromUtf8("SeqNo,S_Rpm1 (1/min),R_Rpm1 (1/min),Pump (V),F (N),F_COR (N),M2 (N\u00B7m),"
                                          "Rpm2 (1/min),TP2 (W),FP2 (W),Flow (ml/min),P (mbar)"));
    const QStringList first = r.out[2].split(',');
    ASSERT_EQ(first.size(), 12);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "90000");
    EXPECT_EQ(first[3], "2.50");
    EXPECT_EQ(first[4], "87.50");
    EXPECT_EQ(first[11], "-950");
    const QStringList second = r.out[3].split(',');
    ASSERT_EQ(second.size(), 12);
    EXPECT_EQ(second[4], "");
    EXPECT_EQ(second[5], "");
    EXPECT_TRUE(r.err.contains("the thrust chart needs columns the protocol lacks: EGT")) << r.err.toStdString();

    // No such file, and a file without rows.
    EXPECT_EQ(Run({"stand", "csv", dir.filePath("none.log")}).code, 2);
    QFile empty(dir.filePath("empty.log"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(Run({"stand", "csv", empty.fileName()}).code, 1);
}

// stand plot draws the chart of a protocol the window wrote into a PNG or a PDF without a
// display, and names the columns the chart needs that the protocol lacks.
TEST_F(StandCli, StandPlotDrawsTheProtocolsChart)
{
    const QString path = WindowProtocol();
    ASSERT_FALSE(path.isEmpty());
    struct Case {
        const char* file;
        QByteArray magic;
    } cases[] = {{"chart.png", "\x89PNG\r\n\x1a\n"}, {"chart.pdf", "%PDF-"}};
    for (const Case& c : cases) {
        const QString out = dir.filePath(c.file);
        const Result r = Run({"stand", "plot", path, out});
        EXPECT_EQ(r.code, 0) << c.file << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("stand plot: the thrust chart needs columns the protocol lacks: EGT")) << r.err.toStdString();
        QFile picture(out);
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_TRUE(picture.read(c.magic.size()) == c.magic) << c.file;
        EXPECT_GT(picture.size(), 5000) << c.file; // a drawn chart, not an empty page
        EXPECT_LT(picture.size(), 2000000) << c.file;
    }
    const QImage png(dir.filePath("chart.png"));
    EXPECT_EQ(png.size(), QSize(1600, 900));

    // A picture of another kind, no such protocol, a protocol without rows.
    EXPECT_EQ(Run({"stand", "plot", path, dir.filePath("chart.svg")}).code, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("chart.svg")));
    EXPECT_EQ(Run({"stand", "plot", dir.filePath("none.log"), dir.filePath("x.png")}).code, 2);
    QFile empty(dir.filePath("empty.log"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(Run({"stand", "plot", empty.fileName(), dir.filePath("empty.png")}).code, 1);
}
