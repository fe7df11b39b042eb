#pragma once
// Owns the objects the program shares for its whole run (settings, port map, ECU port, command
// channel, connection-check timer, take-over host, link status, test protocol) and hands them to
// the windows. main() creates one; tests create one over a temporary settings file.
#include <QObject>
#include <QTimer>
#include <memory>

namespace corvane {

class CommandChannel;
class LinkStatus;
class Notifier;
class PortMap;
class SerialPort;
class SettingsStore;
class TestProtocol;
class WorkingWindowHost;

class ShellRuntime : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectionCheckMs = 2000;

    // Empty `settingsFile`: the user's own settings store.
    ShellRuntime(Notifier& notifier, const QString& settingsFile = QString(), QObject* parent = nullptr);
    ~ShellRuntime() override;

    SettingsStore& Settings() { return *settings_; }
    PortMap& Ports() { return *portMap_; }
    SerialPort& EcuCOM() { return *port_; }
    CommandChannel& Channel() { return *channel_; }
    Notifier& Notify() { return notifier_; }
    QTimer& Timer1() { return timer1_; }
    WorkingWindowHost& Host() { return *host_; }
    LinkStatus& Status() { return *status_; }
    TestProtocol& Protocol() { return *protocol_; }

private:
    Notifier& notifier_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<PortMap> portMap_;
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<CommandChannel> channel_;
    QTimer timer1_;
    std::unique_ptr<WorkingWindowHost> host_;
    std::unique_ptr<LinkStatus> status_;
    std::unique_ptr<TestProtocol> protocol_;
};

} // namespace corvane
