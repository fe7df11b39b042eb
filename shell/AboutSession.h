#pragma once
// What the About window does with the ECU and the modes: on opening it stops the connection
// check (which stays stopped until another window restarts it) and reads the ECU's identity; OK
// applies the code word and the access number, runs the full menu read for the two numbers
// that ask for it, shows the mode messages, and stores the modes; closing sets the protocol
// display.
#include "common/Modes.h"
#include "menus/MenuReader.h"

#include <QString>
#include <functional>

namespace corvane {

struct AppContext;

class AboutSession {
public:
    explicit AboutSession(AppContext& context);

    // Window effects of OK, applied by the window layer.
    std::function<void()> showAddressSelector;
    std::function<void()> closeAddressSelector;
    std::function<void(int masterMode)> applyModeVisibility;
    ReadProgress menuReadProgress;

    // Opening: returns the serial number for "SN:".
    QString Open();
    // The OK button (the window closes afterwards).
    ModeCodeResult Ok(const QString& codeText, const QString& numberText);
    // Any way of closing.
    void Close(bool showCom);

    // "&Systeminfo...": starts the platform's system information viewer, or says it is missing.
    bool StartSystemInfo();
    // Command1: starts the flashing tool from the program's folder, or says why it did not.
    bool StartFlashTool(const QString& folder = QString());

private:
    AppContext& context_;
};

} // namespace corvane
