#pragma once
// Port numbers 1..10 (shown as COM1..COM10) to devices. On Windows port n is COMn. Elsewhere a
// device stored per port (section "RS232", key "Device" + n) wins; else the n-th device of the
// platform's list, USB and ACM adapters first, on-board ttyS ports after them. A run can
// override one port (command line --port).
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

class SettingsStore;

// What the system knows of a serial device: USB adapters name themselves, on-board ports and
// pseudo-terminals mostly say nothing.
struct PortDeviceInfo {
    QString description;  // "FT232R USB UART"
    QString manufacturer; // "FTDI"
    QString serialNumber;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool hasIds = false;
};

// The device with what is known of it: "/dev/ttyUSB0 · FT232R USB UART · FTDI · S/N A50285BI ·
// USB 0403:6001"; the path alone when nothing is known.
QString DescribeDevice(const QString& device, const PortDeviceInfo& info);

class PortMap {
public:
    explicit PortMap(SettingsStore* settings = nullptr);

    QString Device(int portNumber) const;
    void SetOverride(int portNumber, const QString& device);
    void ClearOverride(int portNumber);
    bool HasOverride(int portNumber) const;

    // The platform's serial devices in port order (may be fewer than 10).
    static QStringList PlatformDevices();

    // What the system knows of the device behind a port number (nothing without a device).
    PortDeviceInfo Info(int portNumber) const;
    // Replaces where Info looks (default: the platform's list of serial ports).
    void SetInfoSource(std::function<PortDeviceInfo(const QString& device)> source) { infoSource_ = std::move(source); }
    static PortDeviceInfo PlatformInfo(const QString& device);

private:
    SettingsStore* settings_;
    QMap<int, QString> overrides_;
    std::function<PortDeviceInfo(const QString& device)> infoSource_;
};

} // namespace corvane
