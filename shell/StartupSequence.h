#pragma once
// The main window's start-up and its connection check. Start-up restores the stored modes and
// ports (writing every key back, so they exist from the first run on), installs the shared name
// tables, loads the menu cache, checks the connection and, in multi-address mode, broadcasts
// "0,WSA,1"; then Timer1 repeats the connection check every 2 s.
//
// What the windows must do in between (show the address selector, show or hide the mode
// buttons, show the menu read progress) comes in as hooks, so the sequence runs without windows.
#include "menus/MenuReader.h"
#include "session/ConnectionCheck.h"

#include <QObject>
#include <QString>
#include <functional>

namespace corvane {

struct AppContext;
class LinkStatus;

// Choices for this run only (command line): a port number instead of the stored one, and a
// device for the ECU port.
struct StartupOptions {
    int comPort = 0; // 0: the stored port
    QString device;  // empty: the port map's device
};

class StartupSequence : public QObject {
    Q_OBJECT
public:
    using RunOptions = StartupOptions;

    // `context.host` must be set: its timer is Timer1.
    StartupSequence(AppContext& context, LinkStatus& status, QObject* parent = nullptr);

    std::function<void()> showAddressSelector;
    std::function<void(int masterMode)> applyModeVisibility;
    ReadProgress menuReadProgress;

    // Steps 2 to 9 of start-up, then Timer1 starts.
    void Run(const StartupOptions& options = StartupOptions());
    // One connection check; true when the ECU answered. A check asked for while one is running
    // does nothing.
    bool Check(EcuProbing probing = EcuProbing::Probe);
    bool Checking() const { return checking_; }

Q_SIGNALS:
    void CheckFinished(bool connected);

private:
    AppContext& context_;
    LinkStatus& status_;
    bool checking_ = false;
    RefusedMenuRead refusedMenus_;
};

} // namespace corvane
