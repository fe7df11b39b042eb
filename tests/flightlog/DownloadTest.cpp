// Log downloads against the virtual ECU through a real serial port on its pseudo-terminal.
#include "common/Notifier.h"
#include "flightlog/FlightLog.h"
#include "flightlog/GraphData.h"
#include "common/Timings.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"
#include "support/EcuFixture.h"
#include "support/Printers.h"
#include "support/ScriptedPort.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The block as the ECU sends it: three lead lines (header, sample count, column titles), then
// samples numbered from 1. For samples = 3 that is six lines, the first sample being
// "1\t30001\t31001\t601".
QStringList EcuLogBlock(int samples)
{
    QStringList lines{QStringLiteral("FLIGHTLOG,TM12,4711"), QStringLiteral("Samples=%1").arg(samples),
                      QStringLiteral("Nr\tRpm\tSetRpm\tEGT")};
    for (int i = 1; i <= samples; ++i)
        lines << QStringLiteral("%1\t%2\t%3\t%4").arg(i).arg(30000 + i).arg(31000 + i).arg(600 + i);
    return lines;
}

class Download : public test::EcuFixture {
protected:
    // Runs the engine clock until the turbine is in `state` (false after 120 s of engine time).
    bool RunUntil(int state)
    {
        // 480 steps of 0.25 s make 120 s of engine time. The loop stops early once the state is
        // reached.
        for (int i = 0; i < 480 && ecu.TurbineState() != state; ++i)
            ecu.AdvanceTime(0.25);
        return ecu.TurbineState() == state;
    }
    void StartEngine()
    {
        // Each command must get a reply line. Then the engine clock runs until state 7, which
        // these tests treat as running.
        ASSERT_FALSE(channel.SendCommand(QStringLiteral("1,WSM,1")).line.isEmpty());
        ASSERT_FALSE(channel.SendCommand(QStringLiteral("1,TCO,1")).line.isEmpty());
        ASSERT_TRUE(RunUntil(7));
    }
    // Matches on the second comma field, so addressed lines such as " 3,XLO,1" count as well.
    QStringList Sent(const char* mnemonic) const
    {
        QStringList lines;
        for (const QString& line : ecu.ReceivedLines())
            if (line.section(u',', 1, 1) == QLatin1String(mnemonic))
                lines << line;
        return lines;
    }

    // The log under test, on the fixture's channel and notifier.
    FlightLog log{channel, notifier};
};

} // namespace

TEST_F(Download, RefusedWhileTheTurbineRuns)
{
    StartEngine();
    // A held log that a refused download must leave as it is.
    log.SetData({QStringLiteral("H"), {QStringLiteral("kept")}}, true);
    ecu.ClearReceived();
    const DownloadResult result = log.ReadLogFromECU();
    EXPECT_EQ(result.outcome, DownloadResult::Refused);
    EXPECT_EQ(notifier.messages, QStringList{"Command not allowed, Turbine is running !"});
    // Only the state read goes out; no block is requested.
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{"1,RAC,1"});
    EXPECT_EQ(log.Data().samples, QStringList{"kept"});
    // LogUnsaved is still 0 after the refusal.
    EXPECT_EQ(log.LogUnsaved, 0);
}

