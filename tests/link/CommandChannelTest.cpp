// The command channel over a real QSerialPort on a pseudo-terminal against the virtual ECU, and
// over the scripted port for the exact lines of the block convention.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/RacReply.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"
#include "support/ScriptedPort.h"
#include "support/TestTimings.h"
#include "support/Wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Channel on port 1 mapped to the given device.
struct Link {
    // Port number 1 is mapped to the device path, so the channel opens the pseudo-terminal through
    // the ordinary port-number interface.
    explicit Link(const QString& device)
    {
        map.SetOverride(1, device);
        channel.ComPort = 1;
        channel.Baudrate = 115200;
    }
    // Declaration order matters: map is built before the port that takes it, and port and notifier
    // before the channel.
    PortMap map;
    QtSerialPort port{map};
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, test::VirtualEcuTimings()};
};

// A fresh virtual ECU is started for each test. The link is created only after Start succeeds,
// because it needs the ECU's device path.
class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        link = std::make_unique<Link>(ecu.DevicePath());
    }
    CommandChannel& channel() { return link->channel; }
    sim::VirtualEcu ecu;
    std::unique_ptr<Link> link;
};

// A channel over the scripted port.
struct ScriptedLink {
    ScriptedLink()
    {
        channel.ComPort = 1;
        channel.Baudrate = 115200;
    }
    test::ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
};

} // namespace

// RecError is derived from the status in field 2 only when field 1 is HS. OK gives 0, UC to DF
// give 6 to 11, and an unknown status gives kUnknownStatusError. WSA answers and the empty line
// leave 0.
TEST(ReplySplit, FieldsValuesAndErrorCodes)
{
    const struct { const char* line; int error; } statuses[] = {
        {"1,HS,OK", 0}, {"1,HS,UC", 6}, {"1,HS,PA", 7}, {"1,HS,NA", 8}, {"1,HS,PR", 9},
        {"1,HS,PL", 10}, {"1,HS,DF", 11}, {"1,HS,XX", kUnknownStatusError}, {"1,WSA,PR", 0}, {"1,WSA,UC", 0}, {"", 0},
    };
    for (const auto& s : statuses)
        EXPECT_EQ(ParseReply(QString::fromLatin1(s.line)).RecError, s.error) << s.line;

    // A non-numeric field keeps its text and still has the value 0.0. Only a field the line does
    // not carry has no value.
    const Reply mixed = ParseReply(QStringLiteral("1,HS,OK,12.5,abc"));
    EXPECT_EQ(mixed.FieldCount(), 5);
    EXPECT_EQ(mixed.RecValue(3), 12.5);
    EXPECT_EQ(mixed.RecValue(4), 0.0);
    EXPECT_EQ(mixed.RecField(4), "abc");
    EXPECT_TRUE(mixed.Good());
    // A field the line did not carry is absent: no text and no number, not a 0.
    EXPECT_EQ(mixed.RecField(5), "");
    EXPECT_FALSE(mixed.RecValue(5).has_value());

    // Fields past index 10 are dropped, never written out of range.
    const Reply longReply = ParseReply(QStringLiteral("1,HS,OK,3,4,5,6,7,8,9,10,11,12,13"));
    // The line has 14 fields, and from index 3 on, each index carries its own number as text.
    // Index 10 holding "10" while index 11 has no value shows that fields stop at kFields, which
    // is 11 here.
    EXPECT_EQ(longReply.FieldCount(), Reply::kFields);
    EXPECT_EQ(longReply.RecField(10), "10");
    EXPECT_EQ(longReply.RecValue(10), 10.0);
    EXPECT_FALSE(longReply.RecValue(11).has_value());

    // A trailing comma adds one empty field, giving four fields with the last one empty.
    const Reply trailing = ParseReply(QStringLiteral("1,HS,OK,"));
    EXPECT_EQ(trailing.FieldCount(), 4);
    EXPECT_EQ(trailing.RecField(3), "");

    // Only "HS" with "OK" is a reply whose fields may be used.
    for (const char* line : {"1,HS,NA", "1,WSA,UC", "1,HS,", "1,HS"})
        EXPECT_FALSE(ParseReply(QLatin1String(line)).Good()) << line;
}

