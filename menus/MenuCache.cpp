/*
 * Copies the menu table into the settings store and reads it back. SaveMenuCache writes the serial
 * number and the menu count under Settings, then each menu's name, parameter count and
 * per-parameter fields under keys built by Section, ParKey and ItemKey, and syncs the store once
 * at the end. LoadMenuCache reads the same keys in the same order. It limits both counts to the
 * table's size and falls back to defaults for any missing key.
 */
#include "menus/MenuCache.h"

#include "common/NumberInput.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "menus/MenuTable.h"

#include <algorithm>

namespace corvane {

namespace {

const QString kSettings = QStringLiteral("Settings");

// Example: menu 3 is section MEN_3, parameter 5's MIN is key P_5_MIN and that parameter's item 2
// is P_5_2_ITNAM.
QString Section(int menu) { return QStringLiteral("MEN_%1").arg(menu); }
QString ParKey(int parameter, const char* name) { return QStringLiteral("P_%1_%2").arg(parameter).arg(QLatin1String(name)); }
QString ItemKey(int parameter, int item) { return QStringLiteral("P_%1_%2_ITNAM").arg(parameter).arg(item); }

// VAL in the "."-only form, without the sign blank, so that it reads back with the leading-number
// parse; a value that is no number keeps its text.
QString CachedValue(const MenuParameter& par) { return par.VAL ? GeneralNumber(*par.VAL) : par.ValueText; }

} // namespace

void SaveMenuCache(SettingsStore& store, const MenuTable& table, const QString& serial)
{
    store.WriteText(kSettings, QStringLiteral("SerNo"), serial);
    store.WriteNumber(kSettings, QStringLiteral("AnzMenus"), table.AnzMenus);
    // Menus 0 to LastMenu are written, and LoadMenuCache uses the same bound, so both passes visit
    // the same sections.
    for (int m = 0; m <= table.LastMenu(); ++m) {
        const Menu& menu = table[m];
        const QString section = Section(m);
        store.WriteText(section, QStringLiteral("MenName"), menu.MenName);
        // The count is written as text but read back with ReadInt.
        store.WriteText(section, QStringLiteral("AnzMenPar"), QString::number(menu.ParameterCount()));
        for (int p = 0; p < menu.ParameterCount(); ++p) {
            const MenuParameter& par = menu.Par[p];
            store.WriteText(section, ParKey(p, "NAM"), par.NAM);
            store.WriteText(section, ParKey(p, "VAL"), CachedValue(par));
            store.WriteNumber(section, ParKey(p, "MIN"), par.MIN);
            store.WriteNumber(section, ParKey(p, "MAX"), par.MAX);
            store.WriteBool(section, ParKey(p, "CHEN"), par.CHEN);
            store.WriteBool(section, ParKey(p, "ITSEL"), par.ITSEL);
            // Item names are stored only for choice parameters, one key for each item from 0 to
            // LastItem.
            if (par.ITSEL)
                for (int i = 0; i <= par.LastItem(); ++i)
                    store.WriteText(section, ItemKey(p, i), par.ITNAM[i]);
        }
    }
    // The store is flushed once after all the keys are written, not after each key.
    store.Sync();
}

int CachedMenuCount(const SettingsStore& store)
{
    // A missing AnzMenus gives kStartMenus. A stored value is forced into 0..kMenus-1, so a stored
    // 500 becomes kMenus-1.
    return std::clamp(store.ReadInt(kSettings, QStringLiteral("AnzMenus"), MenuTable::kStartMenus), 0,
                      MenuTable::kMenus - 1);
}

void LoadMenuCache(const SettingsStore& store, MenuTable& table)
{
    table.AnzMenus = CachedMenuCount(store);
    for (int m = 0; m <= table.LastMenu(); ++m) {
        Menu& menu = table[m];
        const QString section = Section(m);
        // A missing name keeps the name the table already holds.
        menu.MenName = store.ReadText(section, QStringLiteral("MenName"), menu.MenName);
        // The count is clamped to 0..Menu::kParameters, so a damaged count cannot run past Par.
        menu.AnzMenPar = std::clamp(store.ReadInt(section, QStringLiteral("AnzMenPar"), 0), 0, Menu::kParameters);
        for (int p = 0; p < menu.AnzMenPar; ++p) {
            MenuParameter& par = menu.Par[p];
            // A missing parameter name reads as --, and a missing item name further down reads as
            // ---.
            par.NAM = store.ReadText(section, ParKey(p, "NAM"), QStringLiteral("--"));
            const QString value = store.ReadText(section, ParKey(p, "VAL"), QString());
            // The cache keeps the number only, in the "." form; its text stands in for the ECU's
            // value field. Anything else stays text, which is never written to the ECU.
            const std::optional<double> number = PointFormNumber(value);
            par.VAL = number;
            par.ValueText = number ? GeneralNumber(*number) : value;
            par.MIN = store.ReadNumber(section, ParKey(p, "MIN"), 0);
            par.MAX = store.ReadNumber(section, ParKey(p, "MAX"), 0);
            par.CHEN = store.ReadBool(section, ParKey(p, "CHEN"), false);
            par.ITSEL = store.ReadBool(section, ParKey(p, "ITSEL"), false);
            // ITSEL is read before the items because it decides whether any item keys are read at
            // all.
            if (par.ITSEL)
                for (int i = 0; i <= par.LastItem(); ++i)
                    par.ITNAM[i] = store.ReadText(section, ItemKey(p, i), QStringLiteral("---"));
        }
    }
}

} // namespace corvane
