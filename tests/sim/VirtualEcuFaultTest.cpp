// The virtual ECU's fault knobs as a client on its pseudo-terminal sees them: a cut cable, a
// line that goes away after so many bytes or lines and comes back on a new pseudo-terminal,
// replies cut short or replaced, and a flight log longer than a client's line store.
#include "sim/VirtualEcu.h"
#include "support/Printers.h"
#include "support/PtyClient.h"

#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using corvane::sim::VirtualEcu;
using corvane::test::PtyClient;

namespace {

class EcuFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        ASSERT_TRUE(client->Open(ecu.DevicePath()));
    }

    // Everything the device sends for one command, until nothing more comes for `quietMs`.
    QByteArray Answer(const QString& command, int quietMs = 250)
    {
        client->SendLine(command);
        return client->Collect(quietMs);
    }

    // A fresh line after a hang-up: the device's new pseudo-terminal and a new client on it.
    void Reconnect()
    {
        QString error;
        const QString path = ecu.Restart(&error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        EXPECT_EQ(ecu.DevicePath(), path);
        EXPECT_TRUE(ecu.LineUp());
        client = std::make_unique<PtyClient>();
        ASSERT_TRUE(client->Open(path));
    }

    VirtualEcu ecu;
    std::unique_ptr<PtyClient> client = std::make_unique<PtyClient>();
};

TEST_F(EcuFaults, CutCableLosesBothDirectionsWhileTheEngineRunsOn)
{
    EXPECT_EQ(client->Exchange("1,TCO,1")[1], "1,HS,OK");
    ecu.CutCable(true);
    EXPECT_TRUE(ecu.CableCut());

    // Towards the device: the stop is lost, not received, not executed; the program hears
    // silence and its line stays open.
    client->SendLine("1,TCO,0");
    EXPECT_TRUE(client->Collect(300).isEmpty());
    EXPECT_FALSE(client->Failed());
    EXPECT_EQ(ecu.ReceivedLines(), QStringList({"1,TCO,1"}));
    // The engine runs its start sequence on the device's own clock meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ecu.TurbineState() >= 2; }, 5000)) << ecu.TurbineState();

    // Restored: the device answers again; the lost stop never arrives late.
    ecu.CutCable(false);
    EXPECT_FALSE(ecu.CableCut());
    const QStringList rac = client->Exchange("1,RAC,1");
    EXPECT_EQ(rac[0], "1,RAC,1");
    EXPECT_GE(rac[1].split(',').value(6).toInt(), 2) << rac[1].toStdString();
    EXPECT_GE(ecu.TurbineState(), 2);

    // Towards the program: echo and reply due while the cable is cut never arrive.
    ecu.SetReplyDelayMs(200);
    client->SendLine("1,WEE,2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ecu.ReceivedLines().contains("1,WEE,2"); }, 2000));
    ecu.CutCable(true);
    EXPECT_TRUE(client->Collect(700).isEmpty());
    ecu.CutCable(false);
    EXPECT_TRUE(client->Collect(300).isEmpty());
    EXPECT_EQ(ecu.EepromWrites(), 1); // executed all the same
    EXPECT_EQ(client->Exchange("1,WEE,2"), QStringList({"1,WEE,2", "1,HS,OK"}));
}

TEST_F(EcuFaults, HangsUpAfterSoManyBytesOrLinesAndComesBackOnANewLine)
{
    const struct {
        const char* name;
        bool lines;   // count carriage returns, else bytes
        int count;
        const char* command;
        int pacingBaud;
    } cases[] = {
        {"inside the echo", false, 4, "1,RSN,1", 0},
        {"inside the reply", false, 12, "1,RSN,1", 0},
        {"inside the reply, paced", false, 12, "1,RSN,1", 19200},
        {"before anything", false, 0, "1,RSN,1", 0},
        {"after the echo", true, 1, "1,RSN,1", 0},
        {"inside a log block", true, 40, "1,XLO,1", 0},
    };
    ecu.SetSerial("77");
    EXPECT_EQ(client->Exchange("1,TCO,1")[1], "1,HS,OK");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ecu.SetPacingBaud(c.pacingBaud);
        const QByteArray full = Answer(c.command, 400);
        ASSERT_TRUE(full.endsWith("1,HS,OK\r") || full.endsWith("Pilot\r")) << full.right(40).toStdString();
        QByteArray expected = full.left(c.count);
        if (c.lines) {
            qsizetype end = -1;
            for (int i = 0; i < c.count; ++i)
                end = full.indexOf('\r', end + 1);
            expected = full.left(end + 1);
        }

        if (c.lines)
            ecu.HangUpAfterLines(c.count);
        else
            ecu.HangUpAfterBytes(c.count);
        client->SendLine(c.command);
        EXPECT_TRUE(client->WaitFor([&] { return client->Failed(); }, 3000));
        EXPECT_EQ(client->Buffer(), expected);
        EXPECT_FALSE(ecu.LineUp());

        // The same device on a new line: identity and engine as they were.
        Reconnect();
        ecu.SetPacingBaud(0);
        EXPECT_EQ(client->Exchange("1,RSN,1"), QStringList({"1,RSN,1", "1,HS,OK,77,Pilot"}));
        EXPECT_NE(ecu.TurbineState(), 0);
    }

    // A disarmed countdown leaves the line alone.
    ecu.HangUpAfterBytes(5);
    ecu.HangUpAfterBytes(-1);
    EXPECT_EQ(client->Exchange("1,RSN,1")[1], "1,HS,OK,77,Pilot");
    EXPECT_TRUE(ecu.LineUp());
}

