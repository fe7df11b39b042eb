/*
 * Helpers of the menu table: limits on counts and item indices, lookups of a parameter by name,
 * and the start-up contents shown before anything is read from the ECU. Indexing goes through
 * at(). The loops are bounded by LastMenu and ParameterCount, so they stay within the 12 menus and
 * 101 parameter slots even when AnzMenus or AnzMenPar hold larger values.
 */
#include "menus/MenuTable.h"

#include "common/NumberInput.h"
#include "common/NumberText.h"

#include <algorithm>

namespace corvane {

int MenuParameter::LastItem() const
{
    const long long last = RoundEven(MAX);
    // MAX 5 gives 5. MAX 0 gives 0, a single item. A negative MAX gives -1, so loops up to
    // LastItem run no times. MAX 200 gives 80.
    return int(std::clamp<long long>(last, -1, kItems - 1));
}

int Menu::ParameterCount() const { return std::clamp(AnzMenPar, 0, kParameters); }

MenuTable::MenuTable() : menus_(kMenus) {}

// The lower bound of -1 lets a negative AnzMenus make every menu loop run no times.
int MenuTable::LastMenu() const { return std::clamp(AnzMenus, -1, kMenus - 1); }

ParameterRef FindParameter(const MenuTable& table, const QString& fragment1, const QString& fragment2)
{
    // Both sides are upper-cased, so the containment test ignores letter case. An empty fragment2
    // is contained in every name, so a single fragment is enough.
    const QString first = fragment1.toUpper();
    const QString second = fragment2.toUpper();
    for (int m = 0; m <= table.LastMenu(); ++m) {
        const Menu& menu = table[m];
        for (int p = 0; p < menu.ParameterCount(); ++p) {
            const QString name = menu.Par[p].NAM.toUpper();
            if (name.contains(first) && name.contains(second))
                return {m, p, true};
        }
    }
    return {};
}

ParameterRef FindParameterByName(const MenuTable& table, const QString& name, bool loose)
{
    // Without this check, an empty name would equal every slot whose name was cleared by a failed
    // read. The loose search would then match the first name of all.
    if (name.isEmpty())
        return {};
    for (int m = 0; m <= table.LastMenu(); ++m) {
        const Menu& menu = table[m];
        for (int p = 0; p < menu.ParameterCount(); ++p)
            if (menu.Par[p].NAM.compare(name, Qt::CaseInsensitive) == 0)
                return {m, p, true};
    }
    // The containing match is tried only after no exact name matched anywhere in the table.
    return loose ? FindParameter(table, name) : ParameterRef{};
}

void InstallMenuNames(MenuTable& table)
{
    static const char* const names[] = {"Run", "Pump", "MinMax", "Limits", "Basic",
                                        "Info", "RC_Test", "Statistics", "Test", "GPS-Menu"};
    // Ten names, for menus 0 to 9. Menus 10 and 11 keep empty names.
    for (int m = 0; m < int(std::size(names)); ++m)
        table[m].MenName = QLatin1String(names[m]);

    struct Placeholder {
        int menu, parameter;
        const char* name;
        double value, min, max;
        bool chen, itsel;
    };
    static const Placeholder placeholders[] = {
        {0, 0, "EGT", 600, 0, 1200, false, false},
        {0, 1, "RPM", 120000, 0, 130000, false, false},
        {0, 2, "OFF-Cond", 0, 0, 5, true, true},
        {0, 3, "Batt-Cond", 0, 0, 3, true, true},
        {1, 0, "PumpStart", 0.5, 0, 6, true, false},
        {1, 1, "Uacc1", 0.25, 0.05, 4, true, false},
        {1, 2, "Uacc2", 0.95, 0.05, 2, true, false},
    };
    for (const Placeholder& entry : placeholders) {
        MenuParameter& par = table.Par(entry.menu, entry.parameter);
        par.NAM = QLatin1String(entry.name);
        par.VAL = entry.value;
        par.MIN = entry.min;
        par.MAX = entry.max;
        par.CHEN = entry.chen;
        par.ITSEL = entry.itsel;
    }
    // The counts make the placeholders visible to loops bounded by ParameterCount, such as the
    // name lookups.
    table[0].AnzMenPar = 4;
    table[1].AnzMenPar = 3;

    static const char* const offConditions[] = {"MANUAL", "OVERRPM", "OVTEMP", "LOTEMP", "HITEMP", "RC-OFF"};
    for (int i = 0; i < int(std::size(offConditions)); ++i)
        table.Par(0, 2).ITNAM[i] = QLatin1String(offConditions[i]);
    static const char* const batteryConditions[] = {"WEAK", "GOOD", "EMPTY", "ERROR"};
    for (int i = 0; i < int(std::size(batteryConditions)); ++i)
        table.Par(0, 3).ITNAM[i] = QLatin1String(batteryConditions[i]);

    table.AnzMenus = MenuTable::kStartMenus;
}

} // namespace corvane
