// Decoding, formulas and display texts of the live values, as tables.
#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "live/GpsDecoder.h"
#include "live/LiveFormat.h"
#include "session/PulseControl.h"
#include "live/StripSeries.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Checks the pure decoding and text helpers of the live display against small tables of inputs and
// expected outputs, with no serial port involved. The expected values also record how the helpers
// round: some figures are truncated, and some counts round half to even. The GpsDecoderTest
// fixture feeds each RG2 reply before its RG1 reply into one decoder. That decoder writes altitude
// statistics into a GpsAltitudeStats object owned by the fixture, so the statistics build up
// across reads and outlive the decoder that filled them.
TEST(TurbineStateTest, StateIsLimitedToTheShowableNames)
{
    // States above 13 are clamped to 13 and negative states to 0. The fractional cases 2.5 → 2 and
    // 3.5 → 4 are what rounding half to even gives.
    const struct { double state; int index; const char* name; } cases[] = {
        {0, 0, "--OFF--"},   {7, 7, "RUN..."},      {8, 8, "SlowDown"},
        {13, 13, "SpeedCtrl"}, {17, 13, "SpeedCtrl"}, {19, 13, "SpeedCtrl"},
        {-3, 0, "--OFF--"},  {2.5, 2, "Ignite..."}, {3.5, 4, "Stabilise"},
    };
    for (const auto& c : cases) {
        // Tags any failure inside the loop with the state that caused it.
        SCOPED_TRACE(c.state);
        EXPECT_EQ(StateIndex(c.state), c.index);
        // The name is looked up through the index, so the lookup only ever sees clamped indices.
        EXPECT_EQ(StateName(StateIndex(c.state)), QString::fromLatin1(c.name));
    }
}

TEST(LiveFormatTest, SpeedReadoutAndBattery)
{
    // The readout drops the low digits: 12560 shows as 12500 and 99 as 0.
    EXPECT_DOUBLE_EQ(RpmReadout(12560), 12500);
    EXPECT_DOUBLE_EQ(RpmReadout(99), 0);
    // The full count of 1023 gives 14.307 V. A half count is rounded to a whole count before
    // scaling, so 511.5 is treated as 512.
    EXPECT_NEAR(RsyBatteryVolts(1023), 14.307, 1e-9);
    EXPECT_NEAR(RsyBatteryVolts(511.5), 512 / 1023.0 * 14.307, 1e-9); // count rounds half to even
}

