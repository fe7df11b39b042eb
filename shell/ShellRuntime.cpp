#include "shell/ShellRuntime.h"

#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "shell/LinkStatus.h"
#include "shell/TestProtocol.h"
#include "shell/WorkingWindowHost.h"

namespace corvane {

ShellRuntime::ShellRuntime(Notifier& notifier, const QString& settingsFile, QObject* parent)
    : QObject(parent),
      notifier_(notifier),
      settings_(std::make_unique<SettingsStore>(settingsFile)),
      portMap_(std::make_unique<PortMap>(settings_.get())),
      port_(std::make_unique<QtSerialPort>(*portMap_)),
      channel_(std::make_unique<CommandChannel>(*port_, notifier_))
{
    port_->setObjectName(QStringLiteral("EcuCOM"));
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(kConnectionCheckMs);
    host_ = std::make_unique<WorkingWindowHost>(timer1_);
    status_ = std::make_unique<LinkStatus>(*channel_, *portMap_);
    protocol_ = std::make_unique<TestProtocol>();
}

ShellRuntime::~ShellRuntime()
{
    timer1_.stop();
    channel_->ClosePort();
}

} // namespace corvane
