#include "link/EcuProbe.h"

#include "common/NumberText.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"

namespace corvane {

namespace {

const QString kReturn = QStringLiteral("\r");

} // namespace

QString TryingText(int portNumber, qint32 baud)
{
    return QStringLiteral("Trying Com") + NumText(portNumber) + QStringLiteral(", at ") + NumText(baud)
        + QStringLiteral(" Baud");
}

ProbeResult ProbeEcuChecked(CommandChannel& channel, int portNumber, qint32 baud)
{
    if (!channel.BeginExchange(QStringLiteral("ECU probe")))
        return ProbeResult::Busy;
    bool found = false;
    if (channel.OpenPort(portNumber, baud)) {
        channel.WaitMs(channel.Timing().probeSettleMs);
        channel.FlushInput();
        channel.SendRaw(kReturn);
        channel.SendRaw(kReturn);
        channel.WaitMs(channel.Timing().probeAnswerMs);
        channel.FlushInput();
        channel.SendRaw(kReturn);
        channel.WaitMs(channel.Timing().probeAnswerMs);
        QString answer;
        for (QString c = channel.ReadAvailable(); !c.isEmpty(); c = channel.ReadAvailable())
            answer += c;
        // "1,HS,DF" and its carriage return: drop the address and comma, and the terminator.
        if (answer.size() >= 2)
            found = answer.mid(2).chopped(answer.size() > 2 ? 1 : 0) == QLatin1String("HS,DF");
    }
    channel.EndExchange();
    return found ? ProbeResult::Found : ProbeResult::NotFound;
}

bool ProbeEcu(CommandChannel& channel, int portNumber, qint32 baud)
{
    return ProbeEcuChecked(channel, portNumber, baud) == ProbeResult::Found;
}

bool TestComAtSettings(CommandChannel& channel, Notifier& notifier, int portNumber, qint32 baud,
                       const StatusFunction& status)
{
    if (status)
        status(TryingText(portNumber, baud));
    if (ProbeEcu(channel, portNumber, baud)) {
        if (status)
            status(QStringLiteral("Success !: Corvane ECU found on COM") + NumText(portNumber)
                   + QStringLiteral(", Baudrate= ") + NumText(baud));
        notifier.Beep();
        return true;
    }
    if (status)
        status(QStringLiteral("Error: Corvane ECU not found on COM") + NumText(portNumber) + QStringLiteral(", at ")
               + NumText(baud) + QStringLiteral(" Baud"));
    return false;
}

std::array<PortDiagnosis, kPortCount + 1> ScanPorts(CommandChannel& channel)
{
    std::array<PortDiagnosis, kPortCount + 1> ports;
    if (!channel.BeginExchange(QStringLiteral("port availability scan")))
        return ports;
    for (int port = 1; port <= 4; ++port) {
        channel.ClosePort();
        if (!channel.OpenPort(port, 9600)) {
            ports[port] = DiagnoseOpen(channel.Port());
            // A port that fails without saying why still counts as one that cannot be opened.
            if (!ports[port].Failed())
                ports[port].error = PortError::Other;
            ports[port].portNumber = port;
        }
    }
    channel.EndExchange();
    return ports;
}

std::array<bool, kPortCount + 1> ScanPortAvailability(CommandChannel& channel)
{
    const auto ports = ScanPorts(channel);
    std::array<bool, kPortCount + 1> available;
    for (int port = 0; port <= kPortCount; ++port)
        available[port] = port > 0 && !ports[port].Failed();
    return available;
}

AutoDetector::AutoDetector(CommandChannel& channel, Notifier& notifier, QObject* parent)
    : QObject(parent), channel_(channel), notifier_(notifier)
{
    probe_ = [this](int port, qint32 baud) { return ProbeEcu(channel_, port, baud); };
}

DetectResult AutoDetector::Run(const StatusFunction& status)
{
    DetectResult result;
    if (running_)
        return result;
    running_ = true;
    cancelled_ = false;
    auto show = [&](const QString& text) {
        if (status)
            status(text);
        Q_EMIT StatusChanged(text);
    };
    for (int port = 1; port <= kPortCount && !cancelled_; ++port) {
        for (int index = 1; index < int(kBaudTable.size()) && !cancelled_; ++index) {
            const qint32 baud = kBaudTable[index];
            show(TryingText(port, baud));
            ++result.probes;
            if (probe_(port, baud)) {
                show(QStringLiteral("Success !: Corvane found on COM") + NumText(port)
                     + QStringLiteral(", Baudrate= ") + NumText(baud));
                notifier_.Beep();
                result.found = true;
                result.portNumber = port;
                result.baud = baud;
                running_ = false;
                return result;
            }
            show(QStringLiteral("Com") + NumText(port) + QStringLiteral(", Baudrate >< ") + NumText(baud));
            channel_.WaitMs(channel_.Timing().searchPauseMs);
        }
    }
    result.cancelled = cancelled_;
    if (!cancelled_)
        show(QStringLiteral("Corvane ECU not found !"));
    running_ = false;
    return result;
}

} // namespace corvane
