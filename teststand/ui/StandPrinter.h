#pragma once
// The test report and the label drawn with QPainter into PDFs: a PDF file chosen by the operator,
// or a PDF of a queue's page handed to the print system, so that a refused job is known.
#include "teststand/PrintQueues.h"
#include "teststand/StandPrint.h"

#include <QMap>
#include <functional>
#include <memory>

class QPrinter;
class QTemporaryDir;
class QWidget;

namespace corvane {
class PrintFile;
}

namespace corvane::stand {

// The one-page report (further pages when the rows need them), then a page with the thrust
// chart and the run's key figures. False when the printer could not be started.
bool PrintReport(QPrinter& printer, const PrintValues& values);

// Sets the printer the report dialog offers first: the last report printer, else the system
// default, else the first queue that is not a label printer, else print to file (a PDF beside
// the protocols).
void PreselectReportPrinter(QPrinter& printer, const QueueList& list, const QString& last);

// "Print": the print dialog, then the report rendered to a PDF of the chosen queue's page and
// handed to the print system, or written to the chosen file; the outcome is told through the
// notifier. `lastPrinter` is the queue chosen the last time; it becomes the one chosen now.
// `ask` stands in for the dialog (tests); it gets the pre-selected printer.
void PrintReportWithDialog(QWidget* parent, const PrintValues& values, Notifier& notifier, PrintSystem& system,
                           QString& lastPrinter, const std::function<bool(QPrinter&)>& ask = {});

// The layout shipped with the program.
inline const QString kDefaultLabelLayout = QStringLiteral(":/teststand/label.lwl");

// The label on label printers of the print system, or in a PDF file. The label is laid out
// inside the printable area of the queue's media (a layout that does not fit is moved and made
// smaller), turned when the label runs across the media, and rows that do not fit go on
// further labels; type never goes below 3 pt, and a row that is still too wide is refused.
class CupsLabelAddIn : public LabelAddIn {
public:
    // `printerName`: the queue chosen (empty: the first LabelWriter of the system).
    CupsLabelAddIn(PrintSystem& system, const QString& printerName);
    // To a PDF file; `media` stands for a queue's media (none: the label's own size, all of it
    // printable).
    explicit CupsLabelAddIn(const QString& pdfPath, std::optional<MediaArea> media = std::nullopt);
    ~CupsLabelAddIn() override;

    bool Create() override;
    QString GetDymoPrinters() override;
    bool Open(const QString& layoutPath) override;
    bool SetField(const QString& name, const QString& text) override;
    bool StartPrintJob() override;
    bool Print(int copies, bool showDialog) override;
    bool EndPrintJob() override;
    QString Problem() const override { return error_; }
    QString Destination() const override;

    // The name of the print job ("Corvane label" when none is given).
    void SetJobTitle(const QString& title) { title_ = title; }
    // The queue the label goes to, and the labels the last print took.
    QString PrinterName() const { return queue_; }
    int Labels() const { return labels_; }

private:
    PrintSystem* system_ = nullptr;
    QString configured_;
    QString pdfPath_;
    QueueList queues_;
    QString queue_;
    std::optional<MediaArea> media_;
    std::optional<LabelLayout> layout_;
    QMap<QString, QString> fields_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PrintFile> pdfFile_; // the label's PDF, put in place whole
    std::unique_ptr<QTemporaryDir> jobDir_; // the PDF handed to the print system
    int copies_ = 1;
    int labels_ = 0;
    QString title_;
    JobResult job_;
    QString error_;
};

} // namespace corvane::stand
