#pragma once
// The label printer beside DymoPrint: every queue of the print system, the Dymo LabelWriter ones
// first, with the configured one (or the first LabelWriter) chosen, and a line that says where
// the last label went or why none can go.
#include "teststand/PrintQueues.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace corvane::stand {

class LabelPrinterChoice : public QWidget {
    Q_OBJECT
public:
    explicit LabelPrinterChoice(QWidget* parent = nullptr);

    // The queues to offer, `configured` chosen when it is one of them. A configured queue the
    // system does not have stays listed, marked, so that the operator sees which one is meant.
    void Fill(const QueueList& list, const QString& configured);
    // The queue chosen; empty when none is.
    QString Chosen() const;
    // The line under the list: where the last label went, or what is wrong.
    void Tell(const QString& text);
    QString Told() const;

Q_SIGNALS:
    // The operator chose another queue.
    void Changed(const QString& name);

private:
    QComboBox* combo_ = nullptr;
    QLabel* status_ = nullptr;
    bool filling_ = false;
};

} // namespace corvane::stand
