// Reading and setting the wireless modem's addresses against the virtual modem on an in-memory
// line: the exact bytes of each sequence, the checks before anything is sent, the answers that
// decide the outcome, and the connection check paused around a sequence.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "sim/VirtualModem.h"
#include "support/ScriptedPort.h"
#include "support/Printers.h"
#include "wireless/WirelessAddressing.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The ECU port with the virtual modem on it; nothing behind the modem answers.
class ModemLine : public test::ScriptedPort {
public:
    // Each write is appended to wire and fed to the virtual modem, timestamped with the
    // milliseconds since construction so the modem's guard-silence rule sees real gaps. Whatever
    // the modem lets through is appended to passedOn. The modem's answer becomes the port's reply.
    ModemLine()
    {
        modemClock.start();
        rawBytes = [this](const QByteArray& bytes) {
            wire += bytes;
            const sim::VirtualModem::Output out = modem.Feed(bytes, modemClock.elapsed());
            passedOn += out.toDevice;
            return out.answer;
        };
    }

    sim::VirtualModem modem;
    QByteArray wire;     // every byte the program wrote
    QByteArray passedOn; // what reached the device behind the modem
    QElapsedTimer modemClock;
};

// Each box is stored as "title: text" so tests can check titles such as "Error !" and "Success !".
// When log is set, the box is also written as "box text" into the shared event list, which shows
// where it falls between the check stop/start and the progress texts.
struct TitledNotifier : Notifier {
    void Message(const QString& text, const QString& title) override
    {
        messages << title + QStringLiteral(": ") + text;
        if (log)
            *log << QStringLiteral("box ") + text;
    }
    // InvalidInputIsRefusedBeforeAnythingIsSent expects one beep per refused case.
    void Beep() override { ++beeps; }
    QStringList messages;
    QStringList* log = nullptr; // the boxes among the window's other events
    int beeps = 0;
};

class WirelessTest : public ::testing::Test {
protected:
    WirelessTest()
    {
        // The modem's 20 ms guard is shorter than the 40 ms that Fast() gives the program, so the
        // program's silence around "+++" always satisfies the modem.
        line.modem.SetGuardMs(20);
        channel.ComPort = 1;
        channel.Baudrate = 9600;
        notifier.log = &events;
        modem.stopConnectionCheck = [this] { events << QStringLiteral("check stopped"); };
        modem.startConnectionCheck = [this] { events << QStringLiteral("check started"); };
        // A progress text is logged only when it differs from the last event, so repeated Changed
        // signals with the same WaitText collapse into one entry.
        QObject::connect(&modem, &WirelessAddressing::Changed, [this] {
            if (events.isEmpty() || events.last() != modem.WaitText)
                events << modem.WaitText;
        });
    }
    static Timings Fast()
    {
        Timings t;
        t.modemGuardMs = 40;
        t.modemSettleMs = 5;
        t.modemReadWaitMs = 10;
        t.modemWriteWaitMs = 10;
        return t;
    }

    // Members are built in declaration order: line and notifier exist before channel takes them by
    // reference, and channel exists before modem takes it.
    ModemLine line;
    TitledNotifier notifier;
    CommandChannel channel{line, notifier};
    WirelessAddressing modem{channel, notifier, Fast()};
    QStringList events;
};

} // namespace

TEST_F(WirelessTest, WriteNetwork3Module1200)
{
    modem.WirelessAdrText = QStringLiteral("3");
    modem.ModuleAdressText = QStringLiteral("1200");
    EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::Done);
    // "+++" goes out without a carriage return; every AT line ends in "\r". The six lines after
    // the escape match the progress texts 1/6 to 6/6.
    EXPECT_EQ(line.wire, QByteArray("+++ATHP 3\rATDT 1200\rATSY A\rATWR\rATCN\r"));
    EXPECT_TRUE(line.passedOn.isEmpty()) << "the modem kept its command lines";
    EXPECT_EQ(line.modem.Network(), 3);
    EXPECT_EQ(line.modem.Module(), 1200);
    EXPECT_FALSE(line.modem.CommandMode());
    EXPECT_EQ(notifier.messages, QStringList{"Success !: Adress is set !"});
    // The empty string after the box is WaitText being cleared. The check restarts only after
    // that, and it was stopped before the first progress text.
    EXPECT_EQ(events, (QStringList{"check stopped", "Setting adress...", "Setting adress 1/6", "Setting adress 2/6",
                                   "Setting adress 3/6", "Setting adress 4/6", "Setting adress 5/6",
                                   "Setting adress 6/6", "box Adress is set !", "", "check started"}));
    EXPECT_FALSE(channel.Busy());
}

