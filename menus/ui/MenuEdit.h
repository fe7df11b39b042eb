#pragma once
// "Menu Editor": choose a menu and a parameter, see its value and range, change it. Each choice
// reads the value from the ECU; each accepted entry is written at once.
#include "common/AddressSelectorPlacement.h"
#include "menus/MenuEditor.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace corvane {

class Led;

class MenuEdit : public QWidget {
    Q_OBJECT
public:
    // `state` outlives the window: each menu reopens at its last parameter.
    MenuEdit(const MenuEditorLinks& links, MenuEditorState& state, QWidget* parent = nullptr);
    ~MenuEdit() override;

    // How the window leaves (the program's working-window host): `begin` as it hides while a
    // read of its own is still on the stack, `leave` with the steps the editor leaves behind once
    // it has wound up. Unset, the editor sends its steps itself as it closes.
    void SetLeave(std::function<void()> begin, MenuEditor::LeaveRunner leave);
    // The main window's address selector, kept beside the editor while it is open.
    AddressSelectorPlacement addressSelector;

    // Window load: fills the menu list and shows menu 0 at its first parameter.
    void Open();

    void ChooseMenu(int index);
    void ChooseParameter(int index);
    void CommitValueBox();
    void ChooseItem(int index);
    void SubmitAccessWord();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();
    void ShowCommit(const QString& message, bool problem);

    std::unique_ptr<MenuEditor> editor_;
    QComboBox* menuName_;
    QComboBox* parName_;
    QComboBox* parVal_;
    QComboBox* parValI_;
    QLabel* range_;
    QLabel* restricted_;
    QLineEdit* accessCode_;
    Led* recLed_;
    Led* transmLed_;
    QLabel* rs232Info_;
    QLabel* message_;
    bool busy_ = false;
    bool edited_ = false; // typed into the value box since the last commit
    bool closeAfterRun_ = false;
    std::function<void()> beginLeave_;
    bool unloaded_ = false;
};

} // namespace corvane