TEST_F(Download, AFailedStateReadCountsAsRunning)
{
    // Refused, answered without the state field, or not answered: no block is requested.
    const struct {
        const char* what;
        std::function<void(sim::VirtualEcu&)> fault;
    } cases[] = {
        {"refused", [](sim::VirtualEcu& e) { e.ForceStatus(QStringLiteral("NA")); }},
        {"short", [](sim::VirtualEcu& e) { e.ReplaceNextReply("1,HS,OK,0,0\r"); }},
        {"silent", [](sim::VirtualEcu& e) { e.SetSilent(true); }},
    };
    log.SetData({QStringLiteral("H"), {QStringLiteral("kept")}}, true);
    for (const auto& c : cases) {
        ecu.ClearReceived();
        // Both downloads are tried under each fault. The fault is set again before each try, since
        // the forced status and the replaced reply act on the next reply.
        for (const bool shutdown : {false, true}) {
            c.fault(ecu);
            const DownloadResult result = shutdown ? log.ReadShutDownFromECU() : log.ReadLogFromECU();
            EXPECT_EQ(result.outcome, DownloadResult::StateUnknown) << c.what;
            EXPECT_TRUE(result.Problem().contains(QStringLiteral("may be running"))) << result.Problem().toStdString();
        }
        // Neither block request went out in this case.
        EXPECT_TRUE(Sent("XLO").isEmpty() && Sent("SLO").isEmpty()) << c.what;
        EXPECT_FALSE(Sent("RAC").isEmpty()) << c.what;
        // Silence is switched off so the next case gets its replies.
        ecu.SetSilent(false);
    }
    EXPECT_EQ(log.Data().samples, QStringList{"kept"});
    EXPECT_TRUE(notifier.messages.isEmpty()) << "not the running turbine's message: the state is unknown";
}

TEST_F(Download, AllowedWhenOffAndWhileSlowingDown)
{
    // State 0: the recorded flight.
    const QStringList block = EcuLogBlock(3);
    ecu.SetFlightLogLines(block);
    DownloadResult result = log.ReadLogFromECU();
    EXPECT_TRUE(result.Complete()) << result.Problem().toStdString();
    EXPECT_EQ(result.Problem(), "");
    EXPECT_EQ(log.BlockCount, 7); // three lead lines, three samples, the acknowledgement
    EXPECT_EQ(log.FlightDataTop(), "Nr\tRpm\tSetRpm\tEGT");
    // The sample text is the block's sample lines, each ended with CRLF, without the lead lines.
    EXPECT_EQ(log.FlightDataText(), block[3] + "\r\n" + block[4] + "\r\n" + block[5] + "\r\n");
    EXPECT_EQ(Sent("RAC").size(), 1);
    EXPECT_EQ(Sent("XLO"), QStringList{"1,XLO,1"});
    // Every downloaded sample is drawn, the first at x = 0.
    const auto graph = OverviewGraph(log.Data().samples);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->axes[0].tracks[0].x, (QVector<double>{0, 1, 2}));
    EXPECT_EQ(graph->axes[0].tracks[0].y, (QVector<double>{30001, 30002, 30003}));
    // xMax is the last index: 3 samples give 2.
    EXPECT_EQ(graph->xMax, 2);

    // State 8: the shut-down record, while the engine runs down.
    StartEngine();
    // Switching off from state 7 gives state 8 at once, the state in which the shut-down record is
    // read.
    ASSERT_FALSE(channel.SendCommand(QStringLiteral("1,TCO,0")).line.isEmpty());
    ASSERT_EQ(ecu.TurbineState(), 8);
    const int shutdownLines = ecu.ShutdownLogLineCount();
    ecu.ClearReceived();
    result = log.ReadShutDownFromECU();
    EXPECT_TRUE(result.Complete()) << result.Problem().toStdString();
    EXPECT_EQ(Sent("SLO"), QStringList{"1,SLO,1"});
    // The samples are the shut-down record's lines minus its three lead lines.
    EXPECT_EQ(log.Data().samples.size(), shutdownLines - 3);
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
}

TEST_F(Download, TheRecordedFlightWhole)
{
    // The virtual ECU's own recorded flight, longer than 100 lines.
    const int lines = ecu.FlightLogLineCount();
    ASSERT_GT(lines, 100);
    const DownloadResult result = log.ReadLogFromECU();
    EXPECT_TRUE(result.Complete());
    EXPECT_EQ(result.samples, lines - 3);
    // The stored lines plus the acknowledgement.
    EXPECT_EQ(log.BlockCount, lines + 1);
    EXPECT_TRUE(log.FlightDataTop().startsWith(QStringLiteral("Nr\tRpm\tSetRpm\tEGT")));
}

