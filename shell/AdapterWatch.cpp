/*
 * Probes each newly appeared serial device for the ECU on a PortProber with a port of its own,
 * while the channel's exchange is held so that nothing else uses the line. OnAppeared picks a port
 * number, closes the ECU port, builds the baud list and may point the port map at the new device
 * for the probe. OnProbed stores the port, the baud rate and the device path once a baud answers.
 * EndProbe puts back or clears the temporary override and ends the exchange; it runs both after a
 * find and when the prober finishes without one. A new device is ignored while a probe is in
 * flight.
 */
#include "shell/AdapterWatch.h"

#include "common/AppSettings.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuProbe.h"
#include "link/LinkSettings.h"
#include "link/PortMap.h"
#include "link/SerialPort.h"
#include "session/AppContext.h"

#include <QFileInfo>

namespace corvane {

namespace {

// Resolving links lets a by-id link and its target compare equal; a missing file gives an empty
// canonical path, so the path is then used as given.
QString Canonical(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

AdapterWatch::AdapterWatch(AppContext& context, PortFactory makePort, DeviceLister lister, QObject* parent)
    : QObject(parent),
      context_(context),
      makePort_(std::move(makePort)),
      watch_(std::move(lister), context.channel.Timing().deviceWatchMs)
{
    connect(&watch_, &DeviceWatch::Appeared, this, &AdapterWatch::OnAppeared);
}

// Ending the probe here puts the port map back and ends the exchange, which would otherwise stay
// begun.
AdapterWatch::~AdapterWatch() { AbortProbe(); }

int AdapterWatch::PortNumberOf(const QString& device) const
{
    const QString wanted = Canonical(device);
    // First pass: a number already mapped to this same device keeps that number.
    for (int port = 1; port <= kPortCount; ++port) {
        const QString mapped = context_.portMap.Device(port);
        if (!mapped.isEmpty() && Canonical(mapped) == wanted)
            return port;
    }
    // Not among the numbers (they all name other devices): the first number without a device.
    for (int port = 1; port <= kPortCount; ++port) {
        const QString mapped = context_.portMap.Device(port);
        // Second pass: a number with no mapping, or whose mapped device file is gone. When every
        // number names another existing device the result is 0 and OnAppeared skips the device.
        if (mapped.isEmpty() || !QFileInfo::exists(mapped))
            return port;
    }
    return 0;
}

void AdapterWatch::OnAppeared(const SerialDevice& device)
{
    // An unset mayProbe means no probing at all.
    if (prober_ || !mayProbe || !mayProbe())
        return;
    CommandChannel& channel = context_.channel;
    const int port = PortNumberOf(device.path);
    if (port == 0)
        return;
    if (context_.instrumentPorts && HeldBackPorts(context_.modes, *context_.instrumentPorts).contains(port))
        return; // an instrument's port in test mode: not the ECU's
    // When the line is busy the device is left alone.
    if (!channel.BeginExchange(QStringLiteral("probe of a new adapter")))
        return;
    // The probes use a port of their own; the ECU port may stand for the same device.
    channel.ClosePort();
    device_ = device;
    // The current speed is tried first, then each table entry from index 1 that differs from it;
    // with a current 19200 and entries 9600, 19200 and 38400 from index 1 on, the order is 19200,
    // 9600, 38400.
    bauds_ = {channel.Baudrate};
    for (int index = 1; index < int(kBaudTable.size()); ++index)
        if (kBaudTable[index] != channel.Baudrate)
            bauds_.append(kBaudTable[index]);
    // A number that stands for no device yet is given this one for the probe.
    overridden_ = Canonical(context_.portMap.Device(port)) != Canonical(device.path);
    // Only an explicit override is remembered, so an empty value here means the port had none.
    previousOverride_ = context_.portMap.HasOverride(port) ? context_.portMap.Device(port) : QString();
    if (overridden_)
        context_.portMap.SetOverride(port, device.path);
    prober_ = std::make_unique<PortProber>(makePort_(), port, bauds_, channel.Timing());
    // The index names the entry of bauds_ that was tried.
    connect(prober_.get(), &PortProber::ProbeEnded, this, [this](int, int index, bool found) { OnProbed(index, found); });
    // After a find, OnProbed has already ended the probe and disconnected, so this ends it only
    // when no baud answered.
    connect(prober_.get(), &PortProber::Finished, this, [this] {
        if (prober_ && prober_->FoundIndex() < 0)
            EndProbe();
    });
    prober_->Start();
}

void AdapterWatch::OnProbed(int index, bool found)
{
    if (!found)
        return;
    // The port is read before EndProbe releases the prober.
    const int port = prober_->PortNumber();
    const qint32 baud = bauds_.at(index);
    // The stored device stands for the port from now on.
    previousOverride_.clear();
    EndProbe();
    // The by-id link may have come a moment after the device.
    SerialDevice device = device_;
    for (const SerialDevice& now : watch_.Devices())
        if (now.path == device.path && !now.byId.isEmpty())
            device.byId = now.byId;
    CommandChannel& channel = context_.channel;
    channel.ComPort = port;
    channel.Baudrate = baud;
    context_.settings.WriteText(QStringLiteral("RS232"), QStringLiteral("Device%1").arg(port), device.StablePath());
    WriteEcuPortSettings(context_.settings, channel);
    if (checkConnection)
        checkConnection();
    Q_EMIT Found(QStringLiteral("ECU found on the new adapter %1 (COM%2) at %3 baud")
                     .arg(device.StablePath())
                     .arg(port)
                     .arg(baud));
}

void AdapterWatch::EndProbe()
{
    if (!prober_)
        return;
    const int port = prober_->PortNumber();
    // Disconnecting first keeps any signal that Abort emits from reaching this object's handlers.
    prober_->disconnect(this);
    prober_->Abort();
    // EndProbe can run from inside the prober's own signal handlers, so the prober is deleted
    // later rather than at once.
    prober_.release()->deleteLater();
    if (overridden_ && previousOverride_.isEmpty())
        context_.portMap.ClearOverride(port);
    else if (overridden_)
        context_.portMap.SetOverride(port, previousOverride_);
    overridden_ = false;
    previousOverride_.clear();
    // Pairs with the BeginExchange in OnAppeared.
    context_.channel.EndExchange();
}

void AdapterWatch::AbortProbe() { EndProbe(); }

} // namespace corvane