// byMnemonic supplies the two RAC answers in turn: first a long one, then one carrying a single
// value. Fields 4 and up of the second reply must be empty and valueless, so DecodeRacReply
// rejects it.
TEST(ReplyValue, AShortReplyAfterALongOneCarriesNothingOfTheLongOne)
{
    ScriptedLink link;
    link.port.byMnemonic["RAC"] = {"1,HS,OK,45000,612,1.2,7,35,4,5,6", "1,HS,OK,900"};
    const Reply first = link.channel.SendCommand(QStringLiteral("1,RAC,1"));
    // Carries(10) confirms the long reply really reached field 10 before it is relied on.
    ASSERT_TRUE(first.Carries(10));
    const Reply second = link.channel.SendCommand(QStringLiteral("1,RAC,1"));
    ASSERT_TRUE(second.Good());
    EXPECT_EQ(second.RecValue(3), 900.0);
    for (int i = 4; i < Reply::kFields; ++i) {
        EXPECT_EQ(second.RecField(i), "") << i;
        EXPECT_FALSE(second.RecValue(i).has_value()) << i;
    }
    EXPECT_FALSE(DecodeRacReply(second).has_value()) << "no engine value is taken from an earlier reply";
    // The first reply is checked last, to show that the second exchange did not alter a reply
    // already returned.
    EXPECT_EQ(first.RecValue(7), 35.0) << "each reply keeps its own fields";
}

// Decoding needs an HS,OK reply with fields 3 to 7 present, read as rpm, egt, pump, state and
// throttle. A missing throttle, a non-OK status or a non-HS reply gives no result.
TEST(RacDecoder, OnlyAGoodReplyWithAllFiveValues)
{
    const struct {
        const char* line;
        bool decoded;
    } cases[] = {
        {"1,HS,OK,45000,612,1.25,7,35", true},
        {"1,HS,OK,45000,612,1.25,7,35,99", true}, // further fields are not the decoder's
        {"1,HS,OK,45000,612,1.25,7", false},      // no throttle: not made up as 0
        {"1,HS,OK", false},
        {"1,HS,NA,45000,612,1.25,7,35", false},
        {"1,WSA,OK,45000,612,1.25,7,35", false},
    };
    for (const auto& c : cases) {
        const std::optional<RacValues> rac = DecodeRacReply(ParseReply(QLatin1String(c.line)));
        ASSERT_EQ(rac.has_value(), c.decoded) << c.line;
        if (!rac)
            continue;
        EXPECT_EQ(rac->rpm, 45000) << c.line;
        EXPECT_EQ(rac->egt, 612) << c.line;
        EXPECT_EQ(rac->pump, 1.25) << c.line;
        EXPECT_EQ(rac->state, 7) << c.line;
        EXPECT_EQ(rac->throttle, 35) << c.line;
    }
    // The reply built by Reply::Failed never decodes.
    EXPECT_FALSE(DecodeRacReply(Reply::Failed(true)).has_value());
}

// A clean exchange over the pseudo-terminal. The byte counters include terminators: "1,RTY,1" plus
// CR is 8 bytes sent. The bytes received are the 8-byte echo plus the reply and its CR.
TEST_F(ChannelTest, GoodExchangeFillsFieldsAndClearsInfo)
{
    QSignalSpy info(&channel(), &CommandChannel::InfoTextChanged);
    const Reply reply = channel().SendCommand(QStringLiteral("1,RTY,1"));
    ASSERT_TRUE(reply.line.startsWith("1,HS,OK,")) << reply.line.toStdString();
    for (const auto& args : info)
        EXPECT_EQ(args.at(0).toString(), "") << "no error text at any moment of a good exchange";
    EXPECT_EQ(reply.RecField(0), "1");
    EXPECT_EQ(reply.RecField(1), "HS");
    EXPECT_EQ(reply.RecField(2), "OK");
    EXPECT_EQ(reply.RecError, 0);
    EXPECT_FALSE(reply.ComFailed);
    EXPECT_TRUE(reply.Good());
    EXPECT_FALSE(channel().LastExchangeFailed());
    EXPECT_EQ(channel().InfoText(), "");
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{"1,RTY,1"});
    EXPECT_EQ(channel().BytesSent(), 8);
    EXPECT_EQ(channel().BytesReceived(), 8 + reply.line.size() + 1);
}

