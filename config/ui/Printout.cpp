/*
 * Draws a PrintLayout from Statistics.cpp on a QPrinter. PaintPrintout converts each item's
 * millimetre position using the printer's resolution and paints the items page by page. PrintToPdf
 * and PrintWithDialog set up an A4 portrait full-page printer, build the layout, paint it and then
 * commit through PrintFile. With no printer installed, PrintWithDialog offers a PDF file instead.
 */
#include "config/ui/Printout.h"

#include "widgets/PrintFile.h"

#include "config/Statistics.h"

#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace corvane {

namespace {

// The width cap for the model picture; its height follows the picture's own proportions.
constexpr double kPictureWidthMm = 55; // left of the title, above the rule

void SetUpPage(QPrinter& printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true); // positions are measured from the paper's corner
}

// Courier is asked for as a fixed-pitch typewriter face and any other family as sans serif, so a
// substitute font still keeps the listing columns aligned.
QFont PrintFont(const QString& family, double points)
{
    QFont font(family);
    font.setStyleHint(family == QLatin1String("Courier") ? QFont::TypeWriter : QFont::SansSerif);
    if (family == QLatin1String("Courier"))
        font.setFixedPitch(true);
    font.setPointSizeF(points);
    return font;
}

} // namespace

bool PaintPrintout(QPrinter& printer, const PrintLayout& layout, QString* error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    // Device pixels per millimetre. At 1200 dpi this is 1200 / 25.4 ≈ 47.24, so the column top at
    // 45 mm is drawn at about 2126 pixels.
    const double perMm = printer.resolution() / 25.4;
    auto px = [perMm](QPointF mm) { return mm * perMm; };
    for (int page = 0; page < layout.pages; ++page) {
        // The first page exists once begin has succeeded; each later page needs newPage. A failure
        // ends the painter and the whole printout.
        if (page > 0 && !printer.newPage()) {
            if (error)
                *error = QStringLiteral("The printer could not start page %1.").arg(page + 1);
            painter.end();
            return false;
        }
        // Every page scans all items, so an item's page number alone decides where it is drawn.
        for (const PrintItem& item : layout.items) {
            if (item.page != page)
                continue;
            switch (item.kind) {
            case PrintItem::Text:
                painter.setFont(PrintFont(item.family, item.points));
                // The text box is a page width wide and 30 mm high from the item's corner.
                // TextDontClip lets longer text run past the box instead of being cut off.
                painter.drawText(QRectF(px(item.at), QSizeF(210 * perMm, 30 * perMm)),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, item.text);
                break;
            case PrintItem::Rule:
                painter.setPen(QPen(Qt::black, 0.3 * perMm));
                painter.drawLine(px(item.at), px(item.to));
                break;
            case PrintItem::Picture: {
                QSvgRenderer svg(item.text);
                // A picture that cannot be read is left out without an error.
                if (!svg.isValid())
                    break;
                const QSizeF size = svg.defaultSize();
                // The SVG's default size is taken as 96 units per inch. Example: a default width
                // of 300 gives 79.4 mm, capped to 55 mm; a default height of 150 then gives 27.5
                // mm.
                const double width = std::min(kPictureWidthMm, size.width() * 25.4 / 96);
                const double height = size.width() > 0 ? width * size.height() / size.width() : 0;
                svg.render(&painter, QRectF(px(item.at), QSizeF(width, height) * perMm));
                break;
            }
            }
        }
    }
    painter.end();
    return true;
}

bool PrintToPdf(const QString& path, const QStringList& lines, const QString& ecuType, const QDateTime& now,
                QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(QStringLiteral("Aquilon %1 Turbine-data").arg(ecuType));
    SetUpPage(printer);
    PrintFile file(printer);
    // Commit runs only after a successful paint. Either failure makes the result false, with the
    // error text set.
    return PaintPrintout(printer, LayoutPrintout(lines, ecuType, now), error) && file.Commit(error);
}

void PrintWithDialog(QWidget* parent, const QStringList& lines, const QString& ecuType)
{
    QString error;
    // Without a printer the print dialog has nothing to offer, so a PDF path is asked for instead;
    // an empty path means the user cancelled.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = QFileDialog::getSaveFileName(
            parent, QStringLiteral("No printer installed: save the printout as PDF"),
            folder + QStringLiteral("/Aquilon_%1.pdf").arg(ecuType), QStringLiteral("PDF files (*.pdf)"));
        if (path.isEmpty())
            return;
        if (!PrintToPdf(path, lines, ecuType, QDateTime::currentDateTime(), &error))
            QMessageBox::warning(parent, QStringLiteral("Print"), QStringLiteral("The PDF was not written: %1").arg(error));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    SetUpPage(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("CMDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Applied again after the dialog, which may have changed the page settings. The layout's
    // millimetre positions assume A4 portrait measured from the paper's corner.
    SetUpPage(printer);
    PrintFile file(printer); // the dialog's "print to file"
    // The printed date is the time of printing, taken after the dialog has closed.
    if (!PaintPrintout(printer, LayoutPrintout(lines, ecuType, QDateTime::currentDateTime()), &error)
        || !file.Commit(&error))
        QMessageBox::warning(parent, QStringLiteral("Print"), QStringLiteral("Nothing was printed: %1").arg(error));
}

} // namespace corvane
