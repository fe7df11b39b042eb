// The instruments' wire formats and reads: framed force lines with their unit codes, the signed
// text of the new meter, pressure polarity, torque bytes, reads that time out, and meters read
// as their bytes arrive.
#include "support/ScriptedPort.h"
#include "support/StandFakes.h"

#include "common/Notifier.h"
#include "common/NumberText.h"
#include "session/TestProtocol.h"
#include "teststand/StandCycle.h"
#include "teststand/Correction.h"
#include "teststand/InstrumentDecode.h"
#include "teststand/StandInstruments.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>

using namespace corvane;
using namespace corvane::stand;

namespace {

// STX, three unused characters, then unit code, polarity, decimals and the eight-digit reading.
QByteArray Framed(char unit, char polarity, char decimals, const char* reading)
{
    QByteArray line;
    line += char(2);
    line += "abc";
    line += unit;
    line += polarity;
    line += decimals;
    line += reading;
    return line;
}

struct Case {
    const char* what;
    QByteArray line;
    std::optional<float> expected;
};

void Check(const Case& c, std::optional<float> got)
{
    SCOPED_TRACE(c.what);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (c.expected) {
        EXPECT_FLOAT_EQ(*got, *c.expected);
    }
}

} // namespace

TEST(InstrumentDecode, FramedForceUnitsAndDecimals)
{
    const Case cases[] = {
        {"kgf, 2 decimals: 12.56 x 9.81 = 123.2136", Framed('5', '0', '2', "00001256"), 123.2f},
        {"lbf: 12.56 x 4.44602609 = 55.842", Framed('6', '0', '2', "00001256"), 55.8f},
        {"other code: N, rounded", Framed('3', '0', '2', "00001256"), 12.6f},
        {"polarity digit ignored for force", Framed('3', '1', '1', "00000950"), 95.0f},
        {"no decimals", Framed('0', '0', '0', "00000042"), 42.0f},
        {"not STX", QByteArray("Xabc5020000125"), std::nullopt},
        {"empty line", QByteArray(), std::nullopt},
        {"cut line", Framed('5', '0', '2', "0000").left(11), std::nullopt},
        {"garbled reading", Framed('5', '0', '2', "00x01256"), std::nullopt},
        {"exponent form", Framed('5', '0', '2', "00009e99"), std::nullopt},
        {"unit not a digit", Framed('?', '0', '2', "00001256"), std::nullopt},
    };
    for (const Case& c : cases)
        Check(c, DecodeFramedForce(c.line));
}

TEST(InstrumentDecode, FramedPressurePolarity)
{
    const Case cases[] = {
        {"polarity 1 negative, decimal digit not applied", Framed('0', '1', '3', "00000950"), -950.0f},
        {"polarity 0 positive", Framed('0', '0', '3', "00000950"), 950.0f},
        {"other polarity positive", Framed('0', '2', '0', "00000997"), 997.0f},
        {"not STX", QByteArray("X00000000000950"), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases)
        Check(c, DecodeFramedPressure(c.line));
}

TEST(InstrumentDecode, NewForceSignedText)
{
    const Case cases[] = {
        {"minus", QByteArray("- 0012.50"), -12.5f},
        {"plus", QByteArray("+ 0012.50"), 12.5f},
        {"blank sign", QByteArray("  0012.50"), 12.5f},
        {"rounds to one decimal", QByteArray("+ 0123.46"), 123.5f},
        {"zero is a reading", QByteArray("+ 0000.00"), 0.0f},
        {"empty", QByteArray(), std::nullopt},
        {"sign without reading", QByteArray("- "), std::nullopt},
        {"garbage", QByteArray("+ 00zz.50"), std::nullopt},
        {"exponent form", QByteArray("+ 1e5"), std::nullopt},
    };
    for (const Case& c : cases)
        Check(c, DecodeNewForce(c.line));
}

TEST(InstrumentDecode, TorqueBytesLittleEndian)
{
    const Case cases[] = {
        {"1.0", QByteArray::fromHex("0000803f"), 1.0f},
        {"-2.5", QByteArray::fromHex("000020c0"), -2.5f},
        {"12.345", QByteArray::fromHex("1f854541"), 12.345f},
        {"NaN pattern", QByteArray::fromHex("0000c07f"), std::nullopt},
        {"infinity", QByteArray::fromHex("0000807f"), std::nullopt},
        {"three bytes", QByteArray::fromHex("000080"), std::nullopt},
    };
    for (const Case& c : cases)
        Check(c, DecodeTorqueBytes(c.line));
}

TEST(InstrumentDecode, RoundingIgnoresTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_FLOAT_EQ(RoundOneDecimal(123.2136), 123.2f);
    EXPECT_FLOAT_EQ(RoundOneDecimal(-0.05), -0.1f);
    EXPECT_FLOAT_EQ(*DecodeNewForce("- 0012.50"), -12.5f);
    QLocale::setDefault(saved);
}

// ---- reads over a port --------------------------------------------------------------------

class InstrumentReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        instruments.SetTimings({100, 60});
        ASSERT_TRUE(instruments.OpenForceComPort(2));
        ASSERT_TRUE(instruments.OpenPressureComPort(3));
        ASSERT_TRUE(instruments.OpenTorqueComPort(4));
    }
    test::ScriptedPort force, pressure, torque;
    RecordingNotifier notifier;
    StandInstruments instruments{force, pressure, torque, &notifier};
};

