/*
 * Builds the pilot name window: one text field between two labels, with OK and Cancel below. OK
 * and Return in the field emit OkClicked with the field's text; Cancel and Escape close the
 * window, and every close emits Closed. OK is enabled only while the window is not busy and the
 * line is free. The two flags are kept separately, so setting either one leaves the other as it
 * was.
 */
#include "shell/ui/PilotFormWindow.h"

#include "widgets/EscapeClose.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

PilotFormWindow::PilotFormWindow(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("PilotForm"));
    setWindowTitle(QStringLiteral("Pilot Name"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    auto* label1 = new QLabel(QStringLiteral("Pilot Name (appearing in LCD of HTD at power up)"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    // Starts with "Name", the same text a refused name is reset to.
    name_ = new QLineEdit(QStringLiteral("Name"), this);
    name_->setObjectName(QStringLiteral("Text1"));
    auto* label2 = new QLabel(QStringLiteral("(max. 16 Characters allowed)"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setStyleSheet(QStringLiteral("color: #5a6672;"));
    layout->addWidget(label1);
    layout->addWidget(name_);
    layout->addWidget(label2);
    layout->addSpacing(6);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);

    connect(ok, &QPushButton::clicked, this, [this] { Q_EMIT OkClicked(name_->text()); });
    // Return goes through OK's click, so while OK is disabled, Return does nothing.
    connect(name_, &QLineEdit::returnPressed, ok, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    CloseOnEscape(this);
    setMinimumWidth(380);
}

void PilotFormWindow::SetName(const QString& name) { name_->setText(name); }
QString PilotFormWindow::Name() const { return name_->text(); }
// Recomputes OK from both flags; SetLineFree goes through here as well.
void PilotFormWindow::SetBusy(bool busy)
{
    busy_ = busy;
    ok_->setEnabled(!busy_ && lineFree_);
}

void PilotFormWindow::SetLineFree(bool free)
{
    lineFree_ = free;
    // Passing the stored busy_ back reapplies both flags without changing the busy state.
    SetBusy(busy_);
}

void PilotFormWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show requested by the program emits Opened; a restore by the window system does not.
    if (!event->spontaneous())
        Q_EMIT Opened();
}

void PilotFormWindow::closeEvent(QCloseEvent* event)
{
    // Emitted on every close, including Cancel and Escape, before the base handler.
    Q_EMIT Closed();
    QWidget::closeEvent(event);
}

} // namespace corvane
