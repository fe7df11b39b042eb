/*
 * Maps program port numbers (1, 2, …) to system serial devices and describes those devices. Device
 * resolves a number in a fixed order. An in-memory override comes first. On Windows, the COMn name
 * is used directly. Elsewhere, a stored "Device<n>" key in "RS232" is used, then the n-th entry of
 * PlatformDevices. Info looks up adapter details for the resolved device, through an injectable
 * source or QSerialPortInfo. DescribeDevice joins them into one line.
 */
#include "link/PortMap.h"

#include "common/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

namespace corvane {

// The store may be null; Device then skips the stored keys.
PortMap::PortMap(SettingsStore* settings) : settings_(settings) {}

QStringList PortMap::PlatformDevices()
{
    QStringList adapters;
    QStringList onboard;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        const QString path = info.systemLocation();
        // USB adapters go before onboard ports, so port 1 is the first adapter when one is plugged
        // in.
        if (name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM")))
            adapters << path;
        else
            onboard << path;
    }
    // Shorter names sort first, so /dev/ttyUSB2 comes before /dev/ttyUSB10; equal lengths sort as
    // text.
    auto natural = [](const QString& a, const QString& b) {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    };
    std::sort(adapters.begin(), adapters.end(), natural);
    std::sort(onboard.begin(), onboard.end(), natural);
    return adapters + onboard;
}

QString PortMap::Device(int portNumber) const
{
    // An override wins even on Windows and over stored devices.
    if (overrides_.contains(portNumber))
        return overrides_.value(portNumber);
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    if (settings_) {
        const QString stored = settings_->ReadText(QStringLiteral("RS232"),
                                                   QStringLiteral("Device%1").arg(portNumber), QString());
        // A stored value of only spaces counts as unset.
        if (!stored.trimmed().isEmpty())
            return stored.trimmed();
    }
    const QStringList devices = PlatformDevices();
    // Port n is the n-th device: with [/dev/ttyUSB0, /dev/ttyS0], port 2 is /dev/ttyS0; 0 or
    // beyond the list gives an empty name.
    if (portNumber >= 1 && portNumber <= devices.size())
        return devices.at(portNumber - 1);
    return QString();
#endif
}

PortDeviceInfo PortMap::PlatformInfo(const QString& device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        const QString location = port.systemLocation();
        // Matches the device as given or the path it resolves to, so a symlink to a port finds
        // that port's details.
        if (location != device && (canonical.isEmpty() || location != canonical))
            continue;
        PortDeviceInfo info;
        info.description = port.description().trimmed();
        info.manufacturer = port.manufacturer().trimmed();
        info.serialNumber = port.serialNumber().trimmed();
        info.hasIds = port.hasVendorIdentifier() && port.hasProductIdentifier();
        info.vendorId = port.vendorIdentifier();
        info.productId = port.productIdentifier();
        return info;
    }
    // An unlisted device gives empty details with hasIds false.
    return {};
}

PortDeviceInfo PortMap::Info(int portNumber) const
{
    const QString device = Device(portNumber);
    if (device.isEmpty())
        return {};
    // infoSource_, when set, replaces the system lookup.
    return infoSource_ ? infoSource_(device) : PlatformInfo(device);
}

QString DescribeDevice(const QString& device, const PortDeviceInfo& info)
{
    QStringList parts{device};
    if (!info.description.isEmpty())
        parts << info.description;
    // Drivers often give the maker as the description too ("FTDI" twice says nothing more).
    if (!info.manufacturer.isEmpty() && info.manufacturer != info.description)
        parts << info.manufacturer;
    if (!info.serialNumber.isEmpty())
        parts << QStringLiteral("S/N ") + info.serialNumber;
    // IDs print as four lower-case hex digits each: vendor 0x1a2b, product 0x5 gives "USB
    // 1a2b:0005".
    if (info.hasIds)
        parts << QStringLiteral("USB %1:%2")
                     .arg(info.vendorId, 4, 16, QLatin1Char('0'))
                     .arg(info.productId, 4, 16, QLatin1Char('0'));
    // The device path always comes first, then each part present, separated by a middle dot.
    return parts.join(QStringLiteral(" \u00b7 "));
}

// Overrides live only in this object and are never written to the settings store.
void PortMap::SetOverride(int portNumber, const QString& device) { overrides_.insert(portNumber, device); }
void PortMap::ClearOverride(int portNumber) { overrides_.remove(portNumber); }
bool PortMap::HasOverride(int portNumber) const { return overrides_.contains(portNumber); }

} // namespace corvane
