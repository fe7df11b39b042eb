// Identity, probe and engine-type logic against a scripted ECU: the cases that need exact
// control of each answer.
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/EcuProbe.h"
#include "link/EngineTypes.h"
#include "support/Printers.h"
#include "support/ScriptedPort.h"
#include "support/Wait.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;

// Each type string goes through MatchEngineType. "TM21B" and "TM19-X" get the same pictures and
// class as "TM21" and "TM19". "TM22X" and "TM16A" get nothing, so "TM22" and "TM16" match only
// when exact. One entry can list several pictures, and types share pictures: TM22 and TM21 both
// give "TM21_PIC" but differ in class. Unknown and empty strings give no pictures and class 0.
TEST(EngineTypes, TypeStringsGivePicturesAndClass)
{
    const struct { const char* type; QStringList pictures; int engineClass; } cases[] = {
        {"TM22", {"TM21_PIC"}, 2},
        {"TM21", {"TM21_PIC"}, 0},
        {"TM21B", {"TM21_PIC"}, 0},
        {"TM19", {"TM19_PIC", "TM18_PIC"}, 1},
        {"TM19-X", {"TM19_PIC", "TM18_PIC"}, 1},
        {"TM22X", {}, 0},   // exact entry: no prefix match
        {"TM16", {"TM10_PIC"}, 0},
        {"TM16A", {}, 0},
        {"TM10S", {"TM10_PIC"}, 0},
        {"TM09", {"TM12_PIC"}, 0},
        {"TM28", {"TM28_PIC"}, 2},
        {"TM08", {}, 0},
        {"XT99", {}, 0},
        {"", {}, 0},
    };
    for (const auto& c : cases) {
        const EngineTypeMatch match = MatchEngineType(QLatin1String(c.type));
        EXPECT_EQ(match.pictures, c.pictures) << c.type;
        EXPECT_EQ(match.engineClass, c.engineClass) << c.type;
    }
    // The full picture-name list has 24 entries, so adding or removing a picture name makes this
    // check fail.
    EXPECT_EQ(EnginePictureNames().size(), 24);
}

// Each version mark has its own threshold. After the IV mark, "q1" and "p0" are capable, while
// "a1" and an empty remainder are not. After the V2 mark, "b0" is capable, while ".b" and an empty
// remainder are not. A hardware string with neither mark gives no answer (nullopt) rather than
// false.
TEST(PilotCapability, VersionMarksDecide)
{
    const struct { const char* hardware; std::optional<bool> capable; } cases[] = {
        {"ECU IV-q1", true},
        {"ECU IV-a1", false},
        {"ECU IV-p0", true},
        {"ECU IV", false},       // nothing after the mark compares below "p"
        {"ECU V2b0", true},
        {"ECU V2.b", false},     // "." sorts before "a"
        {"ECU V2", false},
        {"ecu 2.0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PilotCapable(QLatin1String(c.hardware)), c.capable) << c.hardware;
}

namespace {

// port and notifier are declared before channel, so both are constructed before channel is built
// from them. Every test here therefore talks through one channel over the scripted port.
class IdentityFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 3 at 19200 is the stored setting that the auto-detect tests expect to be tried
        // first.
        channel.ComPort = 3;
        channel.Baudrate = 19200;
    }
    void SetIdentityReplies(const QString& hardware, const QString& rsn)
    {
        // Field 3 of the RTY answer is the hardware text. It is followed by version 5.5, last run
        // time 12, total time 3600.5, a serial 777 and type TM22. The identity test shows the RSN
        // serial replacing 777.
        port.replies["1,RTY,1"] = "1,HS,OK," + hardware + ",5.5,12,3600.5,777,TM22";
        port.replies["1,RSN,1"] = rsn;
    }

    test::ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    EcuIdentity identity;
};

} // namespace

// A probe writes bare carriage returns. It counts as found only when the first line back is an
// address followed by HS,DF. An echo line in front of it, an OK status, silence or a port that
// will not open all give false, while address 2 still counts.
TEST_F(IdentityFixture, ProbeRecognisesOnlyTheBareAnswer)
{
    EXPECT_TRUE(ProbeEcu(channel, 3, 19200));
    // Three bare carriage returns; the port stays open with the probe's settings.
    EXPECT_EQ(port.received, QStringList({"", "", ""}));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Baud(), 19200);

    port.probeAnswer = "\r1,HS,DF\r"; // an echo line first
    EXPECT_FALSE(ProbeEcu(channel, 3, 19200));
    port.probeAnswer = "1,HS,OK\r";
    EXPECT_FALSE(ProbeEcu(channel, 3, 19200));
    port.probeAnswer = "2,HS,DF\r"; // another address is an ECU as well
    EXPECT_TRUE(ProbeEcu(channel, 3, 19200));
    port.silent = true;
    EXPECT_FALSE(ProbeEcu(channel, 3, 19200));
    port.missingPorts.insert(4);
    EXPECT_FALSE(ProbeEcu(channel, 4, 19200));
}