// One exchange writes three trace rows: TX command, RX echo and RX reply. Each row has a prefix
// before the direction, so the rows are matched by their endings. The trace is switched off with
// an empty path before the file is read back.
TEST_F(ChannelTest, TraceRecordsBothDirections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.txt");
    ASSERT_TRUE(channel().SetTraceFile(path));
    channel().SendCommand(QStringLiteral("1,RSN,1"));
    channel().SetTraceFile(QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].endsWith(" TX 1,RSN,1"));
    EXPECT_TRUE(rows[1].endsWith(" RX 1,RSN,1"));
    EXPECT_TRUE(rows[2].contains(" RX 1,HS,OK"));
}

// The first exchange proves the ECU answers before it is silenced. ClearReceived empties its log,
// so exactly two received lines count two attempts. The failed reply has no line, no fields and no
// error code.
TEST_F(ChannelTest, SilentEcuTimesOutAfterTwoAttempts)
{
    ASSERT_TRUE(channel().SendCommand(QStringLiteral("1,RAC,1")).Carries(3));
    ecu.ClearReceived();
    ecu.SetSilent(true);
    const Reply reply = channel().SendCommand(QStringLiteral("1,RAC,1"));
    EXPECT_EQ(reply.line, "");
    EXPECT_TRUE(reply.ComFailed);
    EXPECT_TRUE(reply.RxTimeout);
    EXPECT_TRUE(channel().LastExchangeFailed());
    EXPECT_EQ(channel().InfoText(), "RS232 Error: Timeout");
    // Two echo time-outs: the attempt counter is shared between echo and reply failures.
    EXPECT_EQ(ecu.ReceivedLines().size(), 2);
    EXPECT_EQ(reply.RecError, 0);
    EXPECT_EQ(reply.FieldCount(), 0);
    for (int i = 0; i < Reply::kFields; ++i) {
        EXPECT_EQ(reply.RecField(i), "") << i;
        EXPECT_FALSE(reply.RecValue(i).has_value()) << i;
    }
}

// Two corrupt echoes use both attempts, yet the reply that follows the second is still read. The
// ECU saw the command twice and the info text ends empty. With ShowProtocol, the received-text
// signal carried an "Err:" line ending with the command.
TEST_F(ChannelTest, TwoCorruptEchoesThenTheReplyIsStillRead)
{
    link->channel.ShowProtocol = true;
    QSignalSpy received(&channel(), &CommandChannel::ReceivedTextChanged);
    ecu.CorruptNextEchoes(2);
    const Reply reply = channel().SendCommand(QStringLiteral("1,RTY,1"));
    EXPECT_TRUE(reply.line.startsWith("1,HS,OK,")) << reply.line.toStdString();
    EXPECT_FALSE(reply.ComFailed);
    EXPECT_EQ(ecu.ReceivedLines().size(), 2);
    EXPECT_EQ(channel().InfoText(), "");
    bool sawErr = false;
    for (const auto& args : received)
        sawErr |= args.at(0).toString().startsWith("Err:")
            && args.at(0).toString().endsWith("    CMD:1,RTY,1");
    EXPECT_TRUE(sawErr);
}

