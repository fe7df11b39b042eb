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

private:
    AppContext& context_;
};

} // namespace corvane
