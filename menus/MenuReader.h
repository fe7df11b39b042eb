#pragma once
// Reading and writing the ECU's parameter menus, the full re-read with a new stamp, and the
// connection check that triggers it.
#include <QString>
#include <functional>

namespace corvane {

class CommandChannel;
class MenuTable;
class Modes;

// Progress of a full menu read, for the "Reading ECU Environment" window or a progress bar.
struct ReadProgress {
    std::function<void()> started;
    std::function<void(double percent)> advanced;
    std::function<void()> finished;
};

// "1,RMI," menu: sets the parameter count (field 3, or field 5 with the extended access code),
// limited to the table, then reads every parameter; afterParameter runs after each. A failed
// reply leaves the menu as it was and reads nothing. True when the menu info was read.
bool ReadMenuInfo(CommandChannel& channel, MenuTable& table, const Modes& modes, int menu,
                  const std::function<void()>& afterParameter = {});
// "1,RPL," menu, parameter and, for a choice parameter, "1,RPS," for items 0 to MAX.
bool ReadParameter(CommandChannel& channel, MenuTable& table, int menu, int parameter);
// "1,RPA," menu, parameter: the value only.
bool ReadParameterValue(CommandChannel& channel, MenuTable& table, int menu, int parameter);
// "1,WPA," menu, parameter, value in general number form with "." as separator. False, and
// nothing sent, when VAL is no number. The reply is not examined (the channel reports a range
// error itself); a caller that wants to can have it in `reply`.
bool WriteParameterValue(CommandChannel& channel, MenuTable& table, int menu, int parameter,
                         QString* reply = nullptr);
// The value text WriteParameterValue sends.
QString ParameterValueText(const MenuTable& table, int menu, int parameter, bool* ok = nullptr);

// Reads menus 0 to AnzMenus with progress in percent.
void ReadAllMenus(CommandChannel& channel, MenuTable& table, const Modes& modes, const ReadProgress& progress = {});

} // namespace corvane
