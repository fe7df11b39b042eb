#pragma once
// A plugged-in adapter is noticed: while no ECU is connected and nothing else uses the line,
// every serial device that appears is probed at the stored baud rate, then at the others (a
// port of an instrument in test mode is left alone). When the ECU answers, its port is stored
// by the adapter's stable path (its /dev/serial/by-id link where there is one, key "RS232",
// "Device" + n) with the baud rate, so that the next adapter plugged in does not move the ECU to
// another port number, and the connection check connects.
#include "link/DeviceWatch.h"
#include "link/PortSearch.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace corvane {

struct AppContext;

class AdapterWatch : public QObject {
    Q_OBJECT
public:
    AdapterWatch(AppContext& context, PortFactory makePort, DeviceLister lister, QObject* parent = nullptr);
    ~AdapterWatch() override;

    // Whether a new device may be probed now (no ECU connected, no working window, no port
    // setup); asked when a device appears. Default: never.
    std::function<bool()> mayProbe;
    // The ECU was found and stored: connect (the connection check; the ECU has just answered on
    // the channel's port and speed, so it need not be probed again).
    std::function<void()> checkConnection;

    DeviceWatch& Watch() { return watch_; }
    void Start() { watch_.Start(); }
    // Ends a probe in flight at once and gives the line back (a window takes it over).
    void AbortProbe();
    bool Probing() const { return prober_ != nullptr; }

Q_SIGNALS:
    // "ECU found on the new adapter /dev/serial/by-id/... (COM1) at 19200 baud"
    void Found(const QString& text);

private:
    void OnAppeared(const SerialDevice& device);
    int PortNumberOf(const QString& device) const;
    void OnProbed(int index, bool found);
    void EndProbe();

    AppContext& context_;
    PortFactory makePort_;
    DeviceWatch watch_;
    std::unique_ptr<PortProber> prober_;
    SerialDevice device_;
    QList<qint32> bauds_;
    bool overridden_ = false;
    QString previousOverride_; // the port's override before the probe, put back when nothing answered
};

} // namespace corvane
