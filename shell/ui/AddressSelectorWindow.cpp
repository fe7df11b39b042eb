/*
 * Shows and changes the channel's multi-address target. The two buttons step MultiModeAdr down or
 * up through StepAddress, and the label is redrawn from the channel after each step and on each
 * show. The window reads and writes the channel directly, so an address changed elsewhere appears
 * the next time the window is shown or Refresh is called.
 */
#include "shell/ui/AddressSelectorWindow.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "shell/LinkStatus.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace corvane {

AddressSelectorWindow::AddressSelectorWindow(CommandChannel& channel, std::function<int()> maxSlaves, QWidget* parent)
    : QWidget(parent, Qt::Tool), channel_(channel), maxSlaves_(std::move(maxSlaves))
{
    setObjectName(QStringLiteral("AdressSelector"));
    setWindowTitle(QStringLiteral("Adress Selector"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);

    auto* heading = new QLabel(QStringLiteral("Select Turbine Adress"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* actual = new QLabel(QStringLiteral("actual adress:"), this);
    actual->setObjectName(QStringLiteral("Label2"));
    // The initial "1" is replaced by Refresh at the end of the constructor.
    address_ = new QLabel(QStringLiteral("1"), this);
    address_->setObjectName(QStringLiteral("Adress"));
    QFont big = address_->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    address_->setFont(big);
    address_->setAlignment(Qt::AlignCenter);
    address_->setMinimumWidth(48);
    auto* left = new QPushButton(QStringLiteral("Left (1)"), this);
    left->setObjectName(QStringLiteral("Left_Command"));
    auto* right = new QPushButton(QStringLiteral("Right (2)"), this);
    right->setObjectName(QStringLiteral("Right_Command"));

    // Three columns: the heading spans all of them, the caption spans the left two beside the
    // address, and the buttons sit in the outer columns below.
    grid->addWidget(heading, 0, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(actual, 1, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(address_, 1, 2);
    grid->addWidget(left, 2, 0);
    grid->addWidget(right, 2, 2);

    connect(left, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(right, &QPushButton::clicked, this, [this] { Step(+1); });
    Refresh();
}

void AddressSelectorWindow::Step(int step)
{
    // maxSlaves is asked on every click, so a changed slave count applies at once; without the
    // function, the limit passed is 1.
    channel_.MultiModeAdr = StepAddress(channel_.MultiModeAdr, step, maxSlaves_ ? maxSlaves_() : 1);
    Refresh();
}

void AddressSelectorWindow::showEvent(QShowEvent* event)
{
    // Refreshed before the base handler, so the window appears with the current address already
    // shown.
    Refresh();
    QWidget::showEvent(event);
}

void AddressSelectorWindow::Refresh() { address_->setText(NumDigits(channel_.MultiModeAdr)); }

} // namespace corvane
