#pragma once
// The printers of the system (CUPS queues) as the report and the label need them: which queues
// there are, their media and printable area, and a job handed over whole so that its job id or
// the refusal is known. The window layer renders to PDF and submits through this; tests stub
// the list of queues.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

namespace corvane::stand {

struct PrintValues;

// A queue's default media: its size (width x length, as the queue holds it, in millimetres)
// and the printable area on it (from the media's top left corner).
struct MediaArea {
    QSizeF size;
    QRectF printable;
};

struct PrintQueue {
    QString name;
    QString makeAndModel;
    bool isDefault = false;
    bool stopped = false;   // the queue holds its jobs until it is started again
    std::optional<MediaArea> media;
};

struct QueueList {
    bool answered = false; // the print system answered (an empty list is then a real one)
    QString reason;        // why it did not
    QList<PrintQueue> queues;
    const PrintQueue* Find(const QString& name) const;
};

struct JobResult {
    int jobId = 0;  // 0: the job was not taken
    QString reason; // the print system's words when it was not
    bool Printed() const { return jobId > 0; }
};

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    virtual QueueList Queues() = 0;
    // Hands a PDF to a queue; the job counts only with the id the print system gives it.
    virtual JobResult Submit(const QString& queue, const QString& pdfPath, const QString& title, int copies) = 0;
};

// The CUPS server of this machine, or the one CUPS_SERVER names.
std::unique_ptr<PrintSystem> MakeCupsPrintSystem();

// A Dymo LabelWriter queue (by its make and model).
bool IsLabelWriter(const PrintQueue& queue);
// A queue whose media is a label or a tape, not a sheet: its shorter side is under 105 mm.
bool HasLabelMedia(const PrintQueue& queue);
// Every queue, the LabelWriter ones first, each group in the system's order.
QList<PrintQueue> LabelPrinterOrder(const QList<PrintQueue>& queues);

// The label printer to use: the configured queue, else the first LabelWriter. Without one,
// `problem` says why (no print system, a configured queue that is not there, none at all).
struct LabelPrinterPick {
    QString name;
    QString problem;
};
LabelPrinterPick PickLabelPrinter(const QueueList& list, const QString& configured);
// The words when the print system does not answer.
QString NoPrintSystemText(const QString& reason);

// The queue the report dialog offers first: the last report printer, else the system default,
// else the first queue that is not a label printer; empty: print to file.
QString PickReportPrinter(const QueueList& list, const QString& last);
// "Corvane test report <serial> <date>"
QString ReportJobTitle(const PrintValues& values);
QString LabelJobTitle(const PrintValues& values);
// The line under a message that tells where a job went: "<queue>, job <id>", and that it waits
// when the queue is stopped.
QString JobText(const QString& queue, const JobResult& job, bool queueStopped);

} // namespace corvane::stand
