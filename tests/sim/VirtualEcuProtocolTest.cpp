// The virtual ECU's line protocol as a client on its pseudo-terminal sees it.
#include "sim/EcuResponder.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"
#include "support/PtyClient.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using corvane::sim::VirtualEcu;
using corvane::test::PtyClient;

namespace {

// Each test gets a started device and a client already opened on its pseudo-terminal. SetUp
// asserts both steps, so a device that fails to start ends the test before any traffic.
class EcuLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        // Open must follow Start, because the device path exists only while the device runs; after
        // Stop it reads empty.
        ASSERT_TRUE(client.Open(ecu.DevicePath()));
    }

    VirtualEcu ecu;
    PtyClient client;
};

TEST_F(EcuLine, EchoesTheLineAndAnswersIdentity)
{
    ecu.SetSerial(QStringLiteral("4711"));
    ecu.SetRunTimes(12, 345.5);
    // Exchange yields the echoed command as element 0 and the device's reply as element 1.
    const QStringList ex = client.Exchange(QStringLiteral("1,RTY,1"));
    EXPECT_EQ(ex[0], "1,RTY,1");
    // The identity reply has nine comma fields: address, HS, OK, hardware text, "10.4", the two
    // run-time values in the order SetRunTimes took them, the serial, then "TM12".
    const QStringList f = ex[1].split(',');
    ASSERT_EQ(f.size(), 9) << ex[1].toStdString();
    EXPECT_EQ(f.mid(0, 3), QStringList({"1", "HS", "OK"}));
    EXPECT_EQ(f[3], ecu.HardwareText());
    // This test never sets "10.4"; it comes from the device's own defaults.
    EXPECT_EQ(f[4], "10.4");
    EXPECT_EQ(f[5], "12");
    EXPECT_EQ(f[6], "345.5");
    EXPECT_EQ(f[7], "4711");
    EXPECT_EQ(f[8], "TM12");
}

TEST_F(EcuLine, SerialAndPilotNameRoundTrip)
{
    // The default firmware text stores a pilot name: RSN answers it as field 4.
    EXPECT_EQ(client.Exchange("1,WSN,815,Anna Berg")[1], "1,HS,OK");
    // A WSN write is visible both through the line and directly on the device object.
    EXPECT_EQ(ecu.Serial(), "815");
    EXPECT_EQ(ecu.PilotName(), "Anna Berg");
    EXPECT_EQ(client.Fields("1,RSN,1"), QStringList({"1", "HS", "OK", "815", "Anna Berg"}));

    // Firmware without pilot names answers the serial number alone.
    ecu.SetHardwareText(QStringLiteral("Corvane ECU IV-a10.1"));
    // Only the hardware text changed, and its firmware letter now rules out pilot names, so RSN
    // drops field 4 while the stored serial "815" stays.
    EXPECT_EQ(client.Fields("1,RSN,1"), QStringList({"1", "HS", "OK", "815"}));
}

