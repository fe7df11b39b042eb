/*
 * Fills and updates the shared MenuTable by sending requests through the command channel.
 * ReadAllMenus walks menus 0 to the table's last menu; ReadMenuInfo fetches a menu's parameter
 * count and then each parameter's description through ReadParameter, which also fetches a choice
 * parameter's item names. ReadParameterValue and WriteParameterValue touch only the value fields,
 * and the table changes only when a reply is good. Each request is text built from a command, the
 * menu index and the parameter index.
 */
#include "menus/MenuReader.h"

#include "common/Modes.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "menus/MenuCache.h"
#include "menus/MenuTable.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane {

namespace {

// The two indices joined by a comma, the form every request below puts after its command.
QString Indices(int menu, int parameter) { return NumText(menu) + QLatin1Char(',') + NumText(parameter); }

} // namespace

bool ReadMenuInfo(CommandChannel& channel, MenuTable& table, const Modes& modes, int menu,
                  const std::function<void()>& afterParameter)
{
    // Checked before anything is sent, so table[menu] further down never reaches at() with an
    // index out of range.
    if (!MenuTable::ValidMenu(menu))
        return false;
    const Reply reply = channel.SendCommand(QStringLiteral("1,RMI,") + NumText(menu));
    if (!reply.Good())
        return false;
    const int field = modes.ExtendedParameterSets() ? 5 : 3;
    // The count is rounded and clamped to 0..101, so the loop never runs past Par. A reply of 150
    // gives 101, and a negative one gives 0.
    const long long count = RoundEven(ParamNumber(reply.RecField(field)));
    table[menu].AnzMenPar = int(std::clamp<long long>(count, 0, Menu::kParameters));
    for (int p = 0; p < table[menu].AnzMenPar; ++p) {
        // The result is ignored. A failed parameter only loses its name, and the rest of the menu
        // is still read. afterParameter runs after failures too, so the progress in ReadAllMenus
        // still advances.
        ReadParameter(channel, table, menu, p);
        if (afterParameter)
            afterParameter();
    }
    return true;
}

bool ReadParameter(CommandChannel& channel, MenuTable& table, int menu, int parameter)
{
    if (!MenuTable::ValidParameter(menu, parameter))
        return false;
    const Reply reply = channel.SendCommand(QStringLiteral("1,RPL,") + Indices(menu, parameter));
    MenuParameter& par = table.Par(menu, parameter);
    if (!reply.Good()) {
        // Whatever name the slot held (a start-up placeholder, another ECU's parameter) is not
        // this parameter's: with no name it is never matched, so never written by name.
        par.NAM.clear();
        return false;
    }
    // Field 3 is kept both as raw text and as a number, so a value that is no number still shows
    // exactly as sent.
    par.ValueText = reply.RecField(3);
    par.VAL = ParamNumber(reply.RecField(3));
    par.MIN = ParamNumber(reply.RecField(4));
    par.MAX = ParamNumber(reply.RecField(5));
    par.NAM = reply.RecField(6);
    par.CHEN = ParamNumber(reply.RecField(7)) != 0;
    par.ITSEL = ParamNumber(reply.RecField(8)) != 0;
    bool complete = true;
    if (par.ITSEL) {
        // Items 0 to LastItem, which is MAX rounded and limited to 80. With MAX 5 there are six
        // requests, for items 0 to 5. A failed item leaves the old text in its slot.
        for (int i = 0; i <= par.LastItem(); ++i) {
            const Reply item = channel.SendCommand(QStringLiteral("1,RPS,") + Indices(menu, parameter)
                                                   + QLatin1Char(',') + NumText(i));
            if (item.Good())
                par.ITNAM[i] = item.RecField(3);
            else
                complete = false;
        }
    }
    if (!complete)
        par.NAM.clear(); // its item list is not known whole: as a failed description read
    return complete;
}

Reply ReadParameterValue(CommandChannel& channel, MenuTable& table, int menu, int parameter)
{
    if (!MenuTable::ValidParameter(menu, parameter))
        return Reply::Failed(false);
    // Only the value fields are updated; the name, range and items stay as ReadParameter left
    // them.
    const Reply reply = channel.SendCommand(QStringLiteral("1,RPA,") + Indices(menu, parameter));
    if (!reply.Good())
        return reply;
    MenuParameter& par = table.Par(menu, parameter);
    par.ValueText = reply.RecField(3);
    par.VAL = ParamNumber(reply.RecField(3));
    return reply;
}

// Commas are replaced by dots whatever GeneralNumber gives, so "0,5" would be sent as "0.5".
QString ParameterValueText(double value) { return GeneralNumber(value).replace(u',', u'.'); }

std::optional<Reply> WriteParameterValue(CommandChannel& channel, MenuTable& table, int menu, int parameter,
                                         double value)
{
    // Returning nullopt, rather than a failed reply, tells the caller that nothing went out. NaN
    // and infinity are never sent.
    if (!MenuTable::ValidParameter(menu, parameter) || !std::isfinite(value))
        return std::nullopt;
    const QString text = ParameterValueText(value);
    const Reply reply = channel.SendCommand(QStringLiteral("1,WPA,") + Indices(menu, parameter) + QLatin1Char(',') + text);
    if (reply.Good()) {
        MenuParameter& par = table.Par(menu, parameter);
        par.VAL = value;
        // The table takes the exact text that was sent, so ValueText matches what the ECU was
        // given.
        par.ValueText = text;
    }
    return reply;
}

void ReadAllMenus(CommandChannel& channel, MenuTable& table, const Modes& modes, const ReadProgress& progress)
{
    // At least 1, so the divisions below never divide by zero when AnzMenus is 0 or negative.
    const double menus = std::max(table.AnzMenus, 1);
    double percent = 0;
    auto show = [&] {
        if (progress.advanced)
            progress.advanced(percent);
    };
    show();
    for (int m = 0; m <= table.LastMenu(); ++m) {
        // Each menu starts at its share of the run. With AnzMenus 8, menu 3 starts at 37.5
        // percent.
        percent = 100.0 * m / menus;
        show();
        ReadMenuInfo(channel, table, modes, m, [&] {
            // Each parameter adds the menu's share split over its count. With 8 menus and 4
            // parameters, that is 12.5 / 4 = 3.125 per parameter.
            percent += 100.0 / menus / std::max(table[m].AnzMenPar, 1);
            show();
        });
    }
}

} // namespace corvane