TEST_F(WirelessTest, InvalidInputIsRefusedBeforeAnythingIsSent)
{
    const struct { const char* network; const char* module; const char* message; } cases[] = {
        {"7", "1200", "Error: Value for network adress not valid !"},
        {"12", "1200", "Error: Value for network adress not valid !"},
        {"", "1200", "Error: Value for network adress not valid !"},
        {"a", "1200", "Error: Value for network adress not valid !"},
        {"3", "70000", "Error: Value for module-adress not valid !"},
        {"3", "", "Error: Value for module-adress not valid !"},
        {"3", "12x", "Error: Value for module-adress not valid !"},
        {"3", "-1", "Error: Value for module-adress not valid !"},
    };
    for (const auto& c : cases) {
        notifier.messages.clear();
        events.clear();
        modem.WirelessAdrText = QString::fromLatin1(c.network);
        modem.ModuleAdressText = QString::fromLatin1(c.module);
        // The expected outcome is derived from the message. For example, {"3", "-1"} has no
        // "network" in its message, so InvalidModule is expected and ModuleAdressText must be
        // reset to "0".
        const bool networkBad = QByteArray(c.message).contains("network");
        EXPECT_EQ(modem.Write(), networkBad ? WirelessAddressing::Outcome::InvalidNetwork
                                            : WirelessAddressing::Outcome::InvalidModule);
        EXPECT_EQ(notifier.messages, QStringList{QString::fromLatin1(c.message)}) << c.network << " " << c.module;
        EXPECT_EQ(networkBad ? modem.WirelessAdrText : modem.ModuleAdressText, QStringLiteral("0"));
        // Refused before the line is touched; the connection check runs again afterwards.
        EXPECT_FALSE(events.contains(QStringLiteral("check stopped")));
        EXPECT_EQ(events.last(), QStringLiteral("check started"));
    }
    EXPECT_TRUE(line.wire.isEmpty());
    EXPECT_EQ(notifier.beeps, int(std::size(cases)));
}

TEST_F(WirelessTest, AFailedStoreIsNotSetAndCommandModeIsLeft)
{
    line.modem.SetWriteFails(true);
    modem.WirelessAdrText = QStringLiteral("2");
    modem.ModuleAdressText = QStringLiteral("77");
    EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::NotSet);
    EXPECT_TRUE(line.wire.endsWith("ATWR\rATCN\r"));
    // The answers cover the escape, ATHP, ATDT, ATSY A, ATWR and ATCN in that order; only the
    // store answered ERROR, and ATCN still ran.
    EXPECT_EQ(modem.Answers(), (QStringList{"OK", "OK", "OK", "OK", "ERROR", "OK"}));
    EXPECT_EQ(notifier.messages, QStringList{"Error !: Adress could not be set !"});
    EXPECT_EQ(line.modem.Stores(), 0);
}

TEST_F(WirelessTest, AFailedStepEndsTheWriteWithATCNAlone)
{
    // The modem refuses the module address: neither ATSY nor the store may follow.
    const auto modemAnswers = line.rawBytes;
    // The wrapper still feeds the modem first so its state advances, then replaces the answer to a
    // write of exactly "1200\r". This relies on the module value arriving as its own write.
    line.rawBytes = [&](const QByteArray& bytes) {
        const QByteArray answer = modemAnswers(bytes);
        return bytes == "1200\r" ? QByteArray("ERROR\r") : answer;
    };
    modem.WirelessAdrText = QStringLiteral("3");
    modem.ModuleAdressText = QStringLiteral("1200");
    EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::NotSet);
    // After the refused module address, only ATCN follows: neither ATSY nor ATWR is sent.
    EXPECT_EQ(line.wire, QByteArray("+++ATHP 3\rATDT 1200\rATCN\r"));
    EXPECT_EQ(modem.Steps(), (QStringList{"+++", "ATHP 3", "ATDT 1200", "ATCN"}));
    EXPECT_EQ(line.modem.Stores(), 0);
    EXPECT_FALSE(line.modem.CommandMode());
    EXPECT_EQ(notifier.messages, QStringList{"Error !: Adress could not be set !"});

    // No modem answers the escape: no address line goes out, only the ATCN that would end a
    // command mode entered without its "OK".
    line.rawBytes = modemAnswers;
    // With no modem present the escape gets no "OK", so no ATHP is sent; ATCN still follows.
    line.modem.SetPresent(false);
    line.wire.clear();
    EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::NotSet);
    EXPECT_EQ(line.wire, QByteArray("+++ATCN\r"));
    EXPECT_FALSE(channel.Busy());
}

