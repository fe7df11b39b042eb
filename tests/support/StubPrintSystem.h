#pragma once
// A print system with the queues a test gives it: a LabelWriter 450, a LabelManager tape, an
// office printer; jobs are answered as the test says and their PDFs kept for reading.
#include "teststand/PrintQueues.h"

#include <QFile>
#include <QMarginsF>
#include <QTemporaryDir>

namespace corvane::test {

using stand::JobResult;
using stand::MediaArea;
using stand::PrintQueue;
using stand::QueueList;

constexpr double kMmPerPt = 25.4 / 72;

inline PrintQueue Queue(const char* name, const char* model, QSizeF size, QMarginsF margins, bool isDefault = false)
{
    PrintQueue queue;
    queue.name = QLatin1String(name);
    queue.makeAndModel = QLatin1String(model);
    queue.isDefault = isDefault;
    queue.media = MediaArea{size, QRectF(QPointF(margins.left(), margins.top()),
                                         QPointF(size.width() - margins.right(), size.height() - margins.bottom()))};
    return queue;
}
// The LabelWriter 450 with its shipping label: 4.32 pt at the sides, 15.36 pt at the ends.
inline PrintQueue LabelWriter()
{
    return Queue("Label450", "DYMO LabelWriter 450", QSizeF(154 * kMmPerPt, 286 * kMmPerPt),
                 QMarginsF(4.32 * kMmPerPt, 15.36 * kMmPerPt, 4.32 * kMmPerPt, 15.36 * kMmPerPt));
}
inline PrintQueue LabelManager() { return Queue("Tape12", "DYMO LabelManager PC", QSizeF(12, 100), QMarginsF(1, 1, 1, 1)); }
inline PrintQueue Office() { return Queue("Office", "Generic PDF Printer", QSizeF(210, 297), QMarginsF(4, 4, 4, 4)); }
inline QueueList Queues(QList<PrintQueue> queues)
{
    QueueList list;
    list.answered = true;
    list.queues = std::move(queues);
    return list;
}
inline QueueList NoAnswer()
{
    QueueList list;
    list.reason = QStringLiteral("Connection refused");
    return list;
}

// A print system with the queues given; jobs are answered as given and their PDFs kept.
class StubPrintSystem : public stand::PrintSystem {
public:
    StubPrintSystem(QueueList queues, JobResult job) : queues_(std::move(queues)), job_(std::move(job)) {}
    QueueList Queues() override { return queues_; }
    JobResult Submit(const QString& queue, const QString& pdfPath, const QString& title, int copies) override
    {
        Q_UNUSED(queue);
        Q_UNUSED(title);
        Q_UNUSED(copies);
        const QString kept = dir_.filePath(QStringLiteral("job%1.pdf").arg(submitted.size()));
        QFile::copy(pdfPath, kept);
        submitted << kept;
        return job_;
    }
    QStringList submitted;

private:
    QueueList queues_;
    JobResult job_;
    QTemporaryDir dir_;
};


} // namespace corvane::test
