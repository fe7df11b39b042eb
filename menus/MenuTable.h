#pragma once
// The in-memory copy of the ECU's parameter menus: 12 menus of up to 101 parameters, each with
// up to 81 item names. One instance for the whole program.
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace corvane {

struct MenuParameter {
    static constexpr int kItems = 81;

    QString NAM;
    // The value (for a choice, the index into ITNAM); nothing while it is not known as a number
    // (a cached value that is none: ValueText keeps its text, and it is never written).
    std::optional<double> VAL;
    QString ValueText; // the value field exactly as the ECU sent it
    double MIN = 0;
    double MAX = 0;
    bool CHEN = false;  // the user may change the value
    bool ITSEL = false; // the value is an index into ITNAM
    std::array<QString, kItems> ITNAM;

    // Highest item index held for a choice parameter: MAX rounded, limited to the item slots;
    // -1 when there are none.
    int LastItem() const;
};

struct Menu {
    static constexpr int kParameters = 101;

    QString MenName;
    int AnzMenPar = 0;
    std::vector<MenuParameter> Par = std::vector<MenuParameter>(kParameters);

    // AnzMenPar limited to the parameter slots.
    int ParameterCount() const;
};

class MenuTable {
public:
    static constexpr int kMenus = 12;
    static constexpr int kParameters = Menu::kParameters;
    static constexpr int kItems = MenuParameter::kItems;
    static constexpr int kStartMenus = 8;

    MenuTable();

    Menu& operator[](int menu) { return menus_.at(menu); }
    const Menu& operator[](int menu) const { return menus_.at(menu); }
    MenuParameter& Par(int menu, int parameter) { return menus_.at(menu).Par.at(parameter); }
    const MenuParameter& Par(int menu, int parameter) const { return menus_.at(menu).Par.at(parameter); }

    static bool ValidMenu(int menu) { return menu >= 0 && menu < kMenus; }
    static bool ValidParameter(int menu, int parameter)
    {
        return ValidMenu(menu) && parameter >= 0 && parameter < kParameters;
    }

    // Highest menu index read, cached and saved (menus 0 to AnzMenus).
    int AnzMenus = kStartMenus;
    // AnzMenus limited to the table.
    int LastMenu() const;

private:
    std::vector<Menu> menus_;
};

// Where FindParameter found a parameter; `found` says whether it found one at all.
struct ParameterRef {
    int menu = 0;
    int parameter = 0;
    bool found = false;
};

// The first parameter (menus 0 to AnzMenus, then parameters in order) whose name contains both
// fragments, letter case ignored. Not found (found false) is told apart from menu 0,
// parameter 0, which is a parameter like any other.
ParameterRef FindParameter(const MenuTable& table, const QString& fragment1, const QString& fragment2 = QString());

// The parameter a listed name stands for: the first whose whole name equals it (letter case
// ignored); only when none does, the first whose name contains it. An empty name finds nothing.
// `loose` false: the exact name only (a table with gaps would otherwise give a neighbour whose
// name merely contains the one wanted).
ParameterRef FindParameterByName(const MenuTable& table, const QString& name, bool loose = true);

// Start-up contents: menu names, placeholder parameters of menus 0 and 1 with the off-condition
// and battery-condition item names, and AnzMenus = 8.
void InstallMenuNames(MenuTable& table);

} // namespace corvane
