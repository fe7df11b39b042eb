#pragma once
// "Menu Editor": choose a menu and a parameter, see its value and range, change it. Each choice
// reads the value from the ECU; each accepted entry is written at once.
#include "common/AddressSelectorPlacement.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace corvane {

struct MenuEditorLinks;
struct MenuEditorState;
class Led;
class MenuEditor;

class MenuEdit : public QWidget {
    Q_OBJECT
public:
    // `state` outlives the window: each menu reopens at its last parameter.
    MenuEdit(const MenuEditorLinks& links, MenuEditorState& state, QWidget* parent = nullptr);
    ~MenuEdit() override;

    // Takes the lines the editor leaves behind (the program's leave queue); unset, the editor
    // sends them itself as it closes.
    void SetLeave(std::function<void(const QStringList& lines, std::function<void(bool confirmed)> done)> leave);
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
    bool unloaded_ = false;
};

} // namespace corvane