TEST(PilotCapability, FollowsTheFirmwareLetter)
{
    // "ECU V10.4b" carries a b yet is rejected, so the letter's position counts as well as the
    // letter itself.
    const struct { const char* hardware; bool capable; } cases[] = {
        {"Corvane ECU IV-q10.4", true}, {"Corvane ECU IV-a10.1", false}, {"ECU V.b3", true},
        {"ECU V10.4b", false}, {"no letter here", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corvane::sim::StoresPilotName(QString::fromLatin1(c.hardware)), c.capable) << c.hardware;
    // A default-built device must store pilot names; the round-trip test above relies on this.
    EXPECT_TRUE(corvane::sim::StoresPilotName(VirtualEcu().HardwareText()));
}

TEST_F(EcuLine, BareCarriageReturnIsAnsweredWithoutEcho)
{
    // A bare return gets the "1,HS,DF" answer and no echo line, and the empty Collect confirms
    // nothing else follows.
    client.Send("\r");
    EXPECT_EQ(client.ReadLine(), "1,HS,DF");
    EXPECT_TRUE(client.Collect(150).isEmpty());

    // The probe as the program runs it: two returns, drop the answers, one more, and what
    // arrives is address, "HS,DF" and the terminator.
    client.Send("\r\r");
    // The answers to the first two returns are read and discarded here.
    client.Collect(200);
    client.Send("\r");
    const QByteArray got = client.Collect(200);
    ASSERT_GE(got.size(), 2);
    // mid(2, size - 3) strips the two-byte address prefix and the terminator: for "1,HS,DF\r",
    // size 8 gives mid(2, 5), which is "HS,DF". The ASSERT_GE above keeps mid away from a
    // too-short buffer.
    EXPECT_EQ(got.mid(2, got.size() - 3), "HS,DF");
    // Each of the four returns is recorded as an empty line, even though none was echoed.
    EXPECT_EQ(ecu.ReceivedLines(), QStringList({"", "", "", ""}));
}

TEST_F(EcuLine, ErrorStatuses)
{
    int menu = 0, par = 0;
    ASSERT_TRUE(ecu.FindParameter("Tank", "Size", &menu, &par));
    // The tank address is built without blanks (",m,p"), while the read-only cases below use the
    // leading-blank form.
    const QString tank = QString(",%1,%2").arg(menu).arg(par);
    // Every failing command is still echoed exactly as sent; only the status field after "HS"
    // differs.
    const struct { QString command; const char* status; } cases[] = {
        {"1,XYZ,1", "UC"},
        {"1,rty,1", "UC"},
        {"1", "UC"},
        {"1,WPA" + tank + ",99999", "PR"},
        {"1,WPA" + tank + ",50", "PR"},
        {"1,WPA" + tank + ",", "PR"},
        {"1,WPA, 0, 0,500", "NA"},       // EGT is read-only
        {"1,WPA, 0, 2,1", "NA"},         // so is the last off condition
        {"1,RPL, 0, 99", "PA"},
        {"1,RMI, 12", "PA"},
        {"1,RPS, 0, 2, 9", "PA"},        // OFF-Cond has items 0 to 5
        {"1,RPS, 0, 0, 0", "PA"},        // EGT has no items
    };
    for (const auto& c : cases) {
        const QStringList ex = client.Exchange(c.command);
        EXPECT_EQ(ex[0], c.command);
        EXPECT_EQ(ex[1], QStringLiteral("1,HS,") + c.status) << c.command.toStdString();
    }
    // None of the rejected writes touched the tank parameter, which keeps its starting value of
    // 2500.
    EXPECT_EQ(ecu.ParameterValue(menu, par), 2500);
}

TEST_F(EcuLine, ParameterWriteReadBackInLeadingBlankForm)
{
    int menu = 0, par = 0;
    // The lookup succeeds here with lower-case names given in this order.
    ASSERT_TRUE(ecu.FindParameter("size", "tank", &menu, &par));
    // This is the leading-blank form ", m, p" from the test name; reads and writes both accept it.
    const QString where = QString(", %1, %2").arg(menu).arg(par);
    EXPECT_EQ(client.Exchange("1,WPA" + where + ",1800")[1], "1,HS,OK");
    // Fields splits the reply at commas; value(3) is the value field and is empty if the reply is
    // short.
    EXPECT_EQ(client.Fields("1,RPA" + where).value(3), "1800");
    EXPECT_EQ(ecu.ParameterValue(menu, par), 1800);

    // Decimal values with a point; choice parameters take an item index.
    ASSERT_TRUE(ecu.FindParameter("Uacc1", "", &menu, &par));
    EXPECT_EQ(client.Exchange(QString("1,WPA, %1, %2,1.5").arg(menu).arg(par))[1], "1,HS,OK");
    // Decimal values read back with two places, so 1.5 comes back as "1.50".
    EXPECT_EQ(client.Fields(QString("1,RPA, %1, %2").arg(menu).arg(par)).value(3), "1.50");
    EXPECT_EQ(client.Exchange(QString("1,WPA, %1, %2,0.456").arg(menu).arg(par))[1], "1,HS,OK");
    // 0.456 is stored as 0.46, rounded to the parameter's two-place resolution.
    EXPECT_DOUBLE_EQ(ecu.ParameterValue(menu, par), 0.46); // kept at the parameter's resolution
    ASSERT_TRUE(ecu.FindParameter("Throttle-Curve", "", &menu, &par));
    const QString curve = QString(", %1, %2").arg(menu).arg(par);
    EXPECT_EQ(client.Exchange("1,WPA" + curve + ",2")[1], "1,HS,OK");
    EXPECT_EQ(client.Fields("1,RPA" + curve).value(3), "2");
    // RPS with item index 2 names that item of the curve parameter; index 3 is out of range and is
    // refused with PR.
    EXPECT_EQ(client.Fields("1,RPS" + curve + ", 2").value(3), "Expo2");
    EXPECT_EQ(client.Exchange("1,WPA" + curve + ",3")[1], "1,HS,PR");
    // Item 3 of the off condition at menu 0, parameter 2 reads "LOTEMP".
    EXPECT_EQ(client.Fields("1,RPS, 0, 2, 3").value(3), "LOTEMP");
    EXPECT_EQ(client.Exchange("1,WEE,2")[1], "1,HS,OK");
    // Only WEE counts as an EEPROM write; the parameter writes above do not.
    EXPECT_EQ(ecu.EepromWrites(), 1);
}

TEST_F(EcuLine, OtherAddressesAreIgnoredAndBroadcastsEchoed)
{
    // With address 2, a command for address 1 gets neither an echo nor a reply.
    ecu.SetAddress(2);
    client.SendLine("1,RTY,1");
    EXPECT_TRUE(client.Collect(200).isEmpty());

    // A blank before the address is accepted and echoed as sent, but the reply carries the bare
    // address.
    const QStringList ex = client.Exchange(" 2,RTY,1");
    EXPECT_EQ(ex[0], " 2,RTY,1");
    EXPECT_TRUE(ex[1].startsWith("2,HS,OK,")) << ex[1].toStdString();

    // A broadcast to address 0 is echoed but not answered until SetBroadcastAnswers(2) makes
    // replies come from addresses 2 and 3.
    client.SendLine("0,WSM,0");
    EXPECT_EQ(client.ReadLine(), "0,WSM,0");
    EXPECT_TRUE(client.Collect(300).isEmpty());

    ecu.SetBroadcastAnswers(2);
    client.SendLine("0,WSM,0");
    EXPECT_EQ(client.ReadLine(), "0,WSM,0");
    EXPECT_EQ(client.ReadLine(), "2,HS,OK");
    EXPECT_EQ(client.ReadLine(), "3,HS,OK");
    EXPECT_TRUE(client.Collect(300).isEmpty());

    // Every line is recorded, including those for other addresses and broadcasts.
    EXPECT_EQ(ecu.ReceivedLines(), QStringList({"1,RTY,1", " 2,RTY,1", "0,WSM,0", "0,WSM,0"}));
    ecu.ClearReceived();
    EXPECT_TRUE(ecu.ReceivedLines().isEmpty());
}

TEST_F(EcuLine, LinesEndAtReturnOrLineFeed)
{
    // \n, \r\n and \r each end a line; the three recorded lines show that \r\n yields no extra
    // empty line.
    client.Send("1,RSN,1\n1,RMI, 0\r\n1,WEE,2\r");
    EXPECT_EQ(client.ReadLine(), "1,RSN,1");
    EXPECT_TRUE(client.ReadLine().startsWith("1,HS,OK,"));
    EXPECT_EQ(client.ReadLine(), "1,RMI, 0");
    EXPECT_TRUE(client.ReadLine().startsWith("1,HS,OK,"));
    EXPECT_EQ(client.ReadLine(), "1,WEE,2");
    EXPECT_EQ(client.ReadLine(), "1,HS,OK");
    EXPECT_EQ(ecu.ReceivedLines(), QStringList({"1,RSN,1", "1,RMI, 0", "1,WEE,2"}));
}

TEST_F(EcuLine, SilentDeviceRecordsButAnswersNothing)
{
    // Silence records incoming lines but suppresses the echo, the command reply and the probe
    // answer alike.
    ecu.SetSilent(true);
    client.SendLine("1,RTY,1");
    client.Send("\r");
    EXPECT_TRUE(client.Collect(300).isEmpty());
    EXPECT_EQ(ecu.ReceivedLines(), QStringList({"1,RTY,1", ""}));
    ecu.SetSilent(false);
    EXPECT_EQ(client.Exchange("1,WEE,2")[1], "1,HS,OK");
}

TEST_F(EcuLine, CorruptedEchoesThenNormal)
{
    // A corrupted echo keeps the command's length of 7 but differs in content; the reply is
    // unaffected, and the third exchange echoes normally.
    ecu.CorruptNextEchoes(2);
    for (int i = 0; i < 2; ++i) {
        const QStringList ex = client.Exchange("1,RSN,1");
        EXPECT_NE(ex[0], "1,RSN,1");
        EXPECT_EQ(ex[0].size(), 7);
        EXPECT_TRUE(ex[1].startsWith("1,HS,OK,"));
    }
    EXPECT_EQ(client.Exchange("1,RSN,1")[0], "1,RSN,1");
}

TEST_F(EcuLine, ForcedStatusForTheNextReplies)
{
    // The forced status covers two command replies. The bare-return probe does not use one up, so
    // the first WEE still gets NA and the next gets OK.
    ecu.ForceStatus(QStringLiteral("NA"), 2);
    EXPECT_EQ(client.Exchange("1,RTY,1"), QStringList({"1,RTY,1", "1,HS,NA"}));
    client.Send("\r"); // the probe answer is not a command reply
    EXPECT_EQ(client.ReadLine(), "1,HS,DF");
    EXPECT_EQ(client.Exchange("1,WEE,2")[1], "1,HS,NA");
    EXPECT_EQ(client.Exchange("1,WEE,2")[1], "1,HS,OK");
}

TEST_F(EcuLine, DelayedRepliesKeepTheirOrder)
{
    // Delayed replies still follow their own echoes in command order.
    ecu.SetReplyDelayMs(150);
    client.SendLine("1,RSN,1");
    client.SendLine("1,WEE,2");
    EXPECT_EQ(client.ReadLine(), "1,RSN,1");
    EXPECT_TRUE(client.ReadLine().startsWith("1,HS,OK,"));
    EXPECT_EQ(client.ReadLine(), "1,WEE,2");
    EXPECT_EQ(client.ReadLine(), "1,HS,OK");
}

TEST_F(EcuLine, GarbageArrivesAsSent)
{
    // The length is passed explicitly so that all eight bytes, including 0x01 and 0xff, arrive
    // unchanged.
    ecu.SendGarbage(QByteArray("\x01\xff#noise", 8));
    EXPECT_EQ(client.Collect(200), QByteArray("\x01\xff#noise", 8));
}

TEST_F(EcuLine, HangUpMakesTheLineFail)
{
    EXPECT_EQ(client.Exchange("1,WEE,2")[1], "1,HS,OK");
    ecu.HangUp();
    EXPECT_FALSE(ecu.LineUp());
    client.SendLine("1,RTY,1");
    client.Collect(200);
    // After HangUp, the client's next write or read marks it failed.
    EXPECT_TRUE(client.Failed());

    // The device comes back on a new line.
    const QString path = ecu.Restart();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(ecu.LineUp());
    PtyClient again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.Exchange("1,WEE,2")[1], "1,HS,OK");
}

