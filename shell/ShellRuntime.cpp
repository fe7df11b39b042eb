#include "shell/ShellRuntime.h"

#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuTable.h"
#include "shell/AppContext.h"
#include "shell/LinkStatus.h"
#include "shell/StartupSequence.h"
#include "shell/TestProtocol.h"
#include "shell/WorkingWindowHost.h"

namespace corvane {

ShellRuntime::ShellRuntime(Notifier& notifier, const QString& settingsFile, QObject* parent)
    : QObject(parent),
      notifier_(notifier),
      settings_(std::make_unique<SettingsStore>(settingsFile)),
      portMap_(std::make_unique<PortMap>(settings_.get())),
      port_(std::make_unique<QtSerialPort>(*portMap_)),
      channel_(std::make_unique<CommandChannel>(*port_, notifier_)),
      identity_(std::make_unique<EcuIdentity>()),
      menus_(std::make_unique<MenuTable>()),
      modes_(std::make_unique<Modes>()),
      instruments_(std::make_unique<InstrumentPorts>())
{
    port_->setObjectName(QStringLiteral("EcuCOM"));
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(kConnectionCheckMs);
    host_ = std::make_unique<WorkingWindowHost>(timer1_);
    context_ = std::make_unique<AppContext>(
        AppContext{*settings_, notifier_, *portMap_, *channel_, *identity_, *menus_, *modes_});
    context_->instrumentPorts = instruments_.get();
    context_->host = host_.get();
    status_ = std::make_unique<LinkStatus>(*channel_, *portMap_);
    protocol_ = std::make_unique<TestProtocol>();
    startup_ = std::make_unique<StartupSequence>(*context_, *status_);
}

ShellRuntime::~ShellRuntime()
{
    timer1_.stop();
    channel_->ClosePort();
}

} // namespace corvane