TEST_F(InstrumentReads, FramedLineAfterThePartialOne)
{
    instruments.SetNewForceMeter(false);
    // The rest of a line in progress, then a whole one.
    force.SendLater(QByteArray("0001256\r") + Framed('5', '0', '2', "00001256") + "\r", 5);
    const auto value = instruments.GetForce();
    ASSERT_TRUE(value);
    EXPECT_FLOAT_EQ(*value, 123.2f);
}

TEST_F(InstrumentReads, NewMeterPairSplitByTheEmptiedBuffer)
{
    // The buffer was emptied between CR and LF of a pair: the LF ends the partial line and the
    // sign of the next line is kept.
    force.SendLater(QByteArray("\n- 0012.50\r\n"), 5);
    const auto value = instruments.GetNewForce();
    ASSERT_TRUE(value);
    EXPECT_FLOAT_EQ(*value, -12.5f);

    force.SendLater(QByteArray("12.50\r\n+ 0003.20\r\n"), 5);
    EXPECT_FLOAT_EQ(instruments.GetNewForce().value_or(-1), 3.2f);
}

TEST_F(InstrumentReads, SilentMetersGiveNoReadingWithinTheirTimeOut)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(instruments.GetNewForce());
    EXPECT_FALSE(instruments.GetPressure());
    EXPECT_FALSE(instruments.GetTorque());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(torque.written, QByteArray("2"));
}

TEST_F(InstrumentReads, LineWithoutEndTimesOut)
{
    pressure.SendLater(QByteArray("\r") + Framed('0', '1', '0', "00000950"), 5);
    EXPECT_FALSE(instruments.GetPressure());
    pressure.SendLater(QByteArray("\r") + Framed('0', '1', '0', "00000950") + "\r", 5);
    EXPECT_FLOAT_EQ(instruments.GetPressure().value_or(0), -950.0f);
}

