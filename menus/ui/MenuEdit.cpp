/*
 * The Menu Editor window. It holds widgets for the menu, the parameter, the value (an editable box
 * for numbers, an item list for choices), the access word and two LEDs. A MenuEditor does all the
 * ECU work: each user action calls into it, then the window redraws from the view or commit it
 * returns. busy_ is held around editor calls, so signals arriving meanwhile are ignored. A close
 * requested during such a call hides the window and sets closeAfterRun_, and the running handler
 * closes the window once the call returns. edited_ stops unchanged text from being sent again.
 */
#include "menus/ui/MenuEdit.h"


#include "link/CommandChannel.h"
#include "widgets/Led.h"
#include "menus/MenuEditor.h"
#include "widgets/EscapeClose.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

namespace {

QLabel* Label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    return label;
}

} // namespace

MenuEdit::MenuEdit(const MenuEditorLinks& links, MenuEditorState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), editor_(std::make_unique<MenuEditor>(links, state))
{
    setObjectName(QStringLiteral("MenuEdit"));
    setWindowTitle(QStringLiteral("Menu Editor"));
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);

    menuName_ = new QComboBox(this);
    menuName_->setObjectName(QStringLiteral("MenuName"));
    parName_ = new QComboBox(this);
    parName_->setObjectName(QStringLiteral("ParName"));
    parVal_ = new QComboBox(this);
    parVal_->setObjectName(QStringLiteral("ParVal"));
    // The box is editable for typing. With NoInsert, Enter never adds the typed text as a new
    // item, so the box keeps the single item that Show sets.
    parVal_->setEditable(true);
    parVal_->setInsertPolicy(QComboBox::NoInsert);
    parValI_ = new QComboBox(this);
    parValI_->setObjectName(QStringLiteral("ParVal_I"));
    // parVal_ and parValI_ share one grid cell, and Show makes only one of them visible.
    parValI_->hide();
    range_ = Label(QString(), this);
    range_->setObjectName(QStringLiteral("Range"));
    restricted_ = Label(QString(), this);
    restricted_->setObjectName(QStringLiteral("RestrictedLabel"));
    restricted_->setStyleSheet(QStringLiteral("color: #b02a2a; font-weight: bold;"));
    restricted_->setToolTip(QStringLiteral("Type the access word, then double-click here or press Enter."));
    accessCode_ = new QLineEdit(this);
    accessCode_->setPlaceholderText(QStringLiteral("Code"));
    accessCode_->setObjectName(QStringLiteral("AccessCodeText"));
    accessCode_->setEchoMode(QLineEdit::Password);
    accessCode_->hide();
    for (QComboBox* box : {menuName_, parName_, parVal_, parValI_})
        box->setMinimumWidth(220);

    int row = 0;
    grid->addWidget(Label(QStringLiteral("Menu Selection"), this), row, 0);
    grid->addWidget(menuName_, row++, 1, 1, 2);
    grid->addWidget(Label(QStringLiteral("Parameter Selection"), this), row, 0);
    grid->addWidget(parName_, row++, 1, 1, 2);
    grid->addWidget(Label(QStringLiteral("Parameter Value"), this), row, 0);
    grid->addWidget(parVal_, row, 1, 1, 2);
    grid->addWidget(parValI_, row++, 1, 1, 2);
    grid->addWidget(range_, row++, 1, 1, 2);
    grid->addWidget(restricted_, row, 0);
    grid->addWidget(accessCode_, row++, 1);

    auto* leds = new QHBoxLayout;
    recLed_ = new Led(this);
    recLed_->setObjectName(QStringLiteral("Rec_LED"));
    recLed_->SetOnColour(QColor(0x2e, 0xcc, 0x40));
    transmLed_ = new Led(this);
    transmLed_->setObjectName(QStringLiteral("Transm_LED"));
    transmLed_->SetOnColour(QColor(0xff, 0x41, 0x36));
    leds->addWidget(recLed_);
    leds->addWidget(Label(QStringLiteral("Receive"), this));
    leds->addSpacing(16);
    leds->addWidget(transmLed_);
    leds->addWidget(Label(QStringLiteral("Transmit"), this));
    leds->addStretch();
    grid->addLayout(leds, row++, 0, 1, 3);
    message_ = Label(QString(), this);
    message_->setObjectName(QStringLiteral("MessageLabel"));
    message_->setWordWrap(true);
    grid->addWidget(message_, row++, 0, 1, 3);
    rs232Info_ = Label(links.channel.InfoText(), this);
    rs232Info_->setObjectName(QStringLiteral("RS232Info"));
    rs232Info_->setStyleSheet(QStringLiteral("color: #8a96a3;"));
    grid->addWidget(rs232Info_, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    // The connection keeps the label current while the window is open.
    connect(&links.channel, &CommandChannel::InfoTextChanged, rs232Info_, &QLabel::setText);

    editor_->receiving = [this](bool on) { recLed_->SetOn(on); };
    editor_->transmitting = [this](bool on) { transmLed_->SetOn(on); };

    connect(menuName_, &QComboBox::activated, this, &MenuEdit::ChooseMenu);
    connect(parName_, &QComboBox::activated, this, &MenuEdit::ChooseParameter);
    connect(parValI_, &QComboBox::activated, this, &MenuEdit::ChooseItem);
    connect(parVal_->lineEdit(), &QLineEdit::returnPressed, this, &MenuEdit::CommitValueBox);
    // textEdited fires only for typing, not for setEditText, so a redraw never counts as an edit.
    connect(parVal_->lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(accessCode_, &QLineEdit::returnPressed, this, &MenuEdit::SubmitAccessWord);
    // The filter turns the box's focus loss into a commit and a double-click on the label into an
    // access-word submit.
    parVal_->lineEdit()->installEventFilter(this);
    restricted_->installEventFilter(this);
    CloseOnEscape(this);
}

MenuEdit::~MenuEdit() = default;

void MenuEdit::SetLeave(std::function<void()> begin, MenuEditor::LeaveRunner leave)
{
    beginLeave_ = std::move(begin);
    // Unload passes its store steps to this runner.
    editor_->leave = std::move(leave);
}

void MenuEdit::Open()
{
    addressSelector.Beside(this);
    editor_->Open();
    menuName_->clear();
    menuName_->addItems(editor_->MenuNames());
    // setCurrentIndex does not emit activated, so the first menu is loaded by the direct call
    // below.
    menuName_->setCurrentIndex(0);
    ChooseMenu(0);
}

void MenuEdit::ChooseMenu(int index)
{
    if (busy_)
        return;
    const MenuEditor::MenuView view = editor_->SelectMenu(index);
    parName_->clear();
    message_->clear();
    // A denied menu empties both value widgets and hides the range. The parameter list was already
    // cleared above.
    if (view.denied) {
        restricted_->setText(QStringLiteral("Access denied !"));
        accessCode_->show();
        parVal_->clear();
        parValI_->clear();
        range_->hide();
        return;
    }
    restricted_->clear();
    accessCode_->hide();
    parName_->addItems(view.parameters);
    if (view.selected >= 0) {
        // Called directly, because setCurrentIndex does not emit activated.
        parName_->setCurrentIndex(view.selected);
        ChooseParameter(view.selected);
    }
}

void MenuEdit::ChooseParameter(int index)
{
    // The index is -1 when the parameter list is empty.
    if (busy_ || index < 0)
        return;
    busy_ = true;
    const MenuEditor::ParameterView view = editor_->SelectParameter(index);
    busy_ = false;
    Show();
    if (!view.status.isEmpty())
        ShowCommit(view.status, true);
    else
        message_->clear();
    // This runs a close that was requested while the read was in progress; that close was
    // deferred.
    if (closeAfterRun_)
        close();
}

void MenuEdit::Show()
{
    // Reset so that a value just shown is not committed when the box loses focus.
    edited_ = false;
    const MenuEditor::ParameterView view = editor_->View();
    if (view.choice) {
        parValI_->clear();
        parValI_->addItems(view.items);
        parValI_->setCurrentIndex(view.item);
        parValI_->setEnabled(!view.readOnly);
        parValI_->show();
        parVal_->hide();
        range_->hide();
        return;
    }
    parVal_->clear();
    parVal_->addItem(view.value);
    parVal_->setCurrentIndex(0);
    parVal_->lineEdit()->setReadOnly(view.readOnly);
    parValI_->hide();
    parVal_->show();
    range_->setText(view.range);
    range_->setVisible(view.rangeVisible);
}

void MenuEdit::ShowCommit(const QString& message, bool problem)
{
    message_->setText(message);
    message_->setStyleSheet(problem ? QStringLiteral("color: #b02a2a;") : QString());
}

void MenuEdit::CommitValueBox()
{
    // Enter and the focus leaving the box both commit; a box left as it was sends nothing again.
    if (busy_ || !edited_ || !parVal_->isVisible() || parVal_->lineEdit()->isReadOnly() || parName_->count() == 0)
        return;
    edited_ = false;
    busy_ = true;
    const MenuEditor::Commit commit = editor_->CommitValue(parVal_->currentText());
    busy_ = false;
    // Both the item and the edit text are set; otherwise the box would keep showing the typed
    // entry instead of the value held.
    parVal_->setItemText(0, commit.shown);
    parVal_->setEditText(commit.shown);
    ShowCommit(commit.message, !commit.message.isEmpty());
    if (closeAfterRun_)
        close();
}

void MenuEdit::ChooseItem(int index)
{
    if (busy_)
        return;
    busy_ = true;
    const MenuEditor::Commit commit = editor_->CommitItem(index);
    busy_ = false;
    // Only the message changes; the item list keeps the entry that was chosen.
    ShowCommit(commit.message, !commit.message.isEmpty());
    if (closeAfterRun_)
        close();
}

void MenuEdit::SubmitAccessWord()
{
    // A wrong word leaves the field, its text and the denial message as they are.
    if (!editor_->SubmitAccessWord(accessCode_->text()))
        return;
    accessCode_->clear();
    accessCode_->hide();
    restricted_->clear();
}

bool MenuEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parVal_->lineEdit() && event->type() == QEvent::FocusOut)
        CommitValueBox();
    if (watched == restricted_ && event->type() == QEvent::MouseButtonDblClick)
        SubmitAccessWord();
    return QWidget::eventFilter(watched, event);
}

void MenuEdit::closeEvent(QCloseEvent* event)
{
    // Closing during an ECU call is deferred. The window hides, the leave begins, and the running
    // handler calls close() again once the call returns, which then reaches the unload below.
    if (busy_) {
        closeAfterRun_ = true;
        hide();
        if (beginLeave_)
            beginLeave_();
        event->ignore();
        return;
    }
    // unloaded_ makes Unload run once, even if close events arrive again.
    if (!unloaded_) {
        unloaded_ = true;
        // A value typed but not yet committed is committed as the box loses its focus.
        hide();
        // Once this window is hidden, the address selector moves back beside the parent window.
        addressSelector.Beside(parentWidget());
        editor_->Unload();
    }
    event->accept();
}

} // namespace corvane
