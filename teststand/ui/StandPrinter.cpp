#include "teststand/ui/StandPrinter.h"

#include "common/Notifier.h"
#include "widgets/PrintFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSvgRenderer>
#include <QTextOption>

#include <cmath>

// Resources of a static library are registered by hand.
static void InitTestStandResources() { Q_INIT_RESOURCE(TestStand); }
static void InitShellPictures() { Q_INIT_RESOURCE(Shell); }

namespace corvane::stand {

void PrintReportWithDialog(QWidget* parent, const PrintValues& values, Notifier& notifier)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("CMDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintFile file(printer); // the dialog's "print to file"
    QString error;
    if (PrintReport(printer, values) && file.Commit(&error))
        notifier.Message(QStringLiteral("Logdata printed (system printer)!"));
    else if (!error.isEmpty())
        notifier.Message(QStringLiteral("The report was not written to %1: %2").arg(file.Target(), error));
    else
        notifier.Message(QStringLiteral("The printer could not be started; nothing was printed."));
}

namespace {

void InitResources()
{
    static const bool done = [] {
        InitTestStandResources();
        InitShellPictures();
        return true;
    }();
    Q_UNUSED(done);
}

class Page {
public:
    explicit Page(QPrinter& printer) : printer_(printer), dpi_(printer.resolution()) {}
    double Mm(double mm) const { return mm * dpi_ / 25.4; }

    void SetFont(const QString& family, double points, bool fixed = false)
    {
        QFont font(family);
        font.setPointSizeF(points);
        if (fixed)
            font.setStyleHint(QFont::TypeWriter);
        painter.setFont(font);
    }
    double LineHeight() const { return QFontMetricsF(painter.font(), &printer_).lineSpacing(); }
    // Text at (x mm, current y); the current line moves down by one line. A TAB goes on to the
    // next stop, every 14 mm from the start of the line.
    void Line(double xMm, const QString& text)
    {
        const QFontMetricsF metrics(painter.font(), &printer_);
        const double start = Mm(xMm);
        const double stop = Mm(14);
        double x = start;
        const QStringList parts = text.split(u'\t');
        for (int i = 0; i < parts.size(); ++i) {
            painter.drawText(QPointF(x, y + metrics.ascent()), parts[i]);
            x += metrics.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size())
                x = start + (std::floor((x + Mm(1) - start) / stop) + 1) * stop; // at least 1 mm apart
        }
        y += LineHeight();
    }
    void At(double xMm, double yMm, const QString& text)
    {
        y = Mm(yMm);
        Line(xMm, text);
    }
    double Bottom() const { return printer_.pageLayout().fullRectPixels(int(dpi_)).height() - Mm(15); }

    QPrinter& printer_;
    double dpi_;
    QPainter painter;
    double y = 0;
};

QString Picture(const QString& name) { return QStringLiteral(":/shell/%1.svg").arg(name); }

} // namespace

bool PrintReport(QPrinter& printer, const PrintValues& v)
{
    InitResources();
    printer.setFullPage(true);
    Page page(printer);
    if (!page.painter.begin(&printer))
        return false;
    QPainter& p = page.painter;
    p.setPen(Qt::black);

    // 6. The engine picture first, under the texts, top left at (10, 10).
    for (const QString& name : ReportPictures(v.ecuType)) {
        QSvgRenderer svg(Picture(name));
        if (!svg.isValid())
            continue;
        QSizeF size = svg.defaultSize();
        size.scale(page.Mm(55), page.Mm(27), Qt::KeepAspectRatio);
        svg.render(&p, QRectF(QPointF(page.Mm(10), page.Mm(10)), size));
    }
    // 1.-3. Date, title, serial number.
    page.SetFont(QStringLiteral("Arial"), 8);
    page.At(150, 5, DateTimeText(v.when));
    page.SetFont(QStringLiteral("Arial"), 20);
    page.At(70, 15, QStringLiteral("Testprotocol Aquilon ") + v.ecuType);
    page.SetFont(QStringLiteral("Arial"), 14);
    page.y += page.Mm(2);
    page.Line(70, QStringLiteral("SN#: ") + v.serialNumber + QStringLiteral(" , Type: ") + v.ecuType);
    // 4. The rule.
    p.drawLine(QPointF(page.Mm(15), page.Mm(40)), QPointF(page.Mm(200), page.Mm(40)));
    // 5. Ambient conditions.
    page.SetFont(QStringLiteral("Arial"), 10);
    page.At(15, 45, QStringLiteral("Ambient conditions:"));
    page.y += page.Mm(3);
    page.SetFont(QStringLiteral("Arial"), 8);
    for (const QString& line : ReportAmbientLines(v))
        page.Line(20, line);
    // 7. Test data.
    page.SetFont(QStringLiteral("Arial"), 10);
    page.y += page.Mm(5);
    page.Line(15, QStringLiteral("Test data:"));
    page.y += page.Mm(5);
    page.SetFont(QStringLiteral("Courier New"), 8, true);
    // The tab-separated titles and rows as one table, so every value stands under its title.
    const QStringList table = AlignTabs(QStringList{TitleLine(v.columns, TitleKind::Print)} + v.rows);
    page.Line(20, table.value(0));
    // 8. Every row; a new page when the next line would pass the bottom margin.
    auto room = [&] {
        if (page.y + page.LineHeight() > page.Bottom()) {
            printer.newPage();
            page.y = page.Mm(15);
        }
    };
    for (int r = 1; r < table.size(); ++r) {
        room();
        page.Line(20, table[r]);
    }
    // 9. The engine limits.
    room();
    page.Line(20, QString());
    room();
    page.Line(20, ReportLimitsLine(v));
    return p.end();
}