// The first InfoTextChanged carries the corrupt-echo text. The retry succeeds and clears it, and
// the ECU receives the command twice.
TEST_F(ChannelTest, OneCorruptEchoRetriesAndSucceeds)
{
    QSignalSpy info(&channel(), &CommandChannel::InfoTextChanged);
    ecu.CorruptNextEchoes(1);
    const Reply reply = channel().SendCommand(QStringLiteral("1,RSN,1"));
    EXPECT_TRUE(reply.line.startsWith("1,HS,OK")) << reply.line.toStdString();
    ASSERT_GE(info.size(), 1);
    EXPECT_EQ(info.first().at(0).toString(), "RS232 Error: Echo from ECU corrupt");
    EXPECT_EQ(channel().InfoText(), "");
    EXPECT_EQ(ecu.ReceivedLines(), (QStringList{"1,RSN,1", "1,RSN,1"}));
}

// ForceStatus makes the next answer PR. The channel notifies once with the range text, sets the
// info text, and marks the reply refused with code 9. The unknown command's status 6 produces no
// notification and clears the info text.
TEST_F(ChannelTest, RangeErrorNotifiesOnceAndUnknownCommandSilently)
{
    ecu.ForceStatus(QStringLiteral("PR"), 1);
    const Reply reply = channel().SendCommand(QStringLiteral("1,WPA, 1, 0,99999"));
    EXPECT_TRUE(reply.line.endsWith("PR")) << reply.line.toStdString();
    EXPECT_EQ(link->notifier.messages, QStringList{"Parameter Range Error"});
    EXPECT_EQ(channel().InfoText(), "RS232 Error: Parameter range");
    EXPECT_EQ(reply.RecError, 9);
    EXPECT_TRUE(reply.Refused());

    const Reply unknown = channel().SendCommand(QStringLiteral("1,XYZ,1"));
    EXPECT_EQ(unknown.RecError, 6);
    EXPECT_EQ(link->notifier.messages.size(), 1);
    EXPECT_EQ(channel().InfoText(), "");
}

// In multi mode, SendCommand rewrites the caller's string in place. Address 1 becomes " 3", with a
// leading space, and that line is what the ECU receives.
TEST_F(ChannelTest, MultiAddressRewritesTheLineAndExpectsItsEcho)
{
    ecu.SetAddress(3);
    channel().MultiMode = 1;
    channel().MultiModeAdr = 3;
    QString command = QStringLiteral("1,RAC,1");
    const Reply reply = channel().SendCommand(command);
    EXPECT_EQ(command, " 3,RAC,1");
    EXPECT_TRUE(reply.Good());
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{" 3,RAC,1"});

    // Another address on the line: this ECU stays silent.
    channel().MultiModeAdr = 2;
    // The ECU set to address 3 ignores a line for address 2, so the exchange fails with an empty
    // line.
    const Reply other = channel().SendCommand(QStringLiteral("1,RAC,1"));
    EXPECT_EQ(other.line, "");
    EXPECT_TRUE(other.ComFailed);
}

// A broadcast to address 0 returns an empty line, with neither a failure nor a time-out flagged.
// With ShowProtocol, the answers after the first appear as "M:" lines carrying text.
TEST_F(ChannelTest, BroadcastCollectsAnswersAndReturnsEmpty)
{
    link->channel.ShowProtocol = true;
    QSignalSpy received(&channel(), &CommandChannel::ReceivedTextChanged);
    ecu.SetBroadcastAnswers(2);
    // The virtual ECU's units answer 100 ms apart: wait for each as long as the program does.
    Timings timings = test::VirtualEcuTimings();
    // Only the broadcast wait is taken from the default timings; everything else keeps the
    // virtual-ECU values.
    timings.broadcastTimeoutMs = Timings().broadcastTimeoutMs;
    channel().SetTimings(timings);
    const Reply reply = channel().SendCommand(QStringLiteral("0,WSM,0"));
    EXPECT_EQ(reply.line, "");
    EXPECT_FALSE(reply.ComFailed);
    EXPECT_FALSE(reply.RxTimeout);
    EXPECT_EQ(reply.FieldCount(), 0);
    int collected = 0;
    for (const auto& args : received)
        if (args.at(0).toString().startsWith("M:") && args.at(0).toString().size() > 2)
            ++collected;
    EXPECT_EQ(collected, 1); // the first answer is read as the reply, the second collected
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{"0,WSM,0"});
}

