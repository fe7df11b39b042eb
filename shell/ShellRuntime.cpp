/*
 * Builds the link status over the channel and port map from CoreObjects, then the start-up
 * sequence over the context and that status; the member order guarantees status_ exists before
 * startup_ takes it.
 */
#include "shell/ShellRuntime.h"

#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "session/AppContext.h"
#include "shell/LinkStatus.h"
#include "shell/StartupSequence.h"

namespace corvane {

ShellRuntime::ShellRuntime(Notifier& notifier, const QString& settingsFile, const Timings& timings, QObject* parent,
                           const PortFactory& makePort)
    : CoreObjects(notifier, settingsFile, timings, parent, makePort),
      status_(std::make_unique<LinkStatus>(Channel(), Ports())),
      startup_(std::make_unique<StartupSequence>(Context(), *status_))
{
}

ShellRuntime::~ShellRuntime() = default;

} // namespace corvane