TEST_F(Download, ALogLongerThanTheStoreIsHeldWhole)
{
    const QStringList block = EcuLogBlock(1297); // 1300 lines: 102 more than the store keeps
    // 1300 lines in the block: 1198 of them are stored, and the acknowledgement takes the 1199th
    // place.
    ecu.SetFlightLogLines(block);
    const DownloadResult result = log.ReadLogFromECU();
    EXPECT_TRUE(result.Complete()) << result.Problem().toStdString();
    EXPECT_EQ(result.Problem(), "");
    // The log itself holds all 1297 samples, beyond what the store keeps.
    EXPECT_EQ(log.Data(), (FlightLogData{block[2], block.mid(3)}));
    // The store keeps what fits, in the block convention.
    EXPECT_EQ(log.BlockCount, 1199);
    // The store breaks off at index 1197 with the block's own line, and the acknowledgement
    // follows at 1198.
    EXPECT_EQ(channel.BlockLine[1197], block[1197]);
    EXPECT_EQ(channel.BlockLine[1198], "1,HS,OK");

    // A longer flight of 1500 samples is also downloaded whole.
    ecu.SetLongFlightLog(1500);
    EXPECT_TRUE(log.ReadLogFromECU().Complete());
    EXPECT_EQ(log.Data().samples.size(), 1500);
}

TEST_F(Download, MultiAddressAsksTheSelectedEcu)
{
    ecu.SetAddress(3);
    channel.MultiMode = 1;
    channel.MultiModeAdr = 3;
    ecu.SetFlightLogLines(EcuLogBlock(5));
    const DownloadResult result = log.ReadLogFromECU();
    EXPECT_TRUE(result.Complete()) << result.Problem().toStdString();
    EXPECT_EQ(result.samples, 5);
    EXPECT_EQ(Sent("RAC"), QStringList{" 3,RAC,1"});
    EXPECT_EQ(Sent("XLO"), QStringList{" 3,XLO,1"});
    EXPECT_EQ(channel.BlockLine[log.BlockCount - 1], "3,HS,OK");
}

TEST_F(Download, NewDownloadIsUnsavedAgain)
{
    ecu.SetFlightLogLines(EcuLogBlock(4));
    // WindowLoad is called before the first download.
    log.WindowLoad();
    ASSERT_TRUE(log.ReadLogFromECU().Complete());
    const QString path = dir.filePath(QStringLiteral("a.log"));
    // An empty string means success, and the log counts as saved.
    EXPECT_EQ(log.SaveLogData(path), "");
    EXPECT_EQ(log.LogUnsaved, 0);
    // A new download makes the log unsaved again.
    ASSERT_TRUE(log.ReadLogFromECU().Complete());
    EXPECT_EQ(log.LogUnsaved, 1);
    // A loaded file marks the log saved and fills the store with samples from index 0, without
    // lead lines or acknowledgement, unlike a download.
    EXPECT_EQ(log.LoadLogData(path), "");
    EXPECT_EQ(log.LogUnsaved, 0);
    EXPECT_EQ(log.BlockCount, 4); // samples in the store from index 0
    EXPECT_EQ(channel.BlockLine[0], "1\t30001\t31001\t601");
    EXPECT_EQ(channel.BlockLine[3], "4\t30004\t31004\t604");
    EXPECT_EQ(log.FlightDataTop(), "Nr\tRpm\tSetRpm\tEGT");
    // A load that fails keeps the log and its state.
    EXPECT_NE(log.LoadLogData(dir.filePath(QStringLiteral("absent.log"))), "");
    EXPECT_EQ(log.Data().samples.size(), 4);
    EXPECT_EQ(log.LogUnsaved, 0);
}

