// The port search: the stored port first, the ports side by side with ports of their own, the
// instruments' ports held back in test mode, busy ports skipped; its texts and result always
// those of the one-after-the-other search in the same order.
#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuProbe.h"
#include "support/Printers.h"
#include "support/ScriptedPort.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace corvane;

namespace {

// Ten lines behind the ports: an ECU answers the probe on some of them at one baud rate each,
// some are held by another program. Records what each port got.
struct Lines {
    QMap<int, qint32> ecus; // port -> the one baud rate its ECU answers at
    QSet<int> busy;
    QMap<int, int> opens;
    QMap<int, int> returns; // carriage returns received
    QStringList events;     // "open 3", "close 3" in the order they happened

    bool Answers(int port, qint32 baud) const { return !busy.contains(port) && ecus.value(port) == baud; }

    std::unique_ptr<SerialPort> Make()
    {
        auto port = std::make_unique<test::ScriptedPort>();
        test::ScriptedPort* raw = port.get();
        for (int p : std::as_const(busy))
            raw->openErrors.insert(p, PortError::Busy);
        raw->rawResponder = [this, raw](const QString& line) -> QByteArray {
            ++returns[raw->PortNumber()];
            return line.isEmpty() && Answers(raw->PortNumber(), raw->Baud()) ? QByteArrayLiteral("1,HS,DF\r")
                                                                             : QByteArray();
        };
        return std::unique_ptr<SerialPort>(new Recording(std::move(port), *this));
    }

    // Passes everything to the scripted port and notes opens and closes.
    class Recording : public SerialPort {
    public:
        Recording(std::unique_ptr<test::ScriptedPort> port, Lines& lines) : port_(std::move(port)), lines_(lines)
        {
            connect(port_.get(), &SerialPort::DataArrived, this, &SerialPort::DataArrived);
        }
        bool Open(int portNumber, qint32 baud) override
        {
            ++lines_.opens[portNumber];
            lines_.events << QStringLiteral("open %1").arg(portNumber);
            return port_->Open(portNumber, baud);
        }
        bool IsOpen() const override { return port_->IsOpen(); }
        int PortNumber() const override { return port_->PortNumber(); }
        qint32 Baud() const override { return port_->Baud(); }
        void Close() override
        {
            if (port_->IsOpen())
                lines_.events << QStringLiteral("close %1").arg(port_->PortNumber());
            port_->Close();
        }
        bool Write(const QByteArray& bytes) override { return port_->Write(bytes); }
        std::optional<char> TakeChar() override { return port_->TakeChar(); }
        void DiscardInput() override { port_->DiscardInput(); }
        PortError LastError() const override { return port_->LastError(); }
        QString LastErrorText() const override { return port_->LastErrorText(); }
        QString DeviceName() const override { return QStringLiteral("/dev/ttyUSB%1").arg(port_->PortNumber()); }

    private:
        std::unique_ptr<test::ScriptedPort> port_;
        Lines& lines_;
    };
};

struct Outcome {
    DetectResult result;
    QStringList texts;
};

class PortSearch : public ::testing::Test {
protected:
    void Store(int port, qint32 baud)
    {
        channel.ComPort = port;
        channel.Baudrate = baud;
    }

    // The search as built: side by side.
    Outcome SideBySide(const QList<int>& heldBack = {})
    {
        AutoDetector detector(channel, notifier);
        detector.SetPortFactory([this] { return lines.Make(); });
        detector.SetHeldBack(heldBack);
        Outcome outcome;
        outcome.result = detector.Run([&](const QString& text) { outcome.texts << text; });
        return outcome;
    }

    // The same order, one probe after the other, against the same lines.
    Outcome OneByOne(const QList<int>& heldBack = {})
    {
        AutoDetector detector(channel, notifier);
        detector.SetProbe([this](int port, qint32 baud) { return lines.Answers(port, baud); });
        detector.SetHeldBack(heldBack);
        Outcome outcome;
        outcome.result = detector.Run([&](const QString& text) { outcome.texts << text; });
        return outcome;
    }

