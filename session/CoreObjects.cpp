/*
 * Constructs the shared objects in member order. That order matters: the port map takes the
 * settings store, the port is made over the port map, and the channel runs over the port. The
 * constructor then wires the timer, host and leave queue, and fills AppContext with references
 * plus its four optional pointers. The destructor and Shutdown both stop the connection-check
 * timer before they close the port.
 */
#include "session/CoreObjects.h"

#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/LinkSettings.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "link/SerialPort.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/LeaveQueue.h"
#include "session/PulseControl.h"
#include "session/TestProtocol.h"
#include "session/WorkingWindowHost.h"

namespace corvane {

CoreObjects::CoreObjects(Notifier& notifier, const QString& settingsFile, const Timings& timings, QObject* parent,
                         const PortFactory& makePort)
    : QObject(parent),
      timings_(timings),
      notifier_(notifier),
      makePort_(makePort),
      settings_(std::make_unique<SettingsStore>(settingsFile)),
      portMap_(std::make_unique<PortMap>(settings_.get())),
      port_(NewPort()),
      channel_(std::make_unique<CommandChannel>(*port_, notifier_, timings_)),
      identity_(std::make_unique<EcuIdentity>()),
      menus_(std::make_unique<MenuTable>()),
      modes_(std::make_unique<Modes>()),
      instruments_(std::make_unique<InstrumentPorts>()),
      protocol_(std::make_unique<TestProtocol>())
{
    port_->setObjectName(QStringLiteral("EcuCOM"));
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(timings_.connectionCheckMs);
    // The host gets the connection-check timer and is then given the channel and the leave queue
    // its leave lines go through.
    host_ = std::make_unique<WorkingWindowHost>(timer1_);
    leave_ = std::make_unique<LeaveQueue>(*channel_);
    host_->SetLeaveLine(*channel_, *leave_);
    pcControl_ = std::make_unique<PcControlMemory>();
    context_ = std::make_unique<AppContext>(
        AppContext{*settings_, notifier_, *portMap_, *channel_, *identity_, *menus_, *modes_});
    context_->instrumentPorts = instruments_.get();
    context_->host = host_.get();
    context_->leaveQueue = leave_.get();
    context_->pcControl = pcControl_.get();
}

CoreObjects::~CoreObjects()
{
    timer1_.stop();
    channel_->ClosePort();
}

std::unique_ptr<SerialPort> CoreObjects::NewPort() const
{
    // An empty factory falls back to the real QtSerialPort; a factory lets callers supply another
    // port kind.
    if (makePort_)
        return makePort_(*portMap_);
    return std::make_unique<QtSerialPort>(*portMap_);
}

void CoreObjects::LoadSettings()
{
    LoadModeSettings(*settings_, *channel_, *modes_);
    LoadPortSettings(*settings_, *channel_, *instruments_);
}

void CoreObjects::Shutdown()
{
    timer1_.stop();
    // Exchanges are allowed first, so Flush sees no stop to restore and the line stays open; the
    // port is closed only after the pending lines have been sent.
    channel_->AllowExchanges();
    leave_->Flush();
    port_->Close();
}

} // namespace corvane
