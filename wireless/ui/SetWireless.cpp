/*
 * A window that shows the wireless modem's two addresses and lets the user read or write them
 * through WirelessAddressing. User edits are copied into the model's public fields, and the
 * model's Changed signal copies its fields and WaitText back into the widgets. The buttons follow
 * two states: the model's Running flag, reported through RunningChanged, and the line-free flag
 * the program sets with SetLineFree. Closing the window asks the model to stop its sequence.
 */
#include "wireless/ui/SetWireless.h"

#include "widgets/EscapeClose.h"
#include "wireless/WirelessAddressing.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corvane {

// Qt::Window makes this a separate top-level window even when it has a parent.
SetWireless::SetWireless(WirelessAddressing& modem, QWidget* parent) : QWidget(parent, Qt::Window), modem_(modem)
{
    setObjectName(QStringLiteral("SetWireless"));
    setWindowTitle(QStringLiteral("Set Wireless adress"));

    auto* label1 = new QLabel(QStringLiteral("Wireless network adress (0..6)"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    network_ = new QLineEdit(this);
    network_->setObjectName(QStringLiteral("WirelessAdrText"));
    // The field is wide enough for five digits plus 16 pixels of frame and padding; the module
    // field below allows seven.
    network_->setFixedWidth(network_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    auto* label2 = new QLabel(QStringLiteral("module adress in network (0..65535)"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    module_ = new QLineEdit(this);
    module_->setObjectName(QStringLiteral("ModuleAdressText"));
    module_->setFixedWidth(network_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
    label1->setBuddy(network_);
    label2->setBuddy(module_);

    wait_ = new QLabel(this);
    wait_->setObjectName(QStringLiteral("WaitText"));
    wait_->setMinimumHeight(wait_->fontMetrics().lineSpacing() + 4);
    wait_->setStyleSheet(QStringLiteral("color: #1d5fa8; font-weight: bold;"));
    note_ = new QLabel(QStringLiteral("The ECU line is in use by another window."), this);
    note_->setObjectName(QStringLiteral("LineBusyNote"));
    note_->setStyleSheet(QStringLiteral("color: #b07a10;"));
    note_->setVisible(false);

    read_ = new QPushButton(QStringLiteral("Read"), this);
    read_->setObjectName(QStringLiteral("Command3"));
    read_->setToolTip(QStringLiteral("Reads both addresses from the modem on the ECU port"));
    set_ = new QPushButton(QStringLiteral("Set Adress"), this);
    set_->setObjectName(QStringLiteral("Command2"));
    set_->setDefault(true);
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    exit_->setObjectName(QStringLiteral("Command1"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(14);
    fields->setVerticalSpacing(10);
    fields->addWidget(label1, 0, 0);
    fields->addWidget(network_, 0, 1, Qt::AlignLeft);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(module_, 1, 1, Qt::AlignLeft);
    fields->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(read_);
    buttons->addStretch();
    buttons->addWidget(set_);
    buttons->addWidget(exit_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 16, 18, 14);
    outer->setSpacing(10);
    outer->addLayout(fields);
    outer->addWidget(wait_);
    outer->addWidget(note_);
    outer->addLayout(buttons);
    // Tab order runs through both fields, then "Set Adress", "Read" and "Exit", so Enter and Tab
    // from the fields reach the write first.
    setTabOrder(network_, module_);
    setTabOrder(module_, set_);
    setTabOrder(set_, read_);
    setTabOrder(read_, exit_);
    CloseOnEscape(this);

    // textEdited fires only on user typing, not on setText, so Refresh writing the widgets never
    // echoes back into the model.
    connect(network_, &QLineEdit::textEdited, this, [this](const QString& text) { modem_.WirelessAdrText = text; });
    connect(module_, &QLineEdit::textEdited, this, [this](const QString& text) { modem_.ModuleAdressText = text; });
    connect(set_, &QPushButton::clicked, this, [this] { modem_.Write(); });
    connect(read_, &QPushButton::clicked, this, [this] { modem_.Read(); });
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
    connect(&modem_, &WirelessAddressing::Changed, this, &SetWireless::Refresh);
    connect(&modem_, &WirelessAddressing::RunningChanged, this, &SetWireless::UpdateButtons);
    // Both calls sync the new widgets with the model's current fields and state.
    Refresh();
    UpdateButtons();
}

void SetWireless::SetLineFree(bool free)
{
    lineFree_ = free;
    UpdateButtons();
}

void SetWireless::Refresh()
{
    // The text is compared before setText because setText moves the cursor to the end; an
    // unchanged field keeps its cursor while the user types.
    if (network_->text() != modem_.WirelessAdrText)
        network_->setText(modem_.WirelessAdrText);
    if (module_->text() != modem_.ModuleAdressText)
        module_->setText(modem_.ModuleAdressText);
    wait_->setText(modem_.WaitText);
}

void SetWireless::UpdateButtons()
{
    // Exit is locked only by a running sequence. For example, idle with a busy line enables Exit
    // alone and shows the note, while a running sequence disables all three buttons.
    const bool idle = !modem_.Running();
    set_->setEnabled(idle && lineFree_);
    read_->setEnabled(idle && lineFree_);
    exit_->setEnabled(idle);
    note_->setVisible(!lineFree_);
}

void SetWireless::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, so only
    // an explicit show() emits Opened.
    if (!event->spontaneous())
        Q_EMIT Opened();
}

void SetWireless::closeEvent(QCloseEvent* event)
{
    // Stop is called before the base close so a running sequence ends after its current step.
    modem_.Stop();
    QWidget::closeEvent(event);
}

} // namespace corvane
