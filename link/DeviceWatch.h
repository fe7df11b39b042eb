#pragma once
// Watching for serial adapters being plugged in: the list of USB and ACM serial devices is
// looked at a few times a second, and each device that was not there before is announced.
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace corvane {

struct SerialDevice {
    QString path; // "/dev/ttyUSB0"
    QString byId; // "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", or empty
    bool operator==(const SerialDevice& other) const { return path == other.path && byId == other.byId; }
    // The path that names this adapter whatever else is plugged in: the by-id one where there is one.
    QString StablePath() const { return byId.isEmpty() ? path : byId; }
};

using DeviceLister = std::function<QList<SerialDevice>()>;

// The USB and ACM serial devices the system has now, in name order, each with its by-id link.
QList<SerialDevice> PlatformSerialDevices(const QString& ttyRoot = QStringLiteral("/sys/class/tty"),
                                          const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));

class DeviceWatch : public QObject {
    Q_OBJECT
public:
    DeviceWatch(DeviceLister lister, int intervalMs, QObject* parent = nullptr);

    // The first look takes the devices there are as known; only later ones are announced.
    void Start();
    void Stop();
    bool Running() const { return timer_.isActive(); }
    const QList<SerialDevice>& Devices() const { return devices_; }
    // Looks now (the timer does this every interval).
    void Look();

Q_SIGNALS:
    void Appeared(const corvane::SerialDevice& device);
    // A device came or went.
    void Changed();

private:
    DeviceLister lister_;
    QTimer timer_;
    QList<SerialDevice> devices_;
};

} // namespace corvane