TEST_F(EcuLine, PacedLineKeepsContentAndOrder)
{
    // Pacing slows the output but not its content, so each ReadLine waits up to 3000 ms.
    ecu.SetPacingBaud(9600);
    client.SendLine("1,RTY,1");
    client.Send("\r");
    EXPECT_EQ(client.ReadLine(3000), "1,RTY,1");
    EXPECT_TRUE(client.ReadLine(3000).endsWith(",TM12"));
    EXPECT_EQ(client.ReadLine(3000), "1,HS,DF");
    ecu.SendGarbage("abc");
    EXPECT_EQ(client.Collect(300), "abc");
}

TEST_F(EcuLine, StrictBaudAnswersOnlyAtItsOwnSpeed)
{
    ecu.SetPacingBaud(19200);
    ecu.SetStrictBaud(true);
    // With strict baud, traffic at 9600 is neither recorded nor answered; only the 19200 return
    // and WEE appear in the received lines.
    client.SetSpeed(B9600);
    client.Send("\r");
    client.SendLine("1,RTY,1");
    EXPECT_TRUE(client.Collect(300).isEmpty());
    client.SetSpeed(B19200);
    client.Send("\r");
    EXPECT_EQ(client.ReadLine(), "1,HS,DF");
    EXPECT_EQ(client.Exchange("1,WEE,2")[1], "1,HS,OK");
    EXPECT_EQ(ecu.ReceivedLines(), QStringList({"", "1,WEE,2"}));
}