// BeginExchange puts an exchange in flight. The checked probe then returns Busy without writing a
// byte. ConnectEcu keeps the earlier connected state instead of treating the skipped probe as a
// lost ECU. EndExchange releases the channel at the end.
TEST_F(IdentityFixture, ProbeNeverInterleavesWithAnExchangeInFlight)
{
    ASSERT_TRUE(channel.BeginExchange("other"));
    EXPECT_EQ(ProbeEcuChecked(channel, 3, 19200), ProbeResult::Busy);
    EXPECT_EQ(port.writes, 0);
    // A connection check that cannot probe changes nothing.
    identity.EcuConnected = true;
    EXPECT_TRUE(ConnectEcu(channel, identity, notifier));
    EXPECT_EQ(identity.EcuFoundText(), "ECU_FOUND");
    channel.EndExchange();
}

// Status texts come through the callback before and after the probe, with two spaces before the
// baud rate that the comparisons must match exactly. Only success beeps, so the count is still 1
// after the silent attempt.
TEST_F(IdentityFixture, TestComAtSettingsTexts)
{
    QStringList status;
    EXPECT_TRUE(TestComAtSettings(channel, notifier, 3, 9600, [&](const QString& t) { status << t; }));
    EXPECT_EQ(status, QStringList({"Trying Com 3, at  9600 Baud", "Success !: Corvane ECU found on COM 3, Baudrate=  9600"}));
    EXPECT_EQ(notifier.beeps, 1);
    status.clear();
    port.silent = true;
    EXPECT_FALSE(TestComAtSettings(channel, notifier, 3, 9600, [&](const QString& t) { status << t; }));
    EXPECT_EQ(status.last(), "Error: Corvane ECU not found on COM 3, at  9600 Baud");
    EXPECT_EQ(notifier.beeps, 1);
}

