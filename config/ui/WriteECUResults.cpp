/*
 * Shows the report window of a configuration write, in the order the caller drives it. Start
 * clears the report and disables Close; AppendLine and SetSummary fill it during the write; Done
 * adds the ending and enables Close again. closeEvent ignores every close while Close is disabled,
 * so the window stays up for the whole write. The backup line says whether the configuration was
 * saved first, could not be saved, or was not saved at all.
 */
#include "config/ui/WriteECUResults.h"
#include "config/ui/ListingText.h"

#include "config/ConfigRestore.h"
#include "widgets/EscapeClose.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

WriteECUResults::WriteECUResults(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("WriteECUResults"));
    setWindowTitle(QStringLiteral("Write Data to ECU"));
    auto* layout = new QVBoxLayout(this);
    auto* results = new QLabel(QStringLiteral("Results"), this);
    results->setObjectName(QStringLiteral("ResultsLabel"));
    QFont bold = results->font();
    bold.setBold(true);
    results->setFont(bold);
    layout->addWidget(results);

    info_ = NewListingText(this, 72, 360);
    layout->addWidget(info_, 1);

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("ErrorLabel"));
    errorLabel_->setFont(bold);
    layout->addWidget(errorLabel_);
    backupLabel_ = new QLabel(this);
    backupLabel_->setObjectName(QStringLiteral("BackupLabel"));
    backupLabel_->setWordWrap(true);
    backupLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(backupLabel_);

    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("CloseButton"));
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close_);
    layout->addLayout(row);
    CloseOnEscape(this);
}

void WriteECUResults::Start(const QString& backupPath, const QString& backupError, bool environmentRead)
{
    info_->clear();
    close_->setEnabled(false);
    // Shows the summary for zero errors before any report line arrives.
    errorLabel_->setText(ErrorSummary(0));
    // A backup error wins over a path, so with both given only the error shows. With neither, the
    // line is empty unless the environment read was suppressed.
    if (!backupError.isEmpty())
        backupLabel_->setText(QStringLiteral("The ECU's configuration could not be saved before writing (%1). "
                                             "Nothing was written.").arg(backupError));
    else if (!backupPath.isEmpty())
        backupLabel_->setText(QStringLiteral("The configuration before writing is saved in %1 "
                                             "(load it and write it to undo).").arg(QDir::toNativeSeparators(backupPath)));
    else
        backupLabel_->setText(environmentRead ? QString()
                                              : QStringLiteral("No backup: the environment reading was suppressed."));
}

void WriteECUResults::AppendLine(const QString& reportLine) { info_->appendPlainText(reportLine); }

void WriteECUResults::SetSummary(const QString& text) { errorLabel_->setText(text); }

void WriteECUResults::Done(const RestoreOutcome& outcome)
{
    // For an aborted restore, nothing is added to the report and only the summary is replaced;
    // Close is enabled again in both branches.
    if (!outcome.Aborted()) {
        info_->appendPlainText(QStringLiteral("----- DONE ------"));
        if (!outcome.stopReason.isEmpty())
            info_->appendPlainText(QStringLiteral("The restore ended early: %1; the lines after it were not written.")
                                       .arg(outcome.stopReason));
        // Only one store line is written, tried in this order: stored, refused with the ECU's
        // status, sent but not confirmed, or not sent, with its reason.
        if (outcome.stored)
            info_->appendPlainText(QStringLiteral("The values are stored (1,WEE,103)."));
        else if (outcome.StoreRefused())
            info_->appendPlainText(QStringLiteral("The ECU refused storing the values (1,WEE,103): %1.").arg(outcome.storeStatus));
        else if (outcome.storeSent)
            info_->appendPlainText(QStringLiteral("The ECU did not confirm storing the values (1,WEE,103)."));
        else
            info_->appendPlainText(QStringLiteral("The values were not stored: %1.").arg(outcome.notStoredReason));
        QApplication::beep();
        // Replaces the running summary with the final one, e.g. ErrorSummary(3) followed by "
        // DONE !".
        errorLabel_->setText(ErrorSummary(outcome.counts.errors) + QStringLiteral("    DONE !"));
    } else {
        errorLabel_->setText(QStringLiteral("Nothing was written."));
    }
    close_->setEnabled(true);
    // The keyboard focus goes to Close, the only control left to use.
    close_->setFocus();
}

QString WriteECUResults::ReportText() const { return info_->toPlainText(); }
QString WriteECUResults::SummaryText() const { return errorLabel_->text(); }

void WriteECUResults::closeEvent(QCloseEvent* event)
{
    // The write runs to its end; the window stays until then.
    if (!close_->isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace corvane