TEST_F(EcuLine, PublicMembersServeOtherThreadsDuringTraffic)
{
    // A second thread calls public members nonstop while the main thread runs 300 exchanges. Every
    // exchange must still echo correctly and answer OK, and that thread's calls must add no
    // received lines.
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int i = 0; !stop; ++i) {
            ecu.SetPilotName(QString("P%1").arg(i));
            ecu.SetRunTimes(i, i);
            (void)ecu.ReceivedLines().size();
            (void)ecu.CoreRpm();
            ecu.AdvanceTime(0.01);
            (void)ecu.ParameterValue(0, 1);
            // CutCable(false) and a truncation count of 0 leave the line working, so the stress
            // thread never changes what the exchanges expect.
            ecu.CutCable(false); // line knobs hop onto the device thread
            (void)ecu.LineUp();
            ecu.TruncateNextReplies(0, 0);
        }
    });
    int good = 0;
    for (int i = 0; i < 300; ++i) {
        // Odd iterations send RSN and even ones read menu 0, parameter 1, so both reply kinds are
        // exercised.
        const QString command = i % 2 ? QStringLiteral("1,RSN,1") : QStringLiteral("1,RPA, 0, 1");
        const QStringList ex = client.Exchange(command);
        good += ex[0] == command && ex[1].startsWith("1,HS,OK,");
    }
    stop = true;
    other.join();
    EXPECT_EQ(good, 300);
    EXPECT_EQ(ecu.ReceivedLines().size(), 300);
}

TEST(VirtualEcuLifecycle, RestartGivesAFreshDevice)
{
    VirtualEcu ecu;
    ASSERT_TRUE(ecu.Start());
    const QString first = ecu.DevicePath();
    // Without a fixed path, the device path is an ordinary pseudo-terminal under /dev/pts.
    EXPECT_TRUE(first.startsWith("/dev/pts/"));
    ecu.Stop();
    // Stop clears the path, and a second Start on the same object gives a working device.
    EXPECT_TRUE(ecu.DevicePath().isEmpty());
    ASSERT_TRUE(ecu.Start());
    PtyClient client;
    ASSERT_TRUE(client.Open(ecu.DevicePath()));
    EXPECT_EQ(client.Exchange("1,WEE,2")[1], "1,HS,OK");
}

} // namespace
