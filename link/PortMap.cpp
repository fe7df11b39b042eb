#include "link/PortMap.h"

#include "common/SettingsStore.h"

#include <QDir>
#include <QSerialPortInfo>
#include <algorithm>

namespace corvane {

PortMap::PortMap(SettingsStore* settings) : settings_(settings) {}

QStringList PortMap::PlatformDevices()
{
    QStringList adapters;
    QStringList onboard;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        const QString path = info.systemLocation();
        if (name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM")))
            adapters << path;
        else
            onboard << path;
    }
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
    if (overrides_.contains(portNumber))
        return overrides_.value(portNumber);
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    if (settings_) {
        const QString stored = settings_->ReadText(QStringLiteral("RS232"),
                                                   QStringLiteral("Device%1").arg(portNumber), QString());
        if (!stored.trimmed().isEmpty())
            return stored.trimmed();
    }
    const QStringList devices = PlatformDevices();
    if (portNumber >= 1 && portNumber <= devices.size())
        return devices.at(portNumber - 1);
    return QString();
#endif
}

void PortMap::SetOverride(int portNumber, const QString& device) { overrides_.insert(portNumber, device); }
void PortMap::ClearOverride(int portNumber) { overrides_.remove(portNumber); }
bool PortMap::HasOverride(int portNumber) const { return overrides_.contains(portNumber); }

} // namespace corvane