// The reply delay keeps the first exchange open long enough for WhenTrue to fire while Busy is
// true. The nested SendCommand is refused at once with one BusyRefused and comes back as a failed,
// empty reply. Nothing is sent, so the ECU only ever saw RTY.
TEST_F(ChannelTest, NestedExchangeIsRefusedAndNothingSent)
{
    ecu.SetReplyDelayMs(100);
    QSignalSpy refused(&channel(), &CommandChannel::BusyRefused);
    Reply nestedReply;
    // A non-empty starting value shows that the refused call really replaced the reply with an
    // empty one.
    nestedReply.line = QStringLiteral("untouched");
    bool nestedWhileBusy = false;
    test::WhenTrue(&channel(), [&] { return channel().Busy(); }, [&] {
        nestedWhileBusy = channel().Busy();
        nestedReply = channel().SendCommand(QStringLiteral("1,RSN,1"));
    });
    const Reply reply = channel().SendCommand(QStringLiteral("1,RTY,1"));
    EXPECT_TRUE(reply.line.startsWith("1,HS,OK,")) << reply.line.toStdString();
    EXPECT_TRUE(nestedWhileBusy);
    EXPECT_EQ(nestedReply.line, "");
    EXPECT_TRUE(nestedReply.ComFailed);
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{"1,RTY,1"});
}

// HangUp drops the pseudo-terminal after a good exchange. The next exchange fails, DeviceLost is
// emitted at least once, and the port ends up closed.
TEST_F(ChannelTest, LostLineIsReportedAndTheNextExchangeFailsQuickly)
{
    ASSERT_TRUE(channel().SendCommand(QStringLiteral("1,RTY,1")).Good());
    QSignalSpy lost(&channel(), &CommandChannel::DeviceLost);
    ecu.HangUp();
    const Reply reply = channel().SendCommand(QStringLiteral("1,RTY,1"));
    EXPECT_EQ(reply.line, "");
    EXPECT_TRUE(reply.ComFailed);
    EXPECT_GE(lost.size(), 1);
    EXPECT_FALSE(link->port.IsOpen());
}

// After the echo come three data lines and the HS,OK end line, so the count is 4. BlockLine starts
// at index 0 with the first data line. The end line sits at index 3 and again at index 5.
// BlockStarted fires once.
TEST(ChannelBlock, DataLinesThenEndMarkers)
{
    ScriptedLink link;
    link.port.responder = [](const QString& line) {
        return line == "1,XLO,1" ? QStringList{"1,XLO,1", "1\t2\t3", "4\t5\t6", "7\t8\t9", "1,HS,OK"} : QStringList();
    };
    QSignalSpy started(&link.channel, &CommandChannel::BlockStarted);
    EXPECT_EQ(link.channel.SendBlockCommand(QStringLiteral("1,XLO,1")), 4);
    EXPECT_EQ(link.channel.BlockLine[0], "1\t2\t3");
    EXPECT_EQ(link.channel.BlockLine[2], "7\t8\t9");
    EXPECT_EQ(link.channel.BlockLine[3], "1,HS,OK");
    EXPECT_EQ(link.channel.BlockLine[5], "1,HS,OK");
    EXPECT_EQ(started.size(), 1);
}

// Without an echo, no block is read and the result is -1. The command is sent twice, the same two
// attempts a single exchange makes.
TEST(ChannelBlock, NoEchoReadsNothing)
{
    ScriptedLink link;
    link.port.silent = true;
    EXPECT_EQ(link.channel.SendBlockCommand(QStringLiteral("1,SLO,1")), -1);
    EXPECT_EQ(link.port.received, (QStringList{"1,SLO,1", "1,SLO,1"}));
}

