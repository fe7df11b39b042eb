#pragma once
// The copy of the menu table in the settings store: section "Settings" (SerNo, AnzMenus) and
// one section "MEN_" + m per menu.
#include <QString>

namespace corvane {

class MenuTable;
class SettingsStore;

// Writes the serial number, AnzMenus and menus 0 to AnzMenus.
void SaveMenuCache(SettingsStore& store, const MenuTable& table, const QString& serial);
// Reads AnzMenus and menus 0 to AnzMenus; missing keys give their defaults, counts are
// limited to the table.
void LoadMenuCache(const SettingsStore& store, MenuTable& table);
// The cached AnzMenus alone (the start-up count when none is cached), limited to the table.
int CachedMenuCount(const SettingsStore& store);

} // namespace corvane
