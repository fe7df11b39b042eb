/*
 * Lists the USB serial devices under a device root, each with the by-id link that points at it,
 * and polls that list on a timer. Start takes the current list as the baseline, so devices already
 * present never raise Appeared. Each later tick that finds any difference emits Changed once, then
 * Appeared for every device whose path the previous list lacked.
 */
#include "link/DeviceWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace corvane {

QList<SerialDevice> PlatformSerialDevices(const QString& ttyRoot, const QString& byIdDir)
{
    QHash<QString, QString> byId; // device -> its by-id link
    const QFileInfoList links = QDir(byIdDir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString target = link.symLinkTarget();
        // Links are read in name order, so when several by-id links point at one device, the first
        // name wins.
        if (!target.isEmpty() && !byId.contains(target))
            byId.insert(target, link.absoluteFilePath());
    }
    QList<SerialDevice> devices;
    const QStringList names = QDir(ttyRoot).entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                                      QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = QStringLiteral("/dev/") + name;
        devices.append({path, byId.value(path)});
    }
    // Shorter paths come first, then text order: /dev/ttyUSB2 sorts before /dev/ttyUSB10, which
    // plain text order would reverse.
    std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
        return a.path.size() != b.path.size() ? a.path.size() < b.path.size() : a.path < b.path;
    });
    return devices;
}

DeviceWatch::DeviceWatch(DeviceLister lister, int intervalMs, QObject* parent)
    : QObject(parent), lister_(std::move(lister))
{
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &DeviceWatch::Look);
}

void DeviceWatch::Start()
{
    // A second Start keeps the running baseline rather than hiding changes made since the first.
    if (timer_.isActive())
        return;
    devices_ = lister_();
    timer_.start();
}

void DeviceWatch::Stop() { timer_.stop(); }

void DeviceWatch::Look()
{
    const QList<SerialDevice> now = lister_();
    if (now == devices_)
        return;
    const QList<SerialDevice> before = devices_;
    devices_ = now;
    Q_EMIT Changed();
    for (const SerialDevice& device : now) {
        // By its device: a by-id link that udev adds a moment later makes no new device.
        const bool known = std::any_of(before.cbegin(), before.cend(),
                                       [&](const SerialDevice& old) { return old.path == device.path; });
        if (!known)
            Q_EMIT Appeared(device);
    }
}

} // namespace corvane
