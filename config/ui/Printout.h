#pragma once
// Printing the ECU Data summary and the configuration listing: the page layout of
// config/Statistics.h drawn on a printer (CUPS) or into a PDF file.
#include <QDateTime>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace corvane {

struct PrintLayout;

// Draws the layout on a printer already set up (A4, full page); new pages as the layout asks.
bool PaintPrintout(QPrinter& printer, const PrintLayout& layout, QString* error = nullptr);

// The printout as a PDF file.
bool PrintToPdf(const QString& path, const QStringList& lines, const QString& ecuType,
                const QDateTime& now = QDateTime::currentDateTime(), QString* error = nullptr);

// "Send to Printer": the print dialog (cancel prints nothing); with no printer installed the
// printout is offered as a PDF file instead. Problems are shown in a message box.
void PrintWithDialog(QWidget* parent, const QStringList& lines, const QString& ecuType);

} // namespace corvane
