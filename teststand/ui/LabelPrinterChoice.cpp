/*
 * Puts a caption, a list of print queues and a status line in one row. Fill rebuilds the list with
 * the combo's signals blocked and filling_ set, so Changed is only emitted for the operator's own
 * choice. Each item holds the queue name as its data, which Chosen returns; placeholder items hold
 * an empty name. Tell and Told set and read the status line.
 */
#include "teststand/ui/LabelPrinterChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace corvane::stand {

LabelPrinterChoice::LabelPrinterChoice(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Label printer:"), this);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("LabelPrinter_Combo"));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo_->setMaximumWidth(320);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LabelPrinter_Label"));
    status_->setWordWrap(true);
    status_->setMinimumWidth(160);
    status_->setMaximumWidth(420);
    row->addWidget(caption);
    row->addWidget(combo_);
    row->addWidget(status_, 1);
    connect(combo_, &QComboBox::activated, this, [this] {
        if (!filling_)
            Q_EMIT Changed(Chosen());
    });
}

void LabelPrinterChoice::Fill(const QueueList& list, const QString& configured)
{
    filling_ = true;
    const QSignalBlocker block(combo_);
    combo_->clear();
    const LabelPrinterPick pick = PickLabelPrinter(list, configured);
    // Without an answer from the print system there is one placeholder, and the list is disabled
    // below.
    if (!list.answered) {
        combo_->addItem(QStringLiteral("(no print system)"), QString());
    } else {
        // A configured queue the system lacks is listed first under its own name, so it stays
        // chosen; otherwise a placeholder comes first when no queue could be picked.
        if (!configured.isEmpty() && !list.Find(configured))
            combo_->addItem(QStringLiteral("%1 (not on this system)").arg(configured), configured);
        else if (pick.name.isEmpty())
            combo_->addItem(QStringLiteral("(choose the label printer)"), QString());
        for (const PrintQueue& queue : LabelPrinterOrder(list.queues)) {
            const QString model = queue.makeAndModel.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(queue.makeAndModel);
            combo_->addItem(queue.name + model, queue.name);
        }
    }
    // The pick's queue is chosen, or the configured name when there is none; when neither is
    // listed, findData gives -1 and the first entry is chosen.
    const int at = combo_->findData(pick.name.isEmpty() ? configured : pick.name);
    combo_->setCurrentIndex(std::max(0, at));
    // Disabled without a print system or without queues, even when a marked configured entry is
    // listed.
    combo_->setEnabled(list.answered && !list.queues.isEmpty());
    status_->setText(pick.problem);
    filling_ = false;
}

QString LabelPrinterChoice::Chosen() const { return combo_->currentData().toString(); }

void LabelPrinterChoice::Tell(const QString& text) { status_->setText(text); }

QString LabelPrinterChoice::Told() const { return status_->text(); }

} // namespace corvane::stand
