/*
 * Backs the port setup window over the shared AppContext. Open stops the connection check; the
 * window then asks which scanned ports can be opened, probes one setting or runs the detector's
 * search. Apply stores the chosen port and baud rate, runs one start-up check and restarts the
 * connection check, while Dismiss only restarts it. Detector texts and probe texts both pass
 * through SetStatus, so Status() holds the latest of either.
 */
#include "shell/PortSetup.h"

#include "common/AppSettings.h"
#include "link/CommandChannel.h"
#include "shell/AppContext.h"
#include "shell/StartupSequence.h"
#include "shell/WorkingWindowHost.h"

namespace corvane {

PortSetup::PortSetup(AppContext& context, StartupSequence& startup, QObject* parent)
    : QObject(parent), context_(context), startup_(startup), detector_(context.channel, context.notifier)
{
    connect(&detector_, &AutoDetector::StatusChanged, this, &PortSetup::SetStatus);
}

void PortSetup::SetProbe(AutoDetector::ProbeFunction probe) { detector_.SetProbe(std::move(probe)); }

void PortSetup::SetStatus(const QString& text)
{
    status_ = text;
    Q_EMIT StatusChanged(text);
}

void PortSetup::Open()
{
    if (context_.host)
        context_.host->StopConnectionCheck();
}

int PortSetup::CurrentPort() const { return context_.channel.ComPort; }
qint32 PortSetup::CurrentBaud() const { return context_.channel.Baudrate; }

QList<int> PortSetup::UnavailablePorts()
{
    const auto available = ScanPortAvailability(context_.channel);
    QList<int> missing;
    // The availability result is indexed by port number from 1 to kScannedPorts, not from 0.
    for (int port = 1; port <= kScannedPorts; ++port) {
        if (!available[port])
            missing << port;
    }
    return missing;
}

bool PortSetup::TestComAtSettings(int port, qint32 baud)
{
    return corvane::TestComAtSettings(context_.channel, context_.notifier, port, baud,
                                      [this](const QString& text) { SetStatus(text); });
}

std::optional<PortSetup::Found> PortSetup::AutoDetect()
{
    const DetectResult result = detector_.Run({});
    // A cancelled search sets its own status text; a search that simply found nothing leaves the
    // detector's last text in place.
    if (!result.found) {
        if (result.cancelled)
            SetStatus(QStringLiteral("Search stopped"));
        return std::nullopt;
    }
    return Found{result.portNumber, result.baud};
}

void PortSetup::Cancel() { detector_.Cancel(); }
bool PortSetup::Searching() const { return detector_.Running(); }

void PortSetup::Apply(int port, qint32 baud)
{
    CommandChannel& channel = context_.channel;
    // A port below 1 or a baud rate of 0 or less keeps the channel's current value, so either one
    // can be applied alone.
    if (port >= 1)
        channel.ComPort = port;
    if (baud > 0)
        channel.Baudrate = baud;
    // Written before the check, so the choice is stored even when the ECU does not answer.
    WriteEcuPortSettings(context_.settings, channel);
    startup_.Check();
    Resume();
}

void PortSetup::Dismiss() { Resume(); }

void PortSetup::Resume()
{
    // A working window that has taken over the line keeps the check stopped.
    if (context_.host && !context_.host->IsTakenOver())
        context_.host->StartConnectionCheck();
}

} // namespace corvane