TEST(LiveFormatTest, RunTimeText)
{
    // Each part is written only when it is non-zero, and a zero part leaves just its letter. For
    // example, 65 s is 0 h, 1 m, 5 s, which gives "h:1m:5s".
    const struct { double seconds; const char* text; } cases[] = {
        {3725, "1h:2m:5s"}, {65, "h:1m:5s"}, {0, "h:m:s"}, {7199, "1h:59m:59s"}, {3600, "1h:m:s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunTimeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(LiveFormatTest, TankAndFlowCaptions)
{
    // 374 of 1000 gives 37%, so the percentage is truncated. An empty tank leaves only the sign,
    // like the zero parts of the run time.
    EXPECT_EQ(TankCaption(374, 1000), QStringLiteral("37%"));
    EXPECT_EQ(TankCaption(0, 1000), QStringLiteral("%"));
    EXPECT_EQ(TankCaption(1000, 1000), QStringLiteral("100%"));
    EXPECT_EQ(TankCaption(500, 0), QStringLiteral("%")); // no tank size: no division by zero
    // The flow has one decimal in a padded field. Zero shows as " 0.0", but 0.5 loses its leading
    // zero and shows as ".5".
    EXPECT_EQ(FlowText(0), QStringLiteral("Flow= 0.0 ml/min"));
    EXPECT_EQ(FlowText(123.45), QStringLiteral("Flow=123.5 ml/min"));
    EXPECT_EQ(FlowText(0.5), QStringLiteral("Flow=.5 ml/min"));
    EXPECT_EQ(DistanceLine(1200, 0, -3.5), QStringLiteral("Distance:  1200, MaxSpeed= 0, AvgSpeed=-3.5"));
}

TEST(LiveFormatTest, IdentityLineKeepsItsBlanks)
{
    EcuIdentity id;
    id.EcuHardware = QStringLiteral("HW-IV 7.1");
    id.EcuVersion = 7.2;
    id.LastRunTime = 12;
    id.TotalOpTime = 3400.5;
    id.EcuSerial = QStringLiteral("4711");
    id.EcuType = QStringLiteral("TM22");
    // The extra blanks around the version and the run times are part of the expected text and must
    // stay exactly as they are.
    EXPECT_EQ(TypeInfoLine(id), QStringLiteral("Type: HW-IV 7.1,Version:  7.2 , LastRunTime: 12 , Total Op Time:  3400.5, SN: 4711, Type: TM22"));
    id.AcsFlag = true;
    // With the ACS flag set, " , ACS" is appended after the type.
    EXPECT_TRUE(TypeInfoLine(id).endsWith(QStringLiteral("Type: TM22 , ACS")));
}

TEST(LiveFormatTest, SmallEngines)
{
    // Each name is accepted or rejected as a whole. "TM21B" counts as small while "TM22B" does
    // not, and the empty string is rejected.
    for (const char* type : {"TM02", "TM02-X", "TM21", "TM21B", "TM22", "TM27", "TM28"})
        EXPECT_TRUE(IsSmallEngine(QString::fromLatin1(type))) << type;
    for (const char* type : {"TM20", "TM22B", "TM28X", "", "TM01"})
        EXPECT_FALSE(IsSmallEngine(QString::fromLatin1(type))) << type;
}

TEST(PulseControlTest, ConstantsFromRspWithDefaultsForZeros)
{
    // The zero among the reply fields is replaced by a default, which is why AuxPulseMid comes out
    // as 3000.
    const Reply rsp = ParseReply(QStringLiteral("1,HS,OK,2200,2600,3800,2000,0,4000"));
    const PulseConstants pulses = PulseConstants::FromReply(&rsp);
    EXPECT_EQ(pulses.AuxPulseMid, 3000);
    EXPECT_EQ(pulses.PulseMin, 2200);
    EXPECT_DOUBLE_EQ(pulses.ThrottleSlope(), 12);
    EXPECT_DOUBLE_EQ(pulses.TrimSlope(), 4);
    // 3200 is the 2600 idle pulse plus 50 × 12 from the throttle slope.
    const double pulse = pulses.ControlPulse(50, pulses.TrimPulse(100));
    EXPECT_EQ(PulseText(pulse), QStringLiteral("3200"));
    // PC control off: the lever adds to the idle pulse, beyond 100 % too.
    EXPECT_DOUBLE_EQ(pulses.DisplayPulse(120), 12 * 120 + 2600);

    // With no reply at all, every constant falls back to its default of 2000, 3000 or 4000.
    const PulseConstants failed = PulseConstants::FromReply(nullptr);
    EXPECT_EQ(failed.PulseMin, 2000);
    EXPECT_EQ(failed.PulseIdle, 3000);
    EXPECT_EQ(failed.PulseMax, 4000);
    EXPECT_EQ(failed.AuxPulseHigh, 4000);
}

TEST(PulseControlTest, AuxPulsesAndSetpoint)
{
    // The constants are default-constructed, and only the low aux pulse is changed.
    PulseConstants pulses;
    pulses.AuxPulseLow = 2100.5;
    // -1 and 0 both select the low pulse. 2100.5 rounds to 2100.
    EXPECT_EQ(pulses.AuxPulse(-1), 2100); // halves to even
    EXPECT_EQ(pulses.AuxPulse(0), 2100);
    EXPECT_EQ(pulses.AuxPulse(1), 3000);
    EXPECT_EQ(pulses.AuxPulse(2), 4000);
    // An index outside -1..2 comes back as itself, as 5 shows.
    EXPECT_EQ(pulses.AuxPulse(5), 5);
    // The set-point is linear in the lever: 35000 + (115000 − 35000) × 25 / 100 = 55000.
    EXPECT_EQ(SetpointText(RpmSetpoint(35000, 115000, 25)), QStringLiteral("55000"));
    EXPECT_EQ(SetpointText(RpmSetpoint(35000, 115000, 100)), QStringLiteral("115000"));
    // The inverse of the trim formula, limited to 0..100.
    EXPECT_DOUBLE_EQ(pulses.TrimFromPulse(pulses.TrimPulse(40)), 40);
    // A pulse below the trim range gives 0, not a negative trim.
    EXPECT_DOUBLE_EQ(pulses.TrimFromPulse(1000), 0);
}

TEST(StripSeriesTest, YRangeSpansEveryPoint)
{
    StripSeries series;
    series.AddPoint(0, 200);
    // A single point of 200 gets a 5 % margin on both sides, giving 190..210.
    EXPECT_DOUBLE_EQ(series.YMin(), 190);
    EXPECT_DOUBLE_EQ(series.YMax(), 210);
    series.AddPoint(1, 400);
    series.AddPoint(2, 300);
    // The minimum keeps the 190 from the first point, and the maximum becomes 400 × 1.05 = 420.
    EXPECT_DOUBLE_EQ(series.YMin(), 190);
    EXPECT_DOUBLE_EQ(series.YMax(), 420);

    StripSeries zeros;
    zeros.AddPoint(0, 0);
    zeros.AddPoint(1, 0);
    // 5 % of zero is zero, so an all-zero series has an empty range.
    EXPECT_DOUBLE_EQ(zeros.YMin(), 0);
    EXPECT_DOUBLE_EQ(zeros.YMax(), 0);

    StripSeries negative;
    negative.AddPoint(0, -10);
    // For negative values the test only requires that the range covers the point, not an exact
    // margin.
    EXPECT_LE(negative.YMin(), -10);
    EXPECT_GE(negative.YMax(), -10);

    series.Clear();
    series.AddPoint(5, 50);
    // Clear drops both the old points and the old range, so 50 alone gives a maximum of 52.5.
    EXPECT_DOUBLE_EQ(series.YMax(), 52.5);
    EXPECT_EQ(series.Points().size(), 1);
}

TEST(GpsDecodingTest, TimeOfDay)
{
    // The argument is read as hhmmss. Each part is preceded by a blank and has no leading zero.
    EXPECT_EQ(GpsTimeText(93015), QStringLiteral(" 9: 30: 15"));
    EXPECT_EQ(GpsTimeText(120000), QStringLiteral(" 12: 0: 0"));
    EXPECT_EQ(GpsTimeText(5), QStringLiteral(" 0: 0: 5"));
}

class GpsDecoderTest : public ::testing::Test {
protected:
    // The RG2 reply supplies the hemisphere letters and the fix, and the RG1 figures that follow
    // are decorated with those letters.
    void Read(const QString& rg2, const QString& rg1)
    {
        decoder.DecodeRg2(ParseReply(rg2), display);
        decoder.DecodeRg1(ParseReply(rg1), display);
    }
    // The stats object is declared before the decoder that refers to it, so it is constructed
    // first.
    GpsAltitudeStats stats;
    GpsDecoder decoder{stats};
    GpsDisplay display;
};

TEST_F(GpsDecoderTest, LettersFigures)
{
    // Altitude, speed and course are truncated, not rounded: 545.9 → 545, 52.37 → 52.3 and 123.45
    // → 123.4.
    Read(QStringLiteral("1,HS,OK,NE,1,7"), QStringLiteral("1,HS,OK,4807.038,01131.000,545.9,52.37,123.45,93015"));
    EXPECT_EQ(display.latitude, QStringLiteral("4807.038N"));
    EXPECT_EQ(display.longitude, QStringLiteral("01131.000E"));
    EXPECT_EQ(display.fix, QStringLiteral("1"));
    EXPECT_EQ(display.satellites, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(display.altitude, 545);
    EXPECT_DOUBLE_EQ(display.groundSpeed, 52.3);
    EXPECT_DOUBLE_EQ(display.course, 123.4);
    EXPECT_EQ(display.time, QStringLiteral(" 9: 30: 15"));

    // The RG3 figures are truncated the same way. The maximum g keeps two decimals as text, so
    // 3.456 gives "3.45".
    decoder.DecodeRg3(ParseReply(QStringLiteral("1,HS,OK,12.34,456.7,1.26,3.456")), display);
    EXPECT_DOUBLE_EQ(display.distance, 12.3);
    EXPECT_DOUBLE_EQ(display.maxRadius, 456);
    EXPECT_DOUBLE_EQ(display.gForce, 1.2);
    EXPECT_EQ(display.maxG, QStringLiteral("3.45"));

    // With only one letter in RG2, both coordinates end in that letter.
    Read(QStringLiteral("1,HS,OK,S,1,7"), QStringLiteral("1,HS,OK,10.0,20.0,5,0,0,0"));
    EXPECT_EQ(display.latitude, QStringLiteral("10.0S"));
    EXPECT_EQ(display.longitude, QStringLiteral("20.0S"));
}

TEST_F(GpsDecoderTest, AltitudeStatisticsNeedTwoFixesInARow)
{
    // A read without a fix leaves the statistics untouched.
    Read(QStringLiteral("1,HS,OK,NE,0,3"), QStringLiteral("1,HS,OK,1,2,400,0,0,0"));
    EXPECT_EQ(stats.GpsAltMax, 0);
    Read(QStringLiteral("1,HS,OK,NE,1,5"), QStringLiteral("1,HS,OK,1,2,410,0,0,0"));
    EXPECT_EQ(stats.GpsAltMax, 0) << "first read with a fix";
    // Only the second fix in a row counts. The minimum stays at its starting 0, so the difference
    // is 420 − 0 = 420.
    Read(QStringLiteral("1,HS,OK,NE,1,5"), QStringLiteral("1,HS,OK,1,2,420,0,0,0"));
    EXPECT_EQ(stats.GpsAltMax, 420);
    EXPECT_EQ(stats.GpsAltMin, 0) << "the minimum starts at 0";
    EXPECT_EQ(display.altDelta, QStringLiteral("420"));

    // A click on the altitude display restarts min and max from the altitude shown; the figures
    // and the difference change at the next good read, not at the click.
    decoder.ResetAltitude(display);
    EXPECT_EQ(stats.GpsAltMin, 420);
    EXPECT_EQ(stats.GpsAltMax, 420);
    EXPECT_EQ(display.altMin, QStringLiteral("0")) << "the labels wait for the next read";
    EXPECT_EQ(display.altDelta, QStringLiteral("420"));
    // This read counts straight away because the decoder still holds two fixes in a row. The
    // difference 420 − 350.7 = 69.3 shows as 69.
    Read(QStringLiteral("1,HS,OK,NE,1,5"), QStringLiteral("1,HS,OK,1,2,350.7,0,0,0"));
    EXPECT_EQ(display.altMin, QStringLiteral("350"));
    EXPECT_EQ(display.altMax, QStringLiteral("420"));
    EXPECT_EQ(display.altDelta, QStringLiteral("69"));

    // The statistics survive a new run of the live loop; the fix history does not.
    GpsDecoder next(stats);
    GpsDisplay shown;
    next.DecodeRg2(ParseReply(QStringLiteral("1,HS,OK,NE,1,5")), shown);
    next.DecodeRg1(ParseReply(QStringLiteral("1,HS,OK,1,2,900,0,0,0")), shown);
    EXPECT_EQ(shown.altMax, QStringLiteral("420"));
}

} // namespace
} // namespace corvane