    Lines lines;
    test::ScriptedPort ecuPort; // the channel's own port
    RecordingNotifier notifier;
    CommandChannel channel{ecuPort, notifier, Timings::Short()};
};

} // namespace

TEST_F(PortSearch, StoredPortAndBaudRateAreTriedFirstAndAloneWhenTheEcuIsThere)
{
    lines.ecus = {{3, 19200}};
    Store(3, 19200);
    const Outcome outcome = SideBySide();
    ASSERT_TRUE(outcome.result.found);
    EXPECT_EQ(outcome.result.portNumber, 3);
    EXPECT_EQ(outcome.result.baud, 19200);
    EXPECT_EQ(outcome.result.probes, 1);
    EXPECT_EQ(outcome.texts,
              QStringList({"Trying Com 3, at  19200 Baud", "Success !: Corvane found on COM 3, Baudrate=  19200"}));
    // No other port was touched; the channel is left on the port found, at its rate.
    EXPECT_EQ(lines.opens.keys(), QList<int>({3}));
    EXPECT_TRUE(ecuPort.IsOpen());
    EXPECT_EQ(ecuPort.PortNumber(), 3);
    EXPECT_EQ(ecuPort.Baud(), 19200);
    EXPECT_EQ(notifier.beeps, 1);
}

TEST_F(PortSearch, SideBySideGivesTheTextsAndResultOfTheOrder)
{
    const struct {
        const char* name;
        QMap<int, qint32> ecus;
        QSet<int> busy;
        int storedPort;
        qint32 storedBaud;
        int foundPort; // 0: none
    } cases[] = {
        {"nothing answers", {}, {}, 1, 9600, 0},
        {"ECU on COM3 at 19200, COM1 stored", {{3, 19200}}, {}, 1, 9600, 3},
        // COM5 answers at once, COM2 only at its last rate: COM2 comes first in the order.
        {"two ECUs: the lower port wins", {{2, 115200}, {5, 2400}}, {}, 1, 9600, 2},
        {"stored port silent at its rate, answers at another", {{4, 4800}}, {}, 4, 57600, 4},
        {"a busy port fails as in the order", {{6, 9600}}, {2}, 2, 9600, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines = Lines();
        lines.ecus = c.ecus;
        lines.busy = c.busy;
        Store(c.storedPort, c.storedBaud);
        const Outcome expected = OneByOne();
        const Outcome actual = SideBySide();
        EXPECT_EQ(actual.texts, expected.texts);
        EXPECT_EQ(actual.result.found, c.foundPort != 0);
        EXPECT_EQ(actual.result.portNumber, expected.result.portNumber);
        EXPECT_EQ(actual.result.portNumber, c.foundPort);
        EXPECT_EQ(actual.result.baud, expected.result.baud);
        EXPECT_FALSE(actual.result.cancelled);
        EXPECT_EQ(ecuPort.IsOpen(), c.foundPort != 0);
        // Every prober closed its port.
        EXPECT_EQ(lines.events.filter("open").size() - c.busy.size(), lines.events.filter("close").size());
    }
}

TEST_F(PortSearch, PortsAfterAnAnswerFinishTheirProbeAndStop)
{
    lines.ecus = {{2, 115200}, {5, 2400}};
    Store(0, 0); // nothing stored: every port starts at once
    const Outcome outcome = SideBySide();
    ASSERT_TRUE(outcome.result.found);
    EXPECT_EQ(outcome.result.portNumber, 2);
    EXPECT_EQ(outcome.result.baud, 115200);
    EXPECT_EQ(lines.opens.value(1), 7);
    EXPECT_EQ(lines.opens.value(2), 7);
    EXPECT_EQ(lines.opens.value(5), 1);
    // Ports above COM5 were at most one probe further when COM5 answered.
    for (int port = 6; port <= 10; ++port)
        EXPECT_LE(lines.opens.value(port), 2) << "COM" << port;
}

TEST_F(PortSearch, BusyPortIsSkippedWithItsReason)
{
    lines.busy = {4};
    lines.ecus = {{7, 2400}};
    Store(1, 9600);
    const Outcome outcome = SideBySide();
    ASSERT_TRUE(outcome.result.found);
    EXPECT_EQ(outcome.result.portNumber, 7);
    EXPECT_EQ(lines.opens.value(4), 1); // not tried again at the other rates
    EXPECT_EQ(lines.returns.value(4), 0);
    ASSERT_TRUE(outcome.result.skipped.contains(4));
    const PortDiagnosis why = outcome.result.skipped.value(4);
    EXPECT_EQ(why.error, PortError::Busy);
    EXPECT_EQ(why.portNumber, 4);
    EXPECT_TRUE(why.Summary().contains("/dev/ttyUSB4")) << why.Summary().toStdString();
    EXPECT_EQ(outcome.result.skipped.size(), 1);
}

TEST_F(PortSearch, InstrumentPortsInTestModeComeLastOneAtATime)
{
    Modes modes;
    modes.MasterMode = Modes::kTestBit;
    InstrumentPorts instruments; // force COM2, pressure COM3, torque COM4
    const QList<int> heldBack = HeldBackPorts(modes, instruments);
    EXPECT_EQ(HeldBackPorts(Modes(), instruments), QList<int>());
    Store(3, 9600); // stored on an instrument's port: not tried first

    // An ECU elsewhere: the instruments' ports are never opened, and no text names them.
    lines.ecus = {{6, 4800}};
    Outcome outcome = SideBySide(heldBack);
    ASSERT_TRUE(outcome.result.found);
    EXPECT_EQ(outcome.result.portNumber, 6);
    for (int port : heldBack)
        EXPECT_EQ(lines.opens.value(port), 0) << "COM" << port;
    EXPECT_TRUE(outcome.texts.filter(QRegularExpression("Com ?[234],")).isEmpty());
    EXPECT_EQ(outcome.texts.first(), "Trying Com 1, at  2400 Baud");

    // The ECU on the torque meter's port: found there once every other port stayed silent.
    lines = Lines();
    lines.ecus = {{4, 9600}};
    outcome = SideBySide(heldBack);
    ASSERT_TRUE(outcome.result.found);
    EXPECT_EQ(outcome.result.portNumber, 4);
    EXPECT_EQ(outcome.result.baud, 9600);
    EXPECT_EQ(outcome.texts, OneByOne(heldBack).texts);
    // No instrument port opened before every other port was closed for good, and each held-back
    // port was done before the next one opened.
    const int firstHeld = lines.events.indexOf("open 2");
    ASSERT_GE(firstHeld, 0);
    for (int i = firstHeld; i < lines.events.size(); ++i)
        EXPECT_TRUE(QRegularExpression("^(open|close) [234]$").match(lines.events.at(i)).hasMatch())
            << lines.events.at(i).toStdString();
    EXPECT_LT(lines.events.lastIndexOf("close 2"), lines.events.indexOf("open 3"));
    EXPECT_LT(lines.events.lastIndexOf("close 3"), lines.events.indexOf("open 4"));
}

TEST_F(PortSearch, CancelStopsEveryPortAfterItsCurrentProbe)
{
    Store(1, 9600);
    AutoDetector detector(channel, notifier);
    detector.SetPortFactory([this] { return lines.Make(); });
    QStringList texts;
    // Cancelled while the ports are being probed side by side.
    QObject::connect(&detector, &AutoDetector::StatusChanged, &detector, [&](const QString& text) {
        if (text == "Trying Com 1, at  2400 Baud")
            detector.Cancel();
    });
    const DetectResult result = detector.Run([&](const QString& text) { texts << text; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.found);
    for (int port = 1; port <= kPortCount; ++port)
        EXPECT_EQ(lines.opens.value(port), port == 1 ? 2 : 1) << "COM" << port;
    EXPECT_NE(texts.last(), "Corvane ECU not found !");
    EXPECT_FALSE(ecuPort.IsOpen());
}
