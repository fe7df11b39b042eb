// Finding, identifying and watching the virtual ECU through a real serial port on its
// pseudo-terminal.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/EcuProbe.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/ConnectionCheck.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"
#include "support/TestTimings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The fixture maps this port to the virtual ECU, and the detection test must end here at this
// rate.
constexpr int kEcuPort = 3;
constexpr qint32 kEcuBaud = 19200;

// Port 3 is the virtual ECU at 19200 baud; ports 1, 2 and 4 lead to devices that do not exist.
class EcuLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.UseFixedPath(&error) && ecu.Start(&error)) << error.toStdString();
        // Ports 1, 2 and 4 point at device paths that do not exist, so opening them fails.
        for (int port : {1, 2, 4})
            portMap.SetOverride(port, QStringLiteral("/dev/corvane-missing-%1").arg(port));
        portMap.SetOverride(kEcuPort, ecu.DevicePath());
        channel.ComPort = kEcuPort;
        channel.Baudrate = kEcuBaud;
    }

    sim::VirtualEcu ecu;
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("corvane.ini"))};
    PortMap portMap{&settings};
    QtSerialPort serial{portMap};
    RecordingNotifier notifier;
    CommandChannel channel{serial, notifier, test::VirtualEcuTimings()};
    EcuIdentity identity;
    MenuTable menus;
    Modes modes;
    AppContext context{settings, notifier, portMap, channel, identity, menus, modes};
};

