// The wireless modem in front of the virtual ECU, over a real serial port on a pseudo-terminal:
// an address set and read back, the ECU still answering afterwards, and a line without modem.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"
#include "wireless/WirelessAddressing.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class WirelessBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        // The virtual modem waits 60 ms, less than the 120 ms guard in Fast(), so the silence the
        // client keeps around the escape is longer than the modem needs.
        ecu.SetModemGuardMs(60);
        // Port number 1 is mapped to the ECU's pseudo-terminal, and the channel then opens that
        // number below.
        map.SetOverride(1, ecu.DevicePath());
        channel.ComPort = 1;
        channel.Baudrate = 9600;
    }
    static Timings Fast()
    {
        Timings t;
        t.modemGuardMs = 120;
        t.modemReadWaitMs = 40;
        t.modemWriteWaitMs = 40;
        t.modemSettleMs = 20;
        return t;
    }

    // Members are built in declaration order, so the map must come before the port, and the port
    // and notifier before the channel and the modem. Reordering these lines would hand references
    // to objects not yet constructed.
    sim::VirtualEcu ecu;
    PortMap map;
    QtSerialPort port{map};
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier};
    WirelessAddressing modem{channel, notifier, Fast()};
};

} // namespace

TEST_F(WirelessBench, SetAndReadBackAnAddress)
{
    modem.WirelessAdrText = QStringLiteral("3");
    modem.ModuleAdressText = QStringLiteral("1200");
    // A successful Write must leave the modem holding both values and back out of command mode,
    // with exactly one notice.
    EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::Done);
    EXPECT_EQ(notifier.messages, QStringList{"Adress is set !"});
    EXPECT_EQ(ecu.ModemNetwork(), 3);
    EXPECT_EQ(ecu.ModemModule(), 1200);
    EXPECT_FALSE(ecu.ModemInCommandMode());

    modem.WirelessAdrText.clear();
    modem.ModuleAdressText.clear();
    EXPECT_EQ(modem.Read(), WirelessAddressing::Outcome::Done);
    EXPECT_EQ(modem.WirelessAdrText, QStringLiteral("3"));
    EXPECT_EQ(modem.ModuleAdressText, QStringLiteral("1200"));
    // A successful Read adds no message, so the single notice from Write is all there is.
    EXPECT_EQ(notifier.messages.size(), 1);

    // The modem is back in data mode: the ECU behind it answers, and saw none of the AT lines.
    const QString reply = channel.SendCommand(QStringLiteral("1,RTY,1")).line;
    // Only a modem that has left command mode passes the ECU's answer through, which is why this
    // proves Write and Read both ended cleanly.
    EXPECT_TRUE(reply.startsWith(QLatin1String("1,HS,OK"))) << reply.toStdString();
    for (const QString& line : ecu.ReceivedLines())
        EXPECT_FALSE(line.contains(QLatin1String("AT"))) << line.toStdString();
}

TEST_F(WirelessBench, WithoutModemTheReadSaysSoAndTheWriteFails)
{
    ecu.SetModemAttached(false);
    // With no modem on the line the Read reports NotFound with its own notice, and the following
    // Write then fails as NotSet.
    EXPECT_EQ(modem.Read(), WirelessAddressing::Outcome::NotFound);
    EXPECT_EQ(notifier.messages, QStringList{"Skyrelay not found !"});
    modem.WirelessAdrText = QStringLiteral("1");
    modem.ModuleAdressText = QStringLiteral("5");
    EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::NotSet);
    EXPECT_EQ(notifier.messages.last(), QStringLiteral("Adress could not be set !"));
}

TEST_F(WirelessBench, FailingStoreOnTheVirtualModem)
{
    ecu.SetModemWriteFails(true);
    modem.WirelessAdrText = QStringLiteral("4");
    modem.ModuleAdressText = QStringLiteral("17");
    // A refused store must give only the failure notice, never the success text as well.
    EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::NotSet);
    EXPECT_EQ(notifier.messages, QStringList{"Adress could not be set !"});
}
