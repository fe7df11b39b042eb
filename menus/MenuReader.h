#pragma once
// Reading and writing the ECU's parameter menus, the full re-read with a new stamp, and the
// connection check that triggers it.
#include "link/Reply.h"

#include <QString>
#include <functional>
#include <optional>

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
// "1,RPA," menu, parameter: the value only, taken into the table when the reply is good. The
// reply (ComFailed with nothing sent for a parameter outside the table).
Reply ReadParameterValue(CommandChannel& channel, MenuTable& table, int menu, int parameter);
// "1,WPA," menu, parameter, value in general number form with "." as separator; the reply, or
// nothing when nothing was sent (a parameter outside the table, a value that is no finite
// number). The table takes the value only when the ECU answered OK. A range error is reported
// by the channel itself.
std::optional<Reply> WriteParameterValue(CommandChannel& channel, MenuTable& table, int menu, int parameter,
                                         double value);
// The value text WriteParameterValue sends.
QString ParameterValueText(double value);

// Reads menus 0 to AnzMenus with progress in percent.
void ReadAllMenus(CommandChannel& channel, MenuTable& table, const Modes& modes, const ReadProgress& progress = {});

} // namespace corvane
