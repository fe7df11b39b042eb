#include "shell/PortSetup.h"

#include "common/Notifier.h"
#include "common/NumberText.h"
#include "link/CommandChannel.h"

namespace corvane {

PortSetup::PortSetup(CommandChannel& channel, Notifier& notifier, Probe probe, QObject* parent)
    : QObject(parent), channel_(channel), notifier_(notifier), probe_(std::move(probe))
{
}

QString PortSetup::TryingText(int port, qint32 baud)
{
    return QStringLiteral("Trying Com") + NumText(port) + QStringLiteral(", at ") + NumText(baud)
        + QStringLiteral(" Baud");
}

void PortSetup::SetStatus(const QString& text)
{
    status_ = text;
    Q_EMIT StatusChanged(text);
}

QList<int> PortSetup::UnavailablePorts()
{
    QList<int> missing;
    for (int port = 1; port <= kScannedPorts; ++port) {
        channel_.ClosePort();
        if (!channel_.OpenPort(port, 9600))
            missing << port;
    }
    return missing;
}

bool PortSetup::TestComAtSettings(int port, qint32 baud)
{
    SetStatus(TryingText(port, baud));
    if (probe_(port, baud)) {
        SetStatus(QStringLiteral("Success !: Corvane ECU found on COM") + NumText(port) + QStringLiteral(", Baudrate= ")
                  + NumText(baud));
        notifier_.Beep();
        return true;
    }
    SetStatus(QStringLiteral("Error: Corvane ECU not found on COM") + NumText(port) + QStringLiteral(", at ")
              + NumText(baud) + QStringLiteral(" Baud"));
    return false;
}

void PortSetup::AnnounceFound() { notifier_.Beep(); }

std::optional<PortSetup::Found> PortSetup::AutoDetect()
{
    cancelled_ = false;
    searching_ = true;
    std::optional<Found> found;
    for (int port = 1; port <= kPorts && !found && !cancelled_; ++port) {
        for (qint32 baud : kBaudRates) {
            if (cancelled_)
                break;
            SetStatus(TryingText(port, baud));
            if (probe_(port, baud)) {
                SetStatus(QStringLiteral("Success !: Corvane found on COM") + NumText(port)
                          + QStringLiteral(", Baudrate= ") + NumText(baud));
                found = Found{port, baud};
                break;
            }
            SetStatus(QStringLiteral("Com") + NumText(port) + QStringLiteral(", Baudrate >< ") + NumText(baud));
            channel_.WaitMs(kSearchPauseMs);
        }
    }
    searching_ = false;
    if (cancelled_ && !found)
        SetStatus(QStringLiteral("Search stopped"));
    else if (!found)
        SetStatus(QStringLiteral("Corvane ECU not found !"));
    return found;
}

} // namespace corvane
