// corvane-cli stand read and weather: rows with an empty field for a meter without reading, and
// the exit codes.
#include "WeatherFixture.h"
#include "support/Printers.h"

#include "sim/VirtualInstruments.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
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
        QElapsedTimer clock;
        clock.start();
        while (process.state() != QProcess::NotRunning && clock.elapsed() < 20000)
            QTest::qWait(20);
        Result r;
        r.code = process.exitCode();
        r.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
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
    service.status = 500;
    r = Run({"weather", "--url", service.Url()});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("Wetterdaten nicht abgerufen!"));
    EXPECT_EQ(Run({"weather", "--lat", "48"}).code, 2);
    EXPECT_EQ(Run({"weather", "--lat", "100", "--lon", "0"}).code, 2);
}
