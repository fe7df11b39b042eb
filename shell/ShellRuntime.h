#pragma once
// The windowed program's run: the shared objects (CoreObjects) plus what only the main window
// needs, the link status texts and the start-up sequence with its connection check. main()
// creates one; tests create one over a temporary settings file.
#include "session/CoreObjects.h"

namespace corvane {

class LinkStatus;
class StartupSequence;

class ShellRuntime : public CoreObjects {
    Q_OBJECT
public:
    // Empty `settingsFile`: the user's own settings store.
    ShellRuntime(Notifier& notifier, const QString& settingsFile = QString(), const Timings& timings = Timings(),
                 QObject* parent = nullptr, const PortFactory& makePort = PortFactory());
    ~ShellRuntime() override;

    LinkStatus& Status() { return *status_; }
    StartupSequence& Startup() { return *startup_; }

private:
    std::unique_ptr<LinkStatus> status_;
    std::unique_ptr<StartupSequence> startup_;
};

} // namespace corvane
