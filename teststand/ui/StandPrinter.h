#pragma once
// The test report on a QPrinter (a CUPS printer or a PDF file) and the label layer: the label
// printers of CUPS, a layout file, and the label drawn with QPainter on a QPrinter the size of
// the label.
#include "teststand/StandPrint.h"

#include <QMap>
#include <memory>

class QPrinter;
class QWidget;

namespace corvane {
class PrintFile;
}

namespace corvane::stand {

// The one-page report (further pages when the rows need them). False when the printer could
// not be started.
bool PrintReport(QPrinter& printer, const PrintValues& values);

// "Print": the print dialog, then the report; the outcome is told through the notifier.
void PrintReportWithDialog(QWidget* parent, const PrintValues& values, Notifier& notifier);

// The layout shipped with the program.
inline const QString kDefaultLabelLayout = QStringLiteral(":/teststand/label.lwl");

class CupsLabelAddIn : public LabelAddIn {
public:
    // `printerName`: the queue to use (empty: the first label printer CUPS reports).
    // `pdfPath`: when set, the label goes to this PDF file instead of a printer.
    explicit CupsLabelAddIn(const QString& printerName = QString(), const QString& pdfPath = QString());
    ~CupsLabelAddIn() override;

    bool Create() override;
    QString GetDymoPrinters() override;
    bool Open(const QString& layoutPath) override;
    bool SetField(const QString& name, const QString& text) override;
    bool StartPrintJob() override;
    bool Print(int copies, bool showDialog) override;
    bool EndPrintJob() override;

    QString LastError() const { return error_; }
    // The label printers of CUPS: queues whose make and model name a label writer, and the
    // configured queue.
    static QStringList LabelPrinters(const QString& configured);

private:
    QString printerName_;
    QString pdfPath_;
    std::optional<LabelLayout> layout_;
    QMap<QString, QString> fields_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PrintFile> pdfFile_; // the label's PDF, put in place whole
    QString error_;
};

} // namespace corvane::stand