TEST_F(EcuFaults, HangUpDropsWhatWasScheduledForTheOldLine)
{
    ecu.SetReplyDelayMs(300);
    client->SendLine("1,WEE,2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ecu.ReceivedLines().isEmpty(); }, 2000));
    ecu.HangUp();
    EXPECT_FALSE(ecu.LineUp());
    Reconnect();
    EXPECT_TRUE(client->Collect(700).isEmpty());
    EXPECT_EQ(client->Exchange("1,WEE,2"), QStringList({"1,WEE,2", "1,HS,OK"}));
}

TEST_F(EcuFaults, RepliesCutShortNeverFinish)
{
    // Cut inside the reply: the echo whole, then the kept bytes and nothing more.
    ecu.TruncateNextReplies(1, 11);
    QByteArray got = Answer("1,RAC,1");
    EXPECT_EQ(got.left(8), "1,RAC,1\r");
    EXPECT_EQ(got.mid(8).size(), 11);
    EXPECT_TRUE(got.mid(8).startsWith("1,HS,OK,")) << got.toStdString();

    // Keeping more than the reply has: the line without its carriage return.
    ecu.TruncateNextReplies(1, 100);
    EXPECT_EQ(Answer("1,WEE,2"), "1,WEE,2\r1,HS,OK");

    // A log block cut short: neither the rest of the samples nor the closing acknowledgement.
    ecu.TruncateNextReplies(1, 5000);
    got = Answer("1,XLO,1", 400);
    EXPECT_TRUE(got.startsWith("1,XLO,1\r"));
    EXPECT_GE(got.size() - 8, 4999);
    EXPECT_LE(got.size() - 8, 5000);
    EXPECT_FALSE(got.endsWith('\r'));
    EXPECT_FALSE(got.contains("HS,OK"));

    // A count of two: two cut, then whole again; the probe answer is no command reply.
    ecu.TruncateNextReplies(2, 3);
    EXPECT_EQ(Answer("1,RSN,1"), "1,RSN,1\r1,H");
    client->Send("\r");
    EXPECT_EQ(client->Collect(250), "1,HS,DF\r");
    EXPECT_EQ(Answer("1,RSN,1"), "1,RSN,1\r1,H");
    EXPECT_EQ(Answer("1,RSN,1"), "1,RSN,1\r1,HS,OK,2417,Pilot\r");
}

TEST_F(EcuFaults, ReplacedRepliesArriveAsGivenAfterANormalEcho)
{
    const QByteArray noise("\x01\xfe\x7f junk", 9);
    ecu.ReplaceNextReply(noise);
    ecu.ReplaceNextReply("1,HS,OK,77");
    EXPECT_EQ(Answer("1,WEE,2"), "1,WEE,2\r" + noise);
    EXPECT_EQ(Answer("1,RAC,1"), "1,RAC,1\r1,HS,OK,77");
    EXPECT_EQ(ecu.EepromWrites(), 1); // the command itself was executed
    EXPECT_EQ(client->Exchange("1,WEE,2"), QStringList({"1,WEE,2", "1,HS,OK"}));
}

TEST_F(EcuFaults, LongFlightLogRunsPastTheLineStore)
{
    ecu.SetLongFlightLog(1500);
    EXPECT_EQ(ecu.FlightLogLineCount(), 1503);
    client->SendLine("1,XLO,1");
    EXPECT_EQ(client->ReadLine(), "1,XLO,1");
    QStringList lines;
    for (QString line = client->ReadLine(); !line.isNull() && line != "1,HS,OK"; line = client->ReadLine())
        lines << line;
    ASSERT_EQ(lines.size(), 1503);
    EXPECT_TRUE(lines[0].startsWith("FLIGHTLOG,"));
    EXPECT_TRUE(lines[1].startsWith("Samples=1500,")) << lines[1].toStdString();
    for (int i = 3; i < lines.size(); ++i) {
        const QStringList cols = lines[i].split('\t');
        ASSERT_EQ(cols.size(), 11) << i;
        ASSERT_EQ(cols[0].toInt(), i - 2);
    }
}

} // namespace

// With a fixed path, the name is gone while the line is down, so a client reopening it can never
// land on another device that got the old pseudo-terminal number; after a restart the same name
// leads to the new line.
TEST(EcuFixedPath, TheNameIsGoneWhileTheLineIsDownAndLeadsToTheNewLineAfterARestart)
{
    VirtualEcu ecu;
    ecu.SetSerial("77");
    QString error;
    ASSERT_TRUE(ecu.UseFixedPath(&error)) << error.toStdString();
    ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
    const QString path = ecu.DevicePath();
    const auto named = [&] { return QFileInfo(path).isSymLink() || QFileInfo::exists(path); };
    EXPECT_FALSE(path.startsWith("/dev/")) << path.toStdString();
    EXPECT_FALSE(ecu.UseFixedPath(&error)) << "chosen before the start only";
    auto client = std::make_unique<PtyClient>();
    ASSERT_TRUE(client->Open(path));
    EXPECT_EQ(client->Exchange("1,RSN,1")[1], "1,HS,OK,77,Pilot");

    ecu.HangUp();
    EXPECT_FALSE(named()) << "the name outlived its line";
    EXPECT_FALSE(PtyClient().Open(path));
    EXPECT_EQ(ecu.DevicePath(), path);

    ASSERT_EQ(ecu.Restart(&error), path) << error.toStdString();
    client = std::make_unique<PtyClient>();
    ASSERT_TRUE(client->Open(path));
    EXPECT_EQ(client->Exchange("1,RSN,1")[1], "1,HS,OK,77,Pilot");

    ecu.Stop();
    EXPECT_FALSE(named());
}
