#pragma once
// Builds and owns the objects the program shares for its whole run: settings, port map, ECU
// port, command channel, identity, menu table, modes, instrument ports, the test protocol, the
// connection-check timer and the take-over host, and the AppContext that hands them out. The
// windowed program and corvane-cli both start from one of these; tests build one over a
// temporary settings file.
#include "common/Timings.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace corvane {

struct AppContext;
struct InstrumentPorts;
class CommandChannel;
class EcuIdentity;
class LeaveQueue;
struct PcControlMemory;
class MenuTable;
class Modes;
class Notifier;
class PortMap;
class SerialPort;
class SettingsStore;
class TestProtocol;
class WorkingWindowHost;

class CoreObjects : public QObject {
    Q_OBJECT
public:
    // Makes the ECU port over the port map (default: the real serial port).
    using PortFactory = std::function<std::unique_ptr<SerialPort>(const PortMap& map)>;

    // Empty `settingsFile`: the user's own settings store.
    CoreObjects(Notifier& notifier, const QString& settingsFile = QString(), const Timings& timings = Timings(),
                QObject* parent = nullptr, const PortFactory& makePort = PortFactory());
    ~CoreObjects() override;

    // Reads the stored link, mode and port settings into the objects and writes the keys back
    // (start-up does this as its first step; the CLI before it talks to the ECU).
    void LoadSettings();
    // The program's last step after its windows have gone: the lines they left behind go out
    // (the live window's end of PC control among them), then the ECU port is closed and its
    // lock released.
    void Shutdown();

    AppContext& Context() { return *context_; }
    const Timings& Timing() const { return timings_; }
    SettingsStore& Settings() { return *settings_; }
    PortMap& Ports() { return *portMap_; }
    SerialPort& EcuCOM() { return *port_; }
    // Another port object of the ECU port's kind over the same port map (the search's probes
    // and the device watch use their own).
    std::unique_ptr<SerialPort> NewPort() const;
    CommandChannel& Channel() { return *channel_; }
    EcuIdentity& Identity() { return *identity_; }
    MenuTable& Menus() { return *menus_; }
    Modes& CurrentModes() { return *modes_; }
    InstrumentPorts& Instruments() { return *instruments_; }
    Notifier& Notify() { return notifier_; }
    QTimer& Timer1() { return timer1_; }
    WorkingWindowHost& Host() { return *host_; }
    TestProtocol& Protocol() { return *protocol_; }
    LeaveQueue& Leave() { return *leave_; }
    PcControlMemory& PcControl() { return *pcControl_; }

private:
    Timings timings_;
    Notifier& notifier_;
    PortFactory makePort_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<PortMap> portMap_;
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<CommandChannel> channel_;
    std::unique_ptr<EcuIdentity> identity_;
    std::unique_ptr<MenuTable> menus_;
    std::unique_ptr<Modes> modes_;
    std::unique_ptr<InstrumentPorts> instruments_;
    std::unique_ptr<TestProtocol> protocol_;
    QTimer timer1_;
    std::unique_ptr<WorkingWindowHost> host_;
    std::unique_ptr<LeaveQueue> leave_;
    std::unique_ptr<PcControlMemory> pcControl_;
    std::unique_ptr<AppContext> context_;
};

} // namespace corvane
