#pragma once
// Port numbers 1..10 (shown as COM1..COM10) to devices. On Windows port n is COMn. Elsewhere a
// device stored per port (section "RS232", key "Device" + n) wins; else the n-th device of the
// platform's list, USB and ACM adapters first, on-board ttyS ports after them. A run can
// override one port (command line --port).
#include <QMap>
#include <QString>
#include <QStringList>

namespace corvane {

class SettingsStore;

class PortMap {
public:
    explicit PortMap(SettingsStore* settings = nullptr);

    QString Device(int portNumber) const;
    void SetOverride(int portNumber, const QString& device);
    void ClearOverride(int portNumber);
    bool HasOverride(int portNumber) const;

    // The platform's serial devices in port order (may be fewer than 10).
    static QStringList PlatformDevices();

private:
    SettingsStore* settings_;
    QMap<int, QString> overrides_;
};

} // namespace corvane