// Counts lines that begin with the prefix, so commands can be counted by their leading fields,
// such as "1,RMI,".
int Count(const QStringList& lines, const QString& prefix)
{
    int count = 0;
    for (const QString& line : lines)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(EcuLink, AutoDetectFindsTheEcuOnPort3At19200)
{
    // A pseudo-terminal carries bytes at any speed: here the ECU understands its own rate only,
    // as framing errors lose the bytes sent at another rate on a real line.
    ecu.SetPacingBaud(kEcuBaud);
    ecu.SetStrictBaud(true);
    // sideBySide gives each probe its own port object from the factory. A probes value of 0 means
    // the count is not checked.
    const struct {
        const char* name;
        int storedPort;
        qint32 storedBaud;
        bool sideBySide;
        int probes; // one after the other: the stored probe, then 2 x 7 + 4
    } cases[] = {
        {"stored, one after the other", 3, 19200, false, 1},
        {"stored, side by side", 3, 19200, true, 1},
        {"COM1 stored, one after the other", 1, 9600, false, 19},
        {"COM1 stored, side by side", 1, 9600, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ecu.ClearReceived();
        // Closing the port makes each case start from a closed channel set to its stored port and
        // rate.
        channel.ClosePort();
        channel.ComPort = c.storedPort;
        channel.Baudrate = c.storedBaud;
        const int beeps = notifier.beeps;
        AutoDetector detector(channel, notifier);
        if (c.sideBySide)
            detector.SetPortFactory([this] { return std::make_unique<QtSerialPort>(portMap); });
        QStringList status;
        const DetectResult result = detector.Run([&](const QString& text) { status << text; });
        ASSERT_TRUE(result.found);
        EXPECT_EQ(result.portNumber, 3);
        EXPECT_EQ(result.baud, 19200);
        if (c.probes > 0) {
            EXPECT_EQ(result.probes, c.probes);
        }
        // When port 3 is stored, its first try succeeds. Otherwise 19 tries run, starting with COM
        // 1 at 9600 and then 2400.
        const bool stored = c.storedPort == 3;
        EXPECT_EQ(status.filter(QStringLiteral("Trying Com")).size(), stored ? 1 : 19);
        // The two spaces before the rate are part of the expected status text.
        EXPECT_EQ(status.first(), stored ? "Trying Com 3, at  19200 Baud" : "Trying Com 1, at  9600 Baud");
        if (!stored) {
            EXPECT_EQ(status.at(1), "Com 1, Baudrate ><  9600");
            EXPECT_EQ(status.at(2), "Trying Com 1, at  2400 Baud");
            // The third status line from the end reports COM 3 at 9600 as the wrong rate, just
            // before the try at 19200 succeeds.
            EXPECT_EQ(status.at(status.size() - 3), "Com 3, Baudrate ><  9600");
        }
        EXPECT_EQ(status.at(status.size() - 2), "Trying Com 3, at  19200 Baud");
        EXPECT_EQ(status.last(), "Success !: Corvane found on COM 3, Baudrate=  19200");
        // Each successful detection beeps exactly once.
        EXPECT_EQ(notifier.beeps, beeps + 1);
        // The ECU heard only the probe at its own rate: three bare carriage returns.
        EXPECT_EQ(ecu.ReceivedLines(), QStringList({"", "", ""}));
        // The channel is left on the port found, at its rate.
        EXPECT_TRUE(serial.IsOpen());
        EXPECT_EQ(serial.PortNumber(), 3);
        EXPECT_EQ(serial.Baud(), 19200);
    }
}

TEST_F(EcuLink, AvailabilityScanDisablesMissingPortsOneToFourOnly)
{
    // Port 7 points to a missing device but must still count as available, because only ports 1 to
    // 4 are checked.
    portMap.SetOverride(7, QStringLiteral("/dev/corvane-missing-7"));
    const auto available = ScanPortAvailability(channel);
    // Index 0 is unused; entries run from port 1, and only missing ports 1, 2 and 4 are false.
    const bool expected[] = {false, false, false, true, false, true, true, true, true, true, true};
    for (int port = 1; port <= kPortCount; ++port)
        EXPECT_EQ(available[port], expected[port]) << "COM" << port;
}

TEST_F(EcuLink, UnplugAndReconnectBeepOnceEach)
{
    ecu.SetTypeString(QStringLiteral("TM22"));
    // Beeps mark changes only: the first check is silent, a loss beeps once, a repeated loss stays
    // silent, and a reconnect beeps again.
    ASSERT_TRUE(ConnectEcu(channel, identity, notifier));
    EXPECT_EQ(identity.EcuFoundText(), "ECU connected on COM 3 --> OK");
    EXPECT_EQ(notifier.beeps, 0); // the first check after start is silent
    // After the identity is read, another check applies the TM22 type, which gives engine class 2.
    ReadEcuIdentity(channel, identity);
    ConnectEcu(channel, identity, notifier);
    EXPECT_EQ(identity.EngineClass, 2);
    EXPECT_TRUE(identity.EcuInfoText().contains(", Type: TM22 , ACS")) << identity.EcuInfoText().toStdString();

    ecu.SetSilent(true);
    // A silent ECU fails the check and clears every identity text, the pictures and the engine
    // class.
    EXPECT_FALSE(ConnectEcu(channel, identity, notifier));
    EXPECT_FALSE(identity.EcuConnected);
    EXPECT_EQ(notifier.beeps, 1);
    EXPECT_EQ(identity.EcuFoundText(), "ECU not found on COM 3 !");
    EXPECT_EQ(identity.EcuInfoText(), "");
    EXPECT_EQ(identity.PilotNameLabel(), "");
    EXPECT_TRUE(identity.VisiblePictures().isEmpty());
    EXPECT_EQ(identity.EngineClass, 0);
    EXPECT_FALSE(ConnectEcu(channel, identity, notifier));
    EXPECT_EQ(notifier.beeps, 1);

    ecu.SetSilent(false);
    EXPECT_TRUE(ConnectEcu(channel, identity, notifier));
    EXPECT_EQ(notifier.beeps, 2);
    EXPECT_EQ(identity.EcuFoundText(), "ECU connected on COM 3 --> OK");
}

TEST_F(EcuLink, TypeStringSelectsPicturesAndClass)
{
    // TM22 shares TM21's picture but has class 2; an unknown type shows no pictures and gets class
    // 0.
    const struct { const char* type; QStringList pictures; int engineClass; } cases[] = {
        {"TM22", {"TM21_PIC"}, 2},
        {"TM21", {"TM21_PIC"}, 0},
        {"TM19", {"TM19_PIC", "TM18_PIC"}, 1},
        {"QX77", {}, 0},
    };
    for (const auto& c : cases) {
        ecu.SetTypeString(QLatin1String(c.type));
        ReadEcuIdentity(channel, identity);
        ASSERT_TRUE(ConnectEcu(channel, identity, notifier));
        EXPECT_EQ(identity.EcuType, QLatin1String(c.type));
        EXPECT_EQ(identity.VisiblePictures(), c.pictures) << c.type;
        EXPECT_EQ(identity.EngineClass, c.engineClass) << c.type;
    }
}

TEST_F(EcuLink, PilotNameOnlyFromCapableFirmware)
{
    ecu.SetPilotName(QStringLiteral("Ace"));
    const struct { const char* hardware; const char* pilot; } cases[] = {
        {"ECU IV-q1", "Ace"}, {"ECU IV-a1", ""}, {"ECU V2b7", "Ace"}, {"ECU V2.7", ""},
    };
    for (const auto& c : cases) {
        ecu.SetHardwareText(QLatin1String(c.hardware));
        // The preset text shows that hardware without pilot support empties the field instead of
        // keeping old text.
        identity.PilotNameText = QStringLiteral("stale");
        ReadEcuVersionAndPilot(channel, identity);
        EXPECT_EQ(identity.EcuHardware, QLatin1String(c.hardware));
        EXPECT_EQ(identity.PilotNameText, QLatin1String(c.pilot)) << c.hardware;
    }
}

TEST_F(EcuLink, NewSerialCausesOneFullMenuReadAndTheNextCheckNone)
{
    InstallMenuNames(menus);
    ecu.SetSerial(QStringLiteral("A-100"));
    ASSERT_TRUE(RunConnectionCheck(context));
    const QStringList first = ecu.ReceivedLines();
    // A new serial reads every menu: AnzMenus + 1 RMI lines, some RPL lines, then one WSN that
    // writes the stamp saved as SerNo.
    EXPECT_EQ(Count(first, "1,RMI,"), menus.AnzMenus + 1);
    EXPECT_GT(Count(first, "1,RPL,"), 0);
    // The ECU now carries the stamp the cache was saved under.
    const QString stamp = settings.ReadText("Settings", "SerNo", "---");
    EXPECT_EQ(ecu.Serial(), stamp);
    bool number = false;
    const int value = stamp.toInt(&number);
    // The stamp written to the ECU is a whole number from 0 to 9999.
    EXPECT_TRUE(number && value >= 0 && value <= 9999) << stamp.toStdString();
    EXPECT_EQ(Count(first, "1,WSN," + stamp + ","), 1);

    ecu.ClearReceived();
    ASSERT_TRUE(RunConnectionCheck(context));
    // The next check finds the same stamp and reads no menus.
    EXPECT_EQ(Count(ecu.ReceivedLines(), "1,RMI,"), 0);
    EXPECT_EQ(Count(ecu.ReceivedLines(), "1,RPL,"), 0);
}

TEST_F(EcuLink, RefreshWhileTheLineIsHeldDoesNothing)
{
    InstallMenuNames(menus);
    // While another exchange holds the line, the refresh reports Busy, sends nothing and stores no
    // serial.
    ASSERT_TRUE(channel.BeginExchange(QStringLiteral("a working window's exchange")));
    EXPECT_EQ(RefreshMenuSet(context), MenuRefresh::Busy);
    channel.EndExchange();
    EXPECT_TRUE(ecu.ReceivedLines().isEmpty());
    EXPECT_EQ(settings.ReadText("Settings", "SerNo", "---"), "---");
}

TEST_F(EcuLink, ARefreshThatLosesTheLineKeepsNothingAndSaysHowManyReadsFailed)
{
    InstallMenuNames(menus);
    ASSERT_TRUE(RunConnectionCheck(context));
    const QString serialBefore = settings.ReadText("Settings", "SerNo", "---");
    ecu.ClearReceived();
    // The line drops after twelve lines; the refresh ends Incomplete with no stamp written, the
    // old SerNo kept and the channel released.
    ecu.HangUpAfterLines(12); // the line goes away a few menus into the read
    notifier.messages.clear();
    EXPECT_EQ(RefreshMenuSet(context), MenuRefresh::Incomplete);
    EXPECT_EQ(Count(ecu.ReceivedLines(), "1,WSN,"), 0) << "no new stamp for a read that failed";
    EXPECT_EQ(settings.ReadText("Settings", "SerNo", "---"), serialBefore) << "no cache kept";
    ASSERT_FALSE(notifier.messages.isEmpty());
    EXPECT_TRUE(notifier.messages.last().contains(QLatin1String("reads failed"))) << notifier.messages.last().toStdString();
    EXPECT_FALSE(channel.Busy());
}

TEST_F(EcuLink, AMenuTheEcuRefusesIsReportedOnceUntilTheSerialOrStampChanges)
{
    InstallMenuNames(menus);
    ecu.SetSerial(QStringLiteral("A-100"));
    ecu.RefuseLines(QStringLiteral("1,RMI, 2"));
    // The same RefusedMenuRead is passed to every check, so a refusal already reported is
    // remembered across checks.
    RefusedMenuRead refused;
    const auto failures = [&] { return int(notifier.messages.filter(QStringLiteral("Reading ECU Environment failed")).size()); };

    // The first check reads the menus, reports the refusal once and writes no stamp.
    ASSERT_TRUE(RunConnectionCheck(context, {}, &refused));
    EXPECT_GT(Count(ecu.ReceivedLines(), "1,RMI,"), 0);
    EXPECT_EQ(Count(ecu.ReceivedLines(), "1,WSN,"), 0);
    EXPECT_EQ(failures(), 1);

    // The next checks find the same ECU and stamp: nothing is read again, nothing said again.
    for (int check = 0; check < 2; ++check) {
        ecu.ClearReceived();
        ASSERT_TRUE(RunConnectionCheck(context, {}, &refused));
        EXPECT_EQ(Count(ecu.ReceivedLines(), "1,RMI,"), 0);
    }
    EXPECT_EQ(failures(), 1);

    // Another ECU is read in full; once it answers every read, it is stamped and cached.
    ecu.RefuseLines(QString());
    ecu.SetSerial(QStringLiteral("B-200"));
    ecu.ClearReceived();
    ASSERT_TRUE(RunConnectionCheck(context, {}, &refused));
    EXPECT_EQ(Count(ecu.ReceivedLines(), "1,RMI,"), menus.AnzMenus + 1);
    EXPECT_EQ(Count(ecu.ReceivedLines(), "1,WSN,"), 1);
    EXPECT_EQ(failures(), 1);
}

TEST_F(EcuLink, OnlyAnsweredRefusalsCountAsARefusedMenuRead)
{
    InstallMenuNames(menus);
    ecu.RefuseLines(QStringLiteral("1,RMI, 1"));
    // A refusal the ECU answers gives Refused; silence gives Incomplete, so the next check reads
    // again.
    EXPECT_EQ(RefreshMenuSet(context), MenuRefresh::Refused);
    ecu.RefuseLines(QString());
    ecu.SetSilent(true); // no answer may be a passing fault: the next check reads again
    EXPECT_EQ(RefreshMenuSet(context), MenuRefresh::Incomplete);
}