// A line has one deadline for the whole of it, not one per character, and a longest length:
// a meter that trickles characters or never ends its line gives no reading.
TEST_F(InstrumentReads, EveryLineHasADeadlineAndALongestLength)
{
    const QByteArray longest(kLongestInstrumentLine, '7');
    struct Case {
        const char* what;
        QList<QByteArray> chunks; // sent 20 ms apart (the deadline is 100 ms)
        std::optional<QByteArray> line;
    };
    QList<QByteArray> trickle{"\r"};
    for (int n = 0; n < 15; ++n)
        trickle << "9";
    trickle << "\r";
    const Case cases[] = {
        {"a whole line at once", {"\r" + longest + "\r"}, longest},
        {"one character too many", {"\r" + longest + "7\r"}, std::nullopt},
        // The garbage is skipped; the whole line after it counts.
        {"a partial line past the longest, then a whole one", {QByteArray(kLongestInstrumentLine + 1, '5') + "\r12\r"}, QByteArray("12")},
        {"characters trickling in, each in time", trickle, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < c.chunks.size(); ++k)
            pressure.SendLater(c.chunks[k], 5 + 20 * k);
        EXPECT_EQ(instruments.ReadLineFromPressureCOM(), c.line);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pressure.Underway(); }, 5000)); // the rest of the case arrives
        pressure.DiscardInput(); // and is dropped
    }
    // A line without end is given up at its length, long before a far deadline: alone and
    // with both meters read together.
    instruments.SetTimings({60000, 60});
    const QByteArray endless(3 * kLongestInstrumentLine, '8');
    QElapsedTimer clock;
    clock.start();
    pressure.SendLater(endless, 5);
    EXPECT_FALSE(instruments.ReadLineFromPressureCOM());
    pressure.SendLater("\r" + endless, 5);
    EXPECT_FALSE(instruments.ReadLineFromPressureCOM());
    pressure.SendLater(endless, 5);
    force.SendLater("\r" + endless, 5);
    const auto both = instruments.Measure(true, true, true, false);
    EXPECT_FALSE(both.pressure || both.force);
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(InstrumentReads, PressureAndForceAwaitedTogether)
{
    pressure.SendLater(QByteArray("0950\r") + Framed('0', '1', '0', "00000950") + "\r", 30);
    force.SendLater(QByteArray("50\r\n+ 0012.50\r\n"), 30);
    QElapsedTimer clock;
    clock.start();
    auto both = instruments.Measure(true, true, true, false);
    EXPECT_FLOAT_EQ(both.pressure.value_or(0), -950.0f);
    EXPECT_FLOAT_EQ(both.force.value_or(0), 12.5f);
    EXPECT_LT(clock.elapsed(), 90); // not one after the other's time-out

    // A silent pressure meter costs its own time-out, and the force reading still comes.
    force.SendLater(QByteArray("\r\n- 0001.00\r\n"), 5);
    clock.start();
    both = instruments.Measure(true, true, true, false);
    EXPECT_FALSE(both.pressure);
    EXPECT_FLOAT_EQ(both.force.value_or(0), -1.0f);
    EXPECT_LT(clock.elapsed(), 190);
    // Only what is asked is read.
    both = instruments.Measure(false, false, true, false);
    EXPECT_FALSE(both.pressure);
    EXPECT_FALSE(both.force);
}

TEST_F(InstrumentReads, TorqueRequestAndBytes)
{
    torque.rawBytes = [](const QByteArray& bytes) { return bytes == "2" ? QByteArray::fromHex("0000803f") : QByteArray(); };
    EXPECT_FLOAT_EQ(instruments.GetTorque().value_or(0), 1.0f);
    // Three bytes only: the read times out instead of waiting for ever.
    torque.rawBytes = [](const QByteArray&) { return QByteArray::fromHex("000080"); };
    EXPECT_FALSE(instruments.GetTorque());
    // A port that went away is opened again on its number for the next read.
    torque.Close();
    torque.rawBytes = [](const QByteArray&) { return QByteArray::fromHex("0000803f"); };
    EXPECT_FLOAT_EQ(instruments.GetTorque().value_or(0), 1.0f);
    EXPECT_EQ(torque.PortNumber(), 4);
    // A port closed on purpose sends nothing.
    instruments.CloseTorqueComPort();
    torque.written.clear();
    EXPECT_FALSE(instruments.GetTorque());
    EXPECT_TRUE(torque.written.isEmpty());
}

TEST_F(InstrumentReads, OpenFailureBeepsAndOpenPortIsKept)
{
    test::ScriptedPort absent;
    absent.missingPorts = {7};
    StandInstruments other(absent, pressure, torque, &notifier);
    EXPECT_FALSE(other.OpenForceComPort(7));
    EXPECT_EQ(notifier.beeps, 1);
    EXPECT_TRUE(instruments.OpenForceComPort(5)); // already open: unchanged
    EXPECT_EQ(force.PortNumber(), 2);
    EXPECT_EQ(force.opens, 1);
}

