// The instruments read through the real serial path: QSerialPort on the pseudo-terminals of the
// virtual instruments, fed by the virtual engine.
#include "support/Printers.h"

#include "common/Notifier.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"
#include "sim/VirtualInstruments.h"
#include "teststand/StandInstruments.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;

namespace {

class VirtualMeters : public ::testing::Test {
protected:
    void SetUp() override
    {
        speed = 0;
        meters.SetSpeedSource([this] { return speed.load(); });
        meters.SetRatedThrust(180, 120000);
        meters.SetRatedTorque(2.0);
        meters.SetNoise(0);
        meters.SetLineIntervalMs(20);
        ASSERT_TRUE(meters.Start());
        map.SetOverride(2, meters.DevicePath(sim::Instrument::Force));
        map.SetOverride(3, meters.DevicePath(sim::Instrument::Pressure));
        map.SetOverride(4, meters.DevicePath(sim::Instrument::Torque));
        instruments.SetTimings({300, 200});
        ASSERT_TRUE(instruments.OpenForceComPort(2));
        ASSERT_TRUE(instruments.OpenPressureComPort(3));
        ASSERT_TRUE(instruments.OpenTorqueComPort(4));
    }
    std::atomic<double> speed{0};
    sim::VirtualInstruments meters;
    PortMap map;
    QtSerialPort force{map}, pressure{map}, torque{map};
    RecordingNotifier notifier;
    StandInstruments instruments{force, pressure, torque, &notifier};
};

} // namespace

TEST_F(VirtualMeters, ReadingsFollowTheEngineInEveryFormat)
{
    speed = 120000; // full speed: rated thrust, about
    struct Case {
        bool newFormat;
        int unit;
    } cases[] = {{true, 0}, {false, 0}, {false, 5}, {false, 6}};
    for (const Case& c : cases) {
        meters.SetNewForceFormat(c.newFormat);
        meters.SetForceUnitCode(c.unit);
        meters.SetForceDecimals(2);
        instruments.SetNewForceMeter(c.newFormat);
        // A line of the former setting may still be under way: take the second reading.
        (void)(c.newFormat ? instruments.GetNewForce() : instruments.GetForce());
        const auto value = c.newFormat ? instruments.GetNewForce() : instruments.GetForce();
        ASSERT_TRUE(value) << c.unit;
        EXPECT_NEAR(*value, 180.0, 0.6) << "unit code " << c.unit;
    }
    const auto p = instruments.GetPressure();
    ASSERT_TRUE(p);
    EXPECT_NEAR(*p, -80.5, 1.0); // polarity digit 1
    const auto t = instruments.GetTorque();
    ASSERT_TRUE(t);
    EXPECT_NEAR(*t, 2.0, 0.01);
    speed = 60000;
    instruments.GetNewForce();
    meters.SetNewForceFormat(true);
    instruments.SetNewForceMeter(true);
    instruments.GetNewForce();
    EXPECT_NEAR(instruments.GetNewForce().value_or(0), 45.0, 0.5);
}

TEST_F(VirtualMeters, SilentAndGarbledMetersGiveNoReading)
{
    speed = 100000;
    meters.SetSilent(sim::Instrument::Force, true);
    meters.SetGarbage(sim::Instrument::Pressure, true);
    meters.SetGarbage(sim::Instrument::Torque, true);
    EXPECT_FALSE(instruments.GetNewForce());
    EXPECT_FALSE(instruments.GetPressure());
    EXPECT_FALSE(instruments.GetTorque());
    meters.SetSilent(sim::Instrument::Torque, true);
    EXPECT_FALSE(instruments.GetTorque());
    meters.SetSilent(sim::Instrument::Force, false);
    EXPECT_TRUE(instruments.GetNewForce());
}

// Meters at rates of their own, one stopped in the middle of a line: the other meter and the
// torque sensor go on, the stopped one gives no reading until it is cleared.
TEST_F(VirtualMeters, AMeterStoppedMidLineGivesNoReadingTheOthersGoOn)
{
    speed = 100000;
    meters.SetLineIntervalMs(sim::Instrument::Force, 1000 / 50);
    meters.SetLineIntervalMs(sim::Instrument::Pressure, 1000 / 10);
    meters.SetStopMidLine(sim::Instrument::Force, true);
    instruments.GetNewForce(); // what was under way before the stop
    EXPECT_FALSE(instruments.GetNewForce());
    EXPECT_TRUE(instruments.GetPressure());
    const auto both = instruments.Measure(true, true, true, true);
    EXPECT_TRUE(both.pressure);
    EXPECT_FALSE(both.force);
    EXPECT_TRUE(both.torque);
    meters.SetStopMidLine(sim::Instrument::Force, false);
    EXPECT_TRUE(instruments.GetNewForce());
}