TEST_F(WirelessTest, AStopHalfWaySendsOnlyATCN)
{
    struct Case {
        const char* what;
        const char* at; // the progress text at which the stop comes
        bool signal;    // a stop signal (the channel's exchanges stop) or the window closing
        QByteArray wire;
    } cases[] = {
        {"stop signal before the network", "Setting adress 2/6", true, "+++ATHP 3\rATCN\r"},
        {"window closed during the module", "Setting adress 3/6", false, "+++ATHP 3\rATDT 1200\rATCN\r"},
        {"stop signal before the escape", "Setting adress...", true, ""},
    };
    for (const Case& c : cases) {
        line.wire.clear();
        modem.WirelessAdrText = QStringLiteral("3");
        modem.ModuleAdressText = QStringLiteral("1200");
        // The stop fires when the named progress text appears; disconnecting after each case keeps
        // earlier stoppers from firing in later cases.
        const QMetaObject::Connection stopper = QObject::connect(&modem, &WirelessAddressing::Changed, [&] {
            if (modem.WaitText == QLatin1String(c.at)) {
                // StopExchanges halts the channel itself, while Stop ends only this sequence; both
                // must still send just ATCN once the escape is out.
                if (c.signal)
                    channel.StopExchanges();
                else
                    modem.Stop();
            }
        });
        EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::NotSet) << c.what;
        QObject::disconnect(stopper);
        EXPECT_EQ(line.wire, c.wire) << c.what;
        EXPECT_EQ(line.modem.Stores(), 0) << c.what;
        EXPECT_FALSE(line.modem.CommandMode()) << c.what;
        EXPECT_FALSE(channel.Busy()) << c.what;
        // Exchanges stay stopped after StopExchanges, so they are re-enabled before the next case.
        channel.AllowExchanges();
    }
}

TEST_F(WirelessTest, ReadFillsBothFieldsOrSaysTheModemIsMissing)
{
    line.modem.SetAddresses(5, 4321);
    EXPECT_EQ(modem.Read(), WirelessAddressing::Outcome::Done);
    // Read sends ATHP and ATDT with no argument, and the modem answers each with its current
    // value.
    EXPECT_EQ(line.wire, QByteArray("+++ATHP\rATDT\rATCN\r"));
    EXPECT_EQ(modem.WirelessAdrText, QStringLiteral("5"));
    EXPECT_EQ(modem.ModuleAdressText, QStringLiteral("4321"));
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_EQ(events, (QStringList{"check stopped", "Reading adress...", "Reading adress 1/4", "Setting adress 2/4",
                                   "Setting adress 3/4", "Setting adress 4/4", "", "check started"}));

    // No modem: the lines go to the ECU, which ignores them; the fields show the silence.
    line.modem.SetPresent(false);
    line.wire.clear();
    events.clear();
    EXPECT_EQ(modem.Read(), WirelessAddressing::Outcome::NotFound);
    EXPECT_EQ(events.mid(events.size() - 3), (QStringList{"box Skyrelay not found !", "", "check started"}));
    // Without a modem, the three lines after the escape reach the device behind it, and both
    // fields are cleared.
    EXPECT_EQ(line.passedOn, QByteArray("+++ATHP\rATDT\rATCN\r"));
    EXPECT_EQ(modem.WirelessAdrText, QString());
    EXPECT_EQ(modem.ModuleAdressText, QString());
    EXPECT_EQ(notifier.messages, QStringList{"Error !: Skyrelay not found !"});
}

TEST_F(WirelessTest, NothingStartsWhileAnotherExchangeHoldsTheLine)
{
    // The channel is held by another exchange, so both Read and Write return LineBusy. The empty
    // event list shows that the connection check was neither stopped nor restarted.
    ASSERT_TRUE(channel.BeginExchange(QStringLiteral("1,RAC,1")));
    EXPECT_EQ(modem.Read(), WirelessAddressing::Outcome::LineBusy);
    modem.WirelessAdrText = QStringLiteral("1");
    EXPECT_EQ(modem.Write(), WirelessAddressing::Outcome::LineBusy);
    channel.EndExchange();
    EXPECT_TRUE(line.wire.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST(VirtualModem, EscapeNeedsTheGuardSilence)
{
    sim::VirtualModem modem;
    modem.SetGuardMs(1000);
    // "+++" right behind other traffic is data.
    auto out = modem.Feed("1,RAC,1\r", 0);
    EXPECT_EQ(out.toDevice, QByteArray("1,RAC,1\r"));
    // This comes only 500 ms after the last traffic at 0, inside the 1000 ms guard, so "+++" is
    // passed on as data.
    out = modem.Feed("+++", 500);
    EXPECT_EQ(out.toDevice, QByteArray("+++"));
    EXPECT_FALSE(modem.CommandMode());
    // After a second of silence it is the escape; then AT lines are the modem's own.
    out = modem.Feed("+++", 1600);
    EXPECT_TRUE(out.toDevice.isEmpty());
    EXPECT_EQ(out.answer, QByteArray("OK\r"));
    out = modem.Feed("ATHP 9\rATDT\rATXX\rATCN\r1,RAC,1\r", 1700);
    // Each AT line gets one answer: network 9 is refused, ATDT reports the factory module 65535,
    // the unknown ATXX is refused, and ATCN returns to data mode, so the line after it reaches the
    // device.
    EXPECT_EQ(out.answer, QByteArray("ERROR\r65535\rERROR\rOK\r"));
    EXPECT_EQ(out.toDevice, QByteArray("1,RAC,1\r"));
}