TEST_F(InstrumentReads, ForcePortScanDisablesTheEcuPortAndMissingOnes)
{
    test::ScriptedPort picky;
    picky.missingPorts = {6, 9};
    StandInstruments scan(picky, pressure, torque, &notifier);
    const int beepsBefore = notifier.beeps;
    EXPECT_EQ(scan.ScanForcePorts(1, 2), (QList<int>{1, 6, 9}));
    EXPECT_EQ(notifier.beeps - beepsBefore, 2) << "one beep for each port that cannot be opened, none for the ECU's";
    // The meter is back on its own port, not on the last port scanned.
    EXPECT_TRUE(picky.IsOpen());
    EXPECT_EQ(picky.PortNumber(), 2);
}

// ---- meters read as their bytes arrive -------------------------------------------------------------

// A measurement takes the newest line completed since the previous one; a line is never used by
// two measurements, and a meter without a fresh line is waited for only until its deadline.
TEST_F(InstrumentReads, TheNewestFreshLineIsTakenOnce)
{
    pressure.SendLater("\r" + Framed('0', '0', '0', "00000990") + "\r" + Framed('0', '1', '0', "00000950") + "\r");
    force.SendLater("\r+ 0001.00\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pressure.Underway() && !force.Underway(); }, 5000));
    auto first = instruments.Measure(true, true, true, false);
    EXPECT_FLOAT_EQ(first.pressure.value_or(0), -950.0f) << "the newer of the two lines";
    EXPECT_FLOAT_EQ(first.force.value_or(0), 1.0f);
    // A line that arrives while the measurement waits, within the meter's deadline, is taken.
    force.SendLater("+ 0002.00\r\n", 5);
    auto second = instruments.Measure(false, true, true, false);
    EXPECT_FLOAT_EQ(second.force.value_or(0), 2.0f);
    // No new line since: nothing, for either meter.
    auto third = instruments.Measure(true, true, true, false);
    EXPECT_FALSE(third.pressure);
    EXPECT_FALSE(third.force);
}

namespace {

// The cycle over the instruments on scripted ports, the torque sensor answering every request.
class StandMeters : public InstrumentReads {
protected:
    void SetUp() override
    {
        InstrumentReads::SetUp();
        torque.rawBytes = [](const QByteArray& bytes) { return bytes == "2" ? QByteArray::fromHex("0000803f") : QByteArray(); };
        cycle.Load();
        cycle.Inputs().useForce = cycle.Inputs().usePressure = cycle.Inputs().useTorque = true;
    }
    TestProtocol protocol;
    StandProtocol stand{protocol};
    test::FakeStandEcu ecu;
    StandCycle cycle{ecu, instruments, stand, notifier};
};

} // namespace

// A force meter silent for longer than its deadline is not waited for: each measurement takes
// the pressure line and the torque answer at once and shows no force, so the measurements keep
// the rate of the cycle's timer.
TEST_F(StandMeters, ASilentForceMeterHoldsUpNoMeasurement)
{
    QTest::qWait(2 * instruments.Timings().lineTimeoutMs); // the force meter's deadline passes
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        pressure.SendLater("\r" + Framed('0', '1', '0', "00000950") + "\r");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pressure.Underway(); }, 5000));
        bool waited = false; // whether the tick turned the event loop
        QTimer::singleShot(0, [&] { waited = true; });
        cycle.TurbineUpdateTick();
        cycle.ProcessTick();
        EXPECT_FALSE(waited);
        EXPECT_EQ(cycle.Display().pressure.toStdString(), "-950.0");
        EXPECT_EQ(cycle.Display().torque.toStdString(),
                  FormatPattern(cycle.CurrentTotalFactor().value_or(0) * 1.025, QStringLiteral("#0.000")).toStdString());
        EXPECT_EQ(cycle.Display().force, kNoFigure);
        EXPECT_EQ(cycle.Display().instrumentFault.toStdString(), "No reading: force meter");
        EXPECT_TRUE(cycle.Display().forceFault);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(torque.written, QByteArray("222"));
}