// 1300 data lines are more than the store holds. The returned count stays low enough that count +
// 1 is below kBlockLines. The first data line is still at 0, and the end line appears at both
// count - 1 and count + 1.
TEST(ChannelBlock, OverlongBlockKeepsTheStoreInRange)
{
    ScriptedLink link;
    link.port.responder = [](const QString& line) {
        QStringList answer;
        if (line != "1,XLO,1")
            return answer;
        answer << line;
        for (int i = 0; i < 1300; ++i)
            answer << QString::number(i) + "\t0";
        return answer << "1,HS,OK";
    };
    const int count = link.channel.SendBlockCommand(QStringLiteral("1,XLO,1"));
    ASSERT_GE(count, 3);
    ASSERT_LT(count + 1, CommandChannel::kBlockLines);
    EXPECT_EQ(link.channel.BlockLine[0], "0\t0");
    EXPECT_EQ(link.channel.BlockLine[count - 1], "1,HS,OK");
    EXPECT_EQ(link.channel.BlockLine[count + 1], "1,HS,OK");
}

// The mapped path does not exist, so OpenPort fails with NotFound, and a later SendCommand fails
// with an empty line.
TEST(ChannelPort, MissingDeviceFailsCleanly)
{
    Link link(QStringLiteral("/dev/corvane-no-such-device"));
    EXPECT_FALSE(link.channel.OpenPort(1, 9600));
    EXPECT_EQ(link.port.LastError(), PortError::NotFound);
    const Reply reply = link.channel.SendCommand(QStringLiteral("1,RTY,1"));
    EXPECT_EQ(reply.line, "");
    EXPECT_TRUE(reply.ComFailed);
}

// Texts with CR, LF, tab, DEL, NEL or NUL are refused by SendCommand, SendLine and
// SendBlockCommand before any byte is written. Each refusal emits LineRefused, so seven texts give
// 21 signals, and the channel is not left busy.
TEST(ChannelFraming, ControlCharactersInACommandSendNothing)
{
    ScriptedLink link;
    QByteArray written;
    // rawBytes collects every byte written and answers nothing, so written shows exactly what
    // reached the port.
    link.port.rawBytes = [&](const QByteArray& bytes) {
        written += bytes;
        return QByteArray();
    };
    ASSERT_TRUE(link.channel.OpenPort(1, 115200));
    QSignalSpy refused(&link.channel, &CommandChannel::LineRefused);
    const QString texts[] = {
        QStringLiteral("1,SER,0,25\r1,WDF,1,4618,6083"), // a second command behind a CR
        QStringLiteral("1,SER,0,25\r"),                  // a value read from a CRLF file
        QStringLiteral("1,RAC,1\n"),
        QStringLiteral("1,SER,0,2\t5,6083"),
        QStringLiteral("1,RPA,1\x7f"),
        QStringLiteral("1,RPA,1") + QChar(0x85), // NEL
        QStringLiteral("1,RPA,1") + QChar(0),
    };
    for (const QString& text : texts) {
        // Percent-encoding makes the control characters readable in failure messages.
        const std::string label = text.toUtf8().toPercentEncoding().toStdString();
        const Reply reply = link.channel.SendCommand(text);
        EXPECT_TRUE(reply.line.isEmpty()) << label;
        EXPECT_TRUE(reply.ComFailed) << label;
        EXPECT_FALSE(link.channel.SendLine(text)) << label;
        EXPECT_EQ(link.channel.SendBlockCommand(text), -1) << label;
    }
    EXPECT_EQ(written, QByteArray());
    EXPECT_EQ(refused.size(), 3 * int(std::size(texts)));
    EXPECT_FALSE(link.channel.Busy());

    // Raw writes keep the probe's bare carriage return and the modem's escape; a good line gets
    // exactly one carriage return.
    link.channel.SendRaw(QStringLiteral("\r"));
    link.channel.SendRaw(QStringLiteral("+++"));
    EXPECT_TRUE(link.channel.SendLine(QStringLiteral("0,WSA,1")));
    // Only SendLine appends a CR; SendRaw writes its text exactly as given.
    EXPECT_EQ(written, QByteArray("\r+++0,WSA,1\r"));
}