TEST_F(Download, LoadedFileLargerThanTheStoreIsHeldWhole)
{
    // 1500 samples, more than the store keeps.
    FlightLogData big{QStringLiteral("Nr\tRpm"), {}};
    for (int i = 0; i < 1500; ++i)
        big.samples << QStringLiteral("%1\t%2").arg(i + 1).arg(i * 10);
    const QString path = dir.filePath(QStringLiteral("big.log"));
    ASSERT_EQ(WriteLogFile(path, big), "");
    EXPECT_EQ(log.LoadLogData(path), "");
    EXPECT_EQ(log.Data(), big);
    // The store is full at kBlockLines while the log holds all 1500 samples.
    EXPECT_EQ(log.BlockCount, CommandChannel::kBlockLines);
    const auto graph = OverviewGraph(log.Data().samples);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->axes[0].tracks[0].x.first(), 0);
    // The graph spans every sample: 1500 samples give xMax 1499.
    EXPECT_EQ(graph->xMax, 1499);
}

namespace {

// A far end answering each line with exact bytes (a block cut off mid-line included).
struct ScriptedPeer {
    ScriptedPeer()
    {
        // An unknown line gets an empty answer, so the far end stays silent for it.
        port.rawResponder = [this](const QString& line) { return answers.value(line); };
    }
    void On(const QString& line, const QByteArray& bytes) { answers.insert(line, bytes); }
    QStringList Received() const { return port.received; }
    test::ScriptedPort port;
    QHash<QString, QByteArray> answers;
};

// A channel on port 1 to a scripted far end, with the short timing profile.
struct ScriptedLink {
    // The channel runs at 115200 baud.
    ScriptedLink() { channel.Baudrate = 115200; }
    ScriptedPeer peer;
    RecordingNotifier notifier;
    // The short timing profile lets the waits for the silent end finish quickly.
    CommandChannel channel{peer.port, notifier, Timings::Short()};
};

} // namespace

TEST(DownloadCut, TheLinesThatArrivedAreHeldAndTheCutIsSaid)
{
    ScriptedLink link;
    // The state read's answer, with state 0 in its fields, lets the download go on.
    link.peer.On("1,RAC,1", "1,RAC,1\r1,HS,OK,0,0,0,0\r");
    // The last "3\t3" has no CR and is never completed, so only two whole sample lines count.
    link.peer.On("1,XLO,1", "1,XLO,1\rFLIGHTLOG\rSamples=9\rNr\tRpm\r1\t100\r2\t200\r3\t3"); // then silence
    FlightLog log{link.channel, link.notifier};
    const DownloadResult result = log.ReadLogFromECU();
    EXPECT_EQ(result.outcome, DownloadResult::Cut);
    EXPECT_EQ(log.Data().samples, (QStringList{"1\t100", "2\t200"}));
    EXPECT_EQ(result.Problem(),
              "The ECU stopped sending before the end of the log: 2 sample lines arrived, the log is incomplete.");
    EXPECT_EQ(log.LogUnsaved, 1);
}

TEST(DownloadCut, AnOverlongLineAndAGarbledEchoAreNamed)
{
    ScriptedLink link;
    link.peer.On("1,RAC,1", "1,RAC,1\r1,HS,OK,0,0,0,0\r");
    link.peer.On("1,XLO,1", "1,XLO,1\rFLIGHTLOG\rSamples=9\rNr\tRpm\r1\t100\r" + QByteArray(5000, '7') + "\r2\t200\r1,HS,OK\r");
    FlightLog log{link.channel, link.notifier};
    const DownloadResult longLine = log.ReadLogFromECU();
    EXPECT_EQ(longLine.outcome, DownloadResult::LongLine);
    EXPECT_EQ(log.Data().samples, QStringList{"1\t100"});
    EXPECT_EQ(longLine.Problem(), "Line 5 of the ECU's answer is longer than 4096 characters, which no log line is: "
                                  "the log is incomplete, 1 sample lines arrived before it.");

    // The echo comes back as "XL0" with a zero. The outcome is Garbled, and the log already held
    // stays.
    link.peer.On("1,XLO,1", "1,XL0,1\rFLIGHTLOG\rSamples=1\rNr\tRpm\r1\t100\r1,HS,OK\r");
    const DownloadResult garbled = log.ReadLogFromECU();
    EXPECT_EQ(garbled.outcome, DownloadResult::Garbled);
    EXPECT_EQ(garbled.Problem(), "The ECU's echo of the log request came back garbled (line 1 of its answer, twice): "
                                 "nothing was read.");
    EXPECT_EQ(log.Data().samples, QStringList{"1\t100"}) << "the log held stays";
}

