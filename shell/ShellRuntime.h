#pragma once
// Owns the objects the program shares for its whole run (settings, port map, ECU port, command
// channel, identity, menu table, modes, instrument ports, connection-check timer, take-over
// host, link status, test protocol, start-up sequence) and hands them out. main() creates one;
// tests create one over a temporary settings file.
#include <QObject>
#include <QTimer>
#include <memory>

namespace corvane {

struct AppContext;
struct InstrumentPorts;
class CommandChannel;
class EcuIdentity;
class LinkStatus;
class MenuTable;
class Modes;
class Notifier;
class PortMap;
class SerialPort;
class SettingsStore;
class StartupSequence;
class TestProtocol;
class WorkingWindowHost;

class ShellRuntime : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectionCheckMs = 2000;

    // Empty `settingsFile`: the user's own settings store.
    ShellRuntime(Notifier& notifier, const QString& settingsFile = QString(), QObject* parent = nullptr);
    ~ShellRuntime() override;

    AppContext& Context() { return *context_; }
    SettingsStore& Settings() { return *settings_; }
    PortMap& Ports() { return *portMap_; }
    SerialPort& EcuCOM() { return *port_; }
    CommandChannel& Channel() { return *channel_; }
    EcuIdentity& Identity() { return *identity_; }
    MenuTable& Menus() { return *menus_; }
    Modes& CurrentModes() { return *modes_; }
    InstrumentPorts& Instruments() { return *instruments_; }
    Notifier& Notify() { return notifier_; }
    QTimer& Timer1() { return timer1_; }
    WorkingWindowHost& Host() { return *host_; }
    LinkStatus& Status() { return *status_; }
    TestProtocol& Protocol() { return *protocol_; }
    StartupSequence& Startup() { return *startup_; }

private:
    Notifier& notifier_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<PortMap> portMap_;
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<CommandChannel> channel_;
    std::unique_ptr<EcuIdentity> identity_;
    std::unique_ptr<MenuTable> menus_;
    std::unique_ptr<Modes> modes_;
    std::unique_ptr<InstrumentPorts> instruments_;
    QTimer timer1_;
    std::unique_ptr<WorkingWindowHost> host_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<LinkStatus> status_;
    std::unique_ptr<TestProtocol> protocol_;
    std::unique_ptr<StartupSequence> startup_;
};

} // namespace corvane