CupsLabelAddIn::CupsLabelAddIn(const QString& printerName, const QString& pdfPath)
    : printerName_(printerName), pdfPath_(pdfPath)
{
}

CupsLabelAddIn::~CupsLabelAddIn() = default;

QStringList CupsLabelAddIn::LabelPrinters(const QString& configured)
{
    QStringList names;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        const QString model = info.makeAndModel();
        if (info.printerName() == configured || model.contains(QLatin1String("label"), Qt::CaseInsensitive)
            || model.contains(QLatin1String("dymo"), Qt::CaseInsensitive))
            names << info.printerName();
    }
    return names;
}

bool CupsLabelAddIn::Create()
{
    if (!pdfPath_.isEmpty())
        return true;
    // The printing system: a CUPS server to talk to, or at least one printer it reported.
    return QFile::exists(QStringLiteral("/run/cups/cups.sock")) || QFile::exists(QStringLiteral("/var/run/cups/cups.sock"))
        || !qEnvironmentVariableIsEmpty("CUPS_SERVER") || !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString CupsLabelAddIn::GetDymoPrinters()
{
    if (!pdfPath_.isEmpty())
        return QStringLiteral("PDF");
    return LabelPrinters(printerName_).join(u'|');
}

bool CupsLabelAddIn::Open(const QString& layoutPath)
{
    InitResources();
    const QString path = layoutPath.isEmpty() ? kDefaultLabelLayout : layoutPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("cannot read the label layout %1").arg(path);
        layout_.reset();
        return false;
    }
    layout_ = ParseLabelLayout(QString::fromUtf8(file.readAll()), &error_);
    return layout_.has_value();
}

bool CupsLabelAddIn::SetField(const QString& name, const QString& text)
{
    fields_[name] = text;
    return layout_ && layout_->Frame(name);
}

bool CupsLabelAddIn::StartPrintJob()
{
    if (!layout_)
        return false;
    pdfFile_.reset();
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdfPath_.isEmpty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdfPath_);
        pdfFile_ = std::make_unique<PrintFile>(*printer_);
    } else {
        const QStringList printers = LabelPrinters(printerName_);
        const QString name = printers.contains(printerName_) ? printerName_ : printers.value(0);
        if (name.isEmpty()) {
            error_ = QStringLiteral("no label printer");
            return false;
        }
        printer_->setPrinterName(name);
    }
    printer_->setDocName(QStringLiteral("Corvane label"));
    printer_->setFullPage(true);
    // Page sizes are held upright; a label wider than high is printed across.
    const QSizeF size = layout_->size;
    const QSizeF upright(std::min(size.width(), size.height()), std::max(size.width(), size.height()));
    printer_->setPageLayout(QPageLayout(QPageSize(upright, QPageSize::Millimeter, QStringLiteral("Label"), QPageSize::ExactMatch),
                                        size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    return true;
}

bool CupsLabelAddIn::Print(int copies, bool showDialog)
{
    Q_UNUSED(showDialog);
    if (!printer_ || !layout_)
        return false;
    printer_->setCopyCount(copies);
    QPainter painter;
    if (!painter.begin(printer_.get())) {
        error_ = QStringLiteral("the label printer could not be started");
        return false;
    }
    const double dpi = printer_->resolution();
    auto mm = [dpi](double v) { return v * dpi / 25.4; };
    for (const LabelFrame& frame : layout_->frames) {
        QFont font(frame.family);
        font.setPointSizeF(frame.points);
        if (frame.family.contains(QLatin1String("Mono"), Qt::CaseInsensitive)
            || frame.family.contains(QLatin1String("Courier"), Qt::CaseInsensitive))
            font.setStyleHint(QFont::TypeWriter);
        painter.setFont(font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTabStopDistance(QFontMetricsF(font, printer_.get()).horizontalAdvance(QStringLiteral("0000000")));
        const QRectF rect(mm(frame.rect.x()), mm(frame.rect.y()), mm(frame.rect.width()), mm(frame.rect.height()));
        painter.save();
        painter.setClipRect(rect);
        QStringList lines = fields_.value(frame.name).split(QStringLiteral("\r\n"));
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        // Tab-separated test data is laid out as a table; other text as it is.
        if (frame.name == QLatin1String("TESTDATA"))
            lines = AlignTabs(lines);
        painter.drawText(rect, lines.join(u'\n'), option);
        painter.restore();
    }
    if (!painter.end())
        return false;
    if (pdfFile_ && !pdfFile_->Commit(&error_))
        return false;
    return true;
}

bool CupsLabelAddIn::EndPrintJob()
{
    const bool had = printer_ != nullptr;
    pdfFile_.reset();
    printer_.reset();
    return had;
}

} // namespace corvane::stand
