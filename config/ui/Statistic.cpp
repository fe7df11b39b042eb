/*
 * Shows the "ECU Data" window: a listing filled by one summary read of the menus, a status line,
 * Update and Close buttons, and a print menu. UpdateInfoBox reads through the context's channel
 * within the call and reports its progress in the status line. closeEvent postpones a close that
 * arrives mid-read, and the close is carried out once the read ends.
 */
#include "config/ui/Statistic.h"
#include "config/ui/ListingText.h"

#include "config/Statistics.h"
#include "config/ui/Printout.h"
#include "link/EcuIdentity.h"
#include "session/AppContext.h"
#include "session/WorkingWindowHost.h"
#include "widgets/EscapeClose.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

Statistic::Statistic(AppContext& context, QWidget* parent) : QWidget(parent, Qt::Window), context_(context)
{
    setObjectName(QStringLiteral("Statistic"));
    setWindowTitle(QStringLiteral("ECU Data"));
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* print = menuBar->addMenu(QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("Print"));
    QAction* send = print->addAction(QStringLiteral("Send to Printer"));
    send->setObjectName(QStringLiteral("Send2Printer"));
    connect(send, &QAction::triggered, this, &Statistic::Send2Printer);
    layout->setMenuBar(menuBar);

    info_ = NewListingText(this, 44, 420);
    layout->addWidget(info_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusLabel"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto* row = new QHBoxLayout;
    update_ = new QPushButton(QStringLiteral("Update"), this);
    update_->setObjectName(QStringLiteral("UpdateButton"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    row->addWidget(update_);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    connect(update_, &QPushButton::clicked, this, &Statistic::UpdateInfoBox);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    CloseOnEscape(this);
}

void Statistic::UpdateInfoBox()
{
    // A second call while a read is going returns at once.
    if (running_)
        return;
    running_ = true;
    update_->setEnabled(false);
    status_->setText(QStringLiteral("Reading..."));
    // The progress appears e.g. as "Reading 3 of 12 values..." while the read goes on.
    const SummaryRead read = UpdateSummary(context_.channel, context_.menus, [this](int done, int total) {
        status_->setText(QStringLiteral("Reading %1 of %2 values...").arg(done).arg(total));
    });
    // The summary replaces the whole text, even when some reads failed.
    info_->setPlainText(read.lines.join(u'\n'));
    // The status line is empty when every value answered. Otherwise it shows e.g. "2 of 40 values
    // got no good answer..." in red.
    status_->setText(read.failedReads == 0
                         ? QString()
                         : QStringLiteral("%1 of %2 values got no good answer: they show the values read before.")
                               .arg(read.failedReads).arg(read.values));
    status_->setStyleSheet(read.failedReads == 0 ? QString() : QStringLiteral("color: #b02a2a;"));
    update_->setEnabled(true);
    running_ = false;
    // A close that came in during the read was postponed by closeEvent. Since running_ is now
    // false, this close is accepted.
    if (closeAfterRun_)
        close();
}

void Statistic::Send2Printer()
{
    PrintWithDialog(this, info_->toPlainText().split(u'\n'), context_.identity.EcuType);
}

QString Statistic::InfoText() const { return info_->toPlainText(); }
QString Statistic::StatusText() const { return status_->text(); }

void Statistic::closeEvent(QCloseEvent* event)
{
    // While reading, the window hides and starts leaving through the host, if there is one, but it
    // ignores the close itself.
    if (running_) {
        closeAfterRun_ = true;
        hide();
        if (context_.host)
            context_.host->BeginLeave(this);
        event->ignore();
        return;
    }
    // Not reading: the window leaves the context, then the close goes through.
    LeaveWindow(context_, this);
    event->accept();
}

} // namespace corvane
