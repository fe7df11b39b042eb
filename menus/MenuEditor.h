#pragma once
// The parameter editor's logic (MenuEdit): menu and parameter choice, the locked "Pump" and
// "Basic" menus, reading a value when it is chosen, committing an entry with clamping, and the
// store with a new stamp on leaving when the dealer code fits the ECU.
#include "link/LineSteps.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace corvane {

class CommandChannel;
class EcuIdentity;
class MenuTable;
class Modes;
class SettingsStore;

// The shared objects the editor works with.
struct MenuEditorLinks {
    CommandChannel& channel;
    MenuTable& menus;
    Modes& modes;
    EcuIdentity& identity;
    SettingsStore& settings;
};

// What the editor keeps for the whole run (it survives closing and reopening the window).
struct MenuEditorState {
    int CurMenu = 0;
    std::array<int, 21> LastPar{};
    bool menusLocked = true;
};

// The dealer code of a serial number, 1 to 32767, so that it can be typed into the About
// window's code field (which takes whole numbers of 16 bits with sign) and is never 0 (no
// code): the CRC-16/CCITT (polynomial 0x1021, no reflection, no final XOR) over the serial
// number's Latin-1 bytes, started from the dealer key, the setting "Access"/"DealerKey"
// (factory value 65535, 0xFFFF), then taken modulo 32767, plus 1.
int DealerCodeFor(const QString& serial, int dealerKey);
int DealerKey(const SettingsStore& settings);

class MenuEditor {
public:
    MenuEditor(const MenuEditorLinks& links, MenuEditorState& state);

    // Takes the store to run behind the closing window (the program's leave queue, as steps
    // that end at the first failure) and tells `done` whether every line was confirmed; unset,
    // the editor runs them itself.
    using LeaveRunner = std::function<void(const QList<LineStep>& steps, std::function<void(bool confirmed)> done)>;
    LeaveRunner leave;

    // LEDs while a value is read or written.
    std::function<void(bool on)> receiving;
    std::function<void(bool on)> transmitting;

    // Opening the window: the first menu, which opens at its first parameter; the other menus
    // keep their last one.
    void Open();
    // Menus 0 to AnzMenus - 1.
    QStringList MenuNames() const;

    struct MenuView {
        bool denied = false;        // "Access denied !", access word box shown, no parameters
        QStringList parameters;
        int selected = -1;          // LastPar of the menu, within the list
    };
    MenuView SelectMenu(int menu);
    // True when the text is the access word: the restricted menus open for the rest of the run.
    bool SubmitAccessWord(const QString& text);

    struct ParameterView {
        bool choice = false;
        QString value;      // ordinary parameter: the value box text
        QStringList items;  // choice: items 0 to MAX
        int item = -1;      // choice: the entry whose index is the value
        bool rangeVisible = false;
        QString range;      // "Range: 0.. 100"
        bool readOnly = false;
        QString status;     // a failed read, in words
    };
    // Chooses a parameter of the current menu: LastPar, the value read from the ECU, the view.
    ParameterView SelectParameter(int parameter);
    ParameterView View() const;

    struct Commit {
        bool sent = false;
        QString shown;      // what the value box shows afterwards
        QString message;    // why nothing was sent, or what the ECU said; empty when all is well
        bool refused = false;
    };
    // The value box's entry (focus loss, Enter): read by the operator-input rule, clamped to the
    // range, written when the parameter may be changed. Text that is no number by that rule is
    // refused with the form it takes, and nothing is sent. After a refused or unanswered write
    // the value is read back, and the box shows what the ECU holds.
    Commit CommitValue(const QString& text);
    // An item chosen in the item list.
    Commit CommitItem(int index);

    // What the editor leaves behind, in order: with the dealer code of this ECU's serial number,
    // "1,WEE,2", "1,WEE,103", then the ECU read again (type and serial number, then version and
    // pilot name) and the new stamp written as serial number with the pilot name just read
    // ("1,WSN,", "1,WEE,2"); nothing otherwise.
    QList<LineStep> LeaveSteps(const QString& stamp) const;
    // Leaving: the leave steps with a new random stamp, queued behind the closing window (or
    // run at once without a leave queue). They stop at the first that fails; the stamp becomes
    // the serial number held and the menu cache is saved under it only once every line was
    // confirmed. True when there was something to store.
    bool Unload();

    int CurrentMenu() const { return state_.CurMenu; }
    int CurrentParameter() const;

private:
    Commit Write(double value);

    MenuEditorLinks context_;
    MenuEditorState& state_;
};

} // namespace corvane