TEST_F(Download, ARunUnderPcControlBecomesTheNextLog)
{
    // The comma operator runs the download first, then takes its samples.
    const QStringList recorded = (log.ReadLogFromECU(), log.Data().samples);
    ASSERT_FALSE(recorded.isEmpty());
    StartEngine();
    // 20 s of engine time while running.
    ecu.AdvanceTime(20);
    ASSERT_FALSE(channel.SendCommand(QStringLiteral("1,TCO,0")).line.isEmpty());
    ASSERT_TRUE(RunUntil(0));
    // One more second after the engine stops, before the log is read.
    ecu.AdvanceTime(1);
    ASSERT_TRUE(log.ReadLogFromECU().Complete());
    const QStringList run = log.Data().samples;
    EXPECT_NE(run, recorded);
    EXPECT_GT(run.size(), 40); // 20 s and more at two samples a second
    EXPECT_LT(run.size(), recorded.size());
    int running = 0;
    // Counts the samples whose state column reads 7, the running state here.
    for (const QString& sample : run)
        running += SampleValue(sample, 5) == 7 ? 1 : 0; // the state column of the virtual ECU
    EXPECT_GT(running, 30);
}

TEST(BlockCommand, AddressedAsSendCommandAndDroppedLinesCounted)
{
    ScriptedLink link;
    ScriptedPeer& peer = link.peer;
    CommandChannel& channel = link.channel;
    // 1250 sample lines, more than the 1198 the store keeps.
    QByteArray longBlock = " 3,XLO,1\r";
    for (int i = 0; i < 1250; ++i)
        longBlock += QByteArray::number(i) + "\t0\r";
    peer.On(" 3,XLO,1", longBlock + "3,HS,OK\r");
    peer.On(" 3,SLO,1", " 3,SLO,1\ra\rb\r3,HS,OK\r");
    channel.MultiMode = 1;
    channel.MultiModeAdr = 3;

    // Sent as "1,XLO,1", the command goes out as " 3,XLO,1", addressed as SendCommand addresses it
    // in multi mode.
    const int count = channel.SendBlockCommand(QStringLiteral("1,XLO,1"));
    EXPECT_EQ(count, 1199);
    EXPECT_EQ(channel.BlockDropped, 1250 - 1198);
    EXPECT_EQ(channel.BlockBeyond.size(), 1250 - 1198);
    EXPECT_EQ(channel.BlockBeyond.first(), "1198\t0");
    EXPECT_EQ(channel.BlockBeyond.last(), "1249\t0");
    EXPECT_EQ(channel.BlockLine[1197], "1197\t0");
    EXPECT_EQ(channel.BlockLine[1198], "3,HS,OK");
    // Index 1200 also reads the acknowledgement.
    EXPECT_EQ(channel.BlockLine[1200], "3,HS,OK");

    EXPECT_EQ(channel.SendBlockCommand(QStringLiteral("1,SLO,1")), 3); // two lines, then this ECU's acknowledgement
    // The dropped count starts again with each block command.
    EXPECT_EQ(channel.BlockDropped, 0);
    EXPECT_EQ(peer.Received(), (QStringList{" 3,XLO,1", " 3,SLO,1"}));
}
