/*
 * Backs the port setup window with a CommandChannel and an AutoDetector built on it. Open pauses
 * the connection check through the owner's callbacks, and Apply or Dismiss resume it; open_ marks
 * the time between. Single tests and the search report through status_ and StatusChanged, and
 * Apply writes the chosen values into the channel before storing them.
 */
#include "link/PortSetup.h"

#include "link/CommandChannel.h"
#include "link/LinkSettings.h"
#include "link/SerialPort.h"
#include "link/UsbLatency.h"

namespace corvane {

PortSetup::PortSetup(CommandChannel& channel, Notifier& notifier, SettingsStore& settings, QObject* parent)
    : QObject(parent), channel_(channel), notifier_(notifier), settings_(settings), detector_(channel, notifier)
{
    // The detector's texts pass through SetStatus, so Status() also holds the search's latest
    // text.
    connect(&detector_, &AutoDetector::StatusChanged, this, &PortSetup::SetStatus);
    connect(&detector_, &AutoDetector::PortSkipped, this, &PortSetup::PortSkipped);
}

void PortSetup::SetPortFactory(PortFactory factory) { detector_.SetPortFactory(std::move(factory)); }

void PortSetup::SetStatus(const QString& text)
{
    status_ = text;
    Q_EMIT StatusChanged(text);
}

void PortSetup::Open()
{
    open_ = true;
    if (pauseConnectionCheck)
        pauseConnectionCheck();
}

int PortSetup::CurrentPort() const { return channel_.ComPort; }
qint32 PortSetup::CurrentBaud() const { return channel_.Baudrate; }

QMap<int, PortDiagnosis> PortSetup::UnavailablePorts()
{
    const auto ports = ScanPorts(channel_);
    QMap<int, PortDiagnosis> missing;
    // The scan result is indexed by port number, so it must cover 1..kScannedPorts; only ports
    // that failed enter the map.
    for (int port = 1; port <= kScannedPorts; ++port) {
        if (ports[port].Failed())
            missing.insert(port, ports[port]);
    }
    return missing;
}

bool PortSetup::TestComAtSettings(int port, qint32 baud)
{
    QString last;
    const bool found = corvane::TestComAtSettings(channel_, notifier_, port, baud, [this, &last](const QString& text) {
        last = text;
        SetStatus(text);
    });
    // A diagnosis is added only after a miss with the port closed, and only when it concerns this
    // port: a last text of "not found" becomes "not found (<reason>)".
    if (!found && !channel_.Port().IsOpen()) {
        const PortDiagnosis why = DiagnoseOpen(channel_.Port());
        if (why.Failed() && why.portNumber == port)
            SetStatus(last + QStringLiteral(" (") + why.Reason() + QStringLiteral(")"));
    }
    return found;
}

std::optional<PortSetup::Found> PortSetup::AutoDetect()
{
    // An unset callback holds back no port.
    detector_.SetHeldBack(heldBackPorts ? heldBackPorts() : QList<int>());
    const DetectResult result = detector_.Run({});
    if (!result.found) {
        // A plain miss keeps the detector's last status text.
        if (result.cancelled)
            SetStatus(QStringLiteral("Search stopped"));
        return std::nullopt;
    }
    return Found{result.portNumber, result.baud};
}

QString PortSetup::Latency() const { return LatencyText(channel_.Port().Latency()); }

void PortSetup::Cancel() { detector_.Cancel(); }
bool PortSetup::Searching() const { return detector_.Running(); }

void PortSetup::Apply(int port, qint32 baud)
{
    // Example: Apply(0, 9600) keeps the port and sets only the baud rate.
    if (port >= 1)
        channel_.ComPort = port;
    if (baud > 0)
        channel_.Baudrate = baud;
    WriteEcuPortSettings(settings_, channel_);
    if (checkConnection)
        checkConnection();
    Resume();
}

void PortSetup::Dismiss() { Resume(); }

void PortSetup::Resume()
{
    open_ = false;
    if (resumeConnectionCheck)
        resumeConnectionCheck();
}

} // namespace corvane