// WhenTrue calls Cancel from the event loop once three status lines exist, which is while the
// second probe runs. Run then returns cancelled, not found, with two probes counted. Each failed
// probe adds a "Baudrate ><" line after its "Trying" line, and the search after the stored setting
// starts at Com 1, 2400 baud.
TEST_F(IdentityFixture, AutoDetectCanBeCancelledFromTheEventLoop)
{
    port.silent = true;
    AutoDetector detector(channel, notifier);
    QStringList status;
    // Cancelled while the second probe is on the line.
    test::WhenTrue(&detector, [&] { return status.size() >= 3; }, [&] { detector.Cancel(); });
    const DetectResult result = detector.Run([&](const QString& t) { status << t; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.probes, 2);
    // The stored port and baud rate first.
    EXPECT_EQ(status, QStringList({"Trying Com 3, at  19200 Baud", "Com 3, Baudrate ><  19200",
                                   "Trying Com 1, at  2400 Baud", "Com 1, Baudrate ><  2400"}));
}

// SetProbe replaces the real probe, so the whole search runs without touching the port. The last
// "Trying" line (Com 10, 115200) is third from the end, followed by its "><" line and the final
// not-found text. Nothing found means no beep.
TEST_F(IdentityFixture, AutoDetectSearchesEverythingBeforeGivingUp)
{
    AutoDetector detector(channel, notifier);
    int probes = 0;
    detector.SetProbe([&](int, qint32) { ++probes; return false; });
    QStringList status;
    const DetectResult result = detector.Run([&](const QString& t) { status << t; });
    EXPECT_FALSE(result.found);
    EXPECT_EQ(probes, 71); // the stored port and baud rate, then all 70
    EXPECT_EQ(status.last(), "Corvane ECU not found !");
    EXPECT_EQ(status.at(status.size() - 3), "Trying Com 10, at  115200 Baud");
    EXPECT_EQ(notifier.beeps, 0);
}

// ReadEcuIdentity fills the identity from the RTY answer and then from RSN. The identity line
// joins the values with fixed labels and appends ACS.
TEST_F(IdentityFixture, IdentityReadAndTheIdentityLine)
{
    SetIdentityReplies("JX IV-q1", "1,HS,OK,4711,Pilot");
    EXPECT_TRUE(ReadEcuIdentity(channel, identity));
    EXPECT_EQ(identity.EcuHardware, "JX IV-q1");
    EXPECT_EQ(identity.EcuVersion, 5.5);
    EXPECT_EQ(identity.TotalOpTime, 3600.5);
    EXPECT_EQ(identity.EcuSerial, "4711"); // RSN wins over RTY
    EXPECT_EQ(identity.EcuType, "TM22");
    EXPECT_TRUE(identity.AcsFlag && identity.CapFlag2 && identity.CapFlag3);
    EXPECT_EQ(IdentityLine(identity),
              "JX IV-q1,Version:  5.5 , LastRunTime: 12 , Total Op Time:  3600.5, SN: 4711, Type: TM22 , ACS");

    // Failed reads keep the identity; the flags are set anyway.
    port.replies["1,RTY,1"] = "1,HS,NA";
    port.replies["1,RSN,1"] = "1,HS,UC";
    // AcsFlag is cleared first, so the later check shows that the failing read sets it again.
    identity.AcsFlag = false;
    EXPECT_FALSE(ReadEcuIdentity(channel, identity));
    EXPECT_EQ(identity.EcuHardware, "JX IV-q1");
    EXPECT_EQ(identity.EcuSerial, "4711");
    EXPECT_TRUE(identity.AcsFlag);
}

// The pilot text sent with WSN depends on PilotCapable of the hardware. Capable hardware reads RSN
// once and sends its name field. Hardware that is not capable sends an empty name. Hardware with
// no mark sends the current PilotNameText unchanged. Every case ends with WSN followed by WEE,2 as
// the last two lines received.
TEST_F(IdentityFixture, SerialIsWrittenWithThePilotNameStoredInTheEcu)
{
    const struct { const char* hardware; const char* pilotBefore; const char* pilotSent; int rsnReads; } cases[] = {
        {"JX IV-q1", "old", "Maverick", 1}, // capable: the ECU's name is kept
        {"JX IV-a1", "old", "", 0},         // not capable: emptied
        {"JX 2.0", "old", "old", 0},        // no mark: left as it was
    };
    for (const auto& c : cases) {
        // received is cleared for each case, so the RSN count and the last two lines belong to
        // this case alone.
        port.received.clear();
        SetIdentityReplies(QLatin1String(c.hardware), "1,HS,OK,123,Maverick");
        // The WSN answer is keyed by the exact line this case should send, pilot text included.
        port.replies["1,WSN,9876," + QLatin1String(c.pilotSent)] = "1,HS,OK";
        identity.PilotNameText = QLatin1String(c.pilotBefore);
        WriteEcuSerial(channel, identity, "9876");
        EXPECT_EQ(identity.EcuSerial, "9876") << c.hardware;
        EXPECT_EQ(port.CountReceived("1,RSN,1"), c.rsnReads) << c.hardware;
        EXPECT_EQ(port.received.mid(port.received.size() - 2),
                  QStringList({"1,WSN,9876," + QLatin1String(c.pilotSent), "1,WEE,2"}))
            << c.hardware;
    }
}

// After a good read, the pilot name comes from the RSN name field. A second read against a silent
// ECU leaves the hardware text and pilot name as they were rather than clearing them.
TEST_F(IdentityFixture, SilentEcuKeepsHardwareTextAndPilotName)
{
    SetIdentityReplies("JX IV-q1", "1,HS,OK,123,Maverick");
    ReadEcuVersionAndPilot(channel, identity);
    EXPECT_EQ(identity.PilotNameText, "Maverick");
    port.silent = true;
    ReadEcuVersionAndPilot(channel, identity);
    EXPECT_EQ(identity.EcuHardware, "JX IV-q1");
    EXPECT_EQ(identity.PilotNameText, "Maverick");
}

// The ECU reports serial 555. The check returns true with nothing stored under SerNo and false
// once SerNo holds 555. The refresh callback runs once across the two calls.
TEST_F(IdentityFixture, CheckComparesWithTheStoredSerial)
{
    // A temporary directory keeps the settings file apart from any real settings.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("s.ini"));
    SetIdentityReplies("JX", "1,HS,OK,555");
    int refreshes = 0;
    auto refresh = [&] { ++refreshes; };
    EXPECT_TRUE(CheckEcuIdentity(channel, identity, store, refresh)); // nothing stored: "---"
    store.WriteText("Settings", "SerNo", "555");
    EXPECT_FALSE(CheckEcuIdentity(channel, identity, store, refresh));
    EXPECT_EQ(refreshes, 1);
}
