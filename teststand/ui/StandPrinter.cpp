/*
 * Prints the stand's test report and its labels. PrintReport draws the report with a Page helper,
 * which keeps the current line's y in device pixels and converts millimetres at the printer's
 * resolution, and then adds a chart page. PrintReportWithDialog preselects a queue or a PDF file
 * and asks. A PDF is then written through PrintFile, while for a queue a PDF of the queue's page
 * is rendered into a temporary directory and submitted to the print system. CupsLabelAddIn prints
 * labels to a queue or to a PDF file; its calls go Create, GetDymoPrinters, Open, SetField,
 * StartPrintJob, Print, EndPrintJob, with the last problem in error_.
 */
#include "teststand/ui/StandPrinter.h"

#include "common/Notifier.h"
#include "teststand/ProtocolCsv.h"
#include "teststand/ThrustFigures.h"
#include "teststand/ui/ThrustChart.h"
#include "widgets/PrintFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSvgRenderer>

#include <cmath>

// Resources of a static library are registered by hand.
static void InitTestStandResources() { Q_INIT_RESOURCE(TestStand); }
// Q_INIT_RESOURCE has to be used outside any namespace, so these two wrappers stay at file scope
// and are called from InitResources.
static void InitShellPictures() { Q_INIT_RESOURCE(Shell); }

namespace corvane::stand {

namespace {

void InitResources()
{
    // A function-local static is initialised once, so however many reports and labels are printed,
    // the resources are registered a single time.
    static const bool done = [] {
        InitTestStandResources();
        InitShellPictures();
        return true;
    }();
    Q_UNUSED(done);
}

class Page {
public:
    // The resolution is read once; at 600 dpi, for example, Mm(10) is 236.2 pixels.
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
    // Measured against the printer, so the height is in device pixels like y.
    double LineHeight() const { return QFontMetricsF(painter.font(), &printer_).lineSpacing(); }
    // Text at (x mm, current y); the current line moves down by one line. A TAB goes on to the
    // next stop, every 14 mm from the start of the line.
    void Line(double xMm, const QString& text)
    {
        const QFontMetricsF metrics(painter.font(), &printer_);
        const double start = Mm(xMm);
        // Worked stops, measured from start: a part ending at 5 mm gives floor(6/14)+1 = 1 stop,
        // 14 mm; one ending at 13.5 mm gives floor(14.5/14)+1 = 2 stops, 28 mm.
        const double stop = Mm(14);
        double x = start;
        const QStringList parts = text.split(u'\t');
        for (int i = 0; i < parts.size(); ++i) {
            // y is the top of the line, so the baseline lies one ascent below it.
            painter.drawText(QPointF(x, y + metrics.ascent()), parts[i]);
            x += metrics.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size())
                x = start + (std::floor((x + Mm(1) - start) / stop) + 1) * stop; // at least 1 mm apart
        }
        y += LineHeight();
    }
    void At(double xMm, double yMm, const QString& text)
    {
        // y is set from the top of the page, after which Line moves it down as usual.
        y = Mm(yMm);
        Line(xMm, text);
    }
    // The page height is taken from the paper's edge, as PrintReport prints with setFullPage, less
    // a 15 mm bottom margin.
    double Bottom() const { return printer_.pageLayout().fullRectPixels(int(dpi_)).height() - Mm(15); }

    QPrinter& printer_;
    double dpi_;
    QPainter painter;
    double y = 0;
};

QString Picture(const QString& name) { return QStringLiteral(":/shell/%1.svg").arg(name); }

// The page after the report: the thrust chart of the rows and the run's key figures.
void ChartPage(QPrinter& printer, Page& page, const PrintValues& v)
{
    QPainter& p = page.painter;
    printer.newPage();
    // The rows are read back through ProtocolToCsv with the protocol title line in front, so the
    // chart and figures see the values as a saved protocol gives them.
    const QList<RowValues> rows =
        ProtocolToCsv(TitleLine(v.columns, TitleKind::Protocol) + u'\n' + v.rows.join(u'\n')).values;
    // A decimal comma is accepted, "1,5" as 1.5; a text that is not a number gives 0.
    const double rated = QString(v.ratedThrust).replace(u',', u'.').toDouble();
    page.SetFont(QStringLiteral("Arial"), 14);
    page.At(15, 15, QStringLiteral("Thrust curve, SN#: ") + v.serialNumber + QStringLiteral(" , Type: ") + v.ecuType);
    // The chart across the page, 180 x 110 mm, laid out at 720 x 440 and drawn at 300 dpi.
    const QSize size(720, 440);
    ThrustChart chart;
    chart.resize(size);
    chart.SetRatedThrust(rated);
    for (const RowValues& row : rows)
        chart.Add(row);
    // The factor is 180 mm at 300 dpi over the 720-unit layout width, 2126 / 720, about 2.95.
    const QPixmap picture = chart.Pixmap(size, 180 / 25.4 * 300 / size.width());
    // The whole pixmap is scaled into the 180 x 110 mm frame, 28 mm from the top of the page.
    p.drawPixmap(QRectF(page.Mm(15), page.Mm(28), page.Mm(180), page.Mm(110)), picture, QRectF(picture.rect()));
    page.SetFont(QStringLiteral("Arial"), 10);
    page.At(15, 145, QStringLiteral("Key figures:"));
    page.y += page.Mm(2);
    for (const QString& line : ThrustFigureLines(ComputeThrustFigures(rows, rated)))
        page.Line(20, line);
}

} // namespace

bool PrintReport(QPrinter& printer, const PrintValues& v)
{
    InitResources();
    // With the full page, every millimetre position below is measured from the paper's corner, not
    // from the printable area.
    printer.setFullPage(true);
    Page page(printer);
    // When the painter cannot start on the printer, nothing is drawn and the report fails.
    if (!page.painter.begin(&printer))
        return false;
    QPainter& p = page.painter;
    p.setPen(Qt::black);

    // 6. The engine picture first, under the texts, top left at (10, 10).
    for (const QString& name : ReportPictures(v.ecuType)) {
        // Each picture of the type is drawn at the same corner; a picture that cannot be loaded is
        // skipped.
        QSvgRenderer svg(Picture(name));
        if (!svg.isValid())
            continue;
        QSizeF size = svg.defaultSize();
        // Scaled to fit within 55 x 27 mm, keeping its proportions.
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
    // The blank line and the limits line get their own checks, so the limits may open a new page.
    page.Line(20, QString());
    room();
    page.Line(20, ReportLimitsLine(v));
    // The chart page uses the same painter, and the report's result is whether the painter ends
    // without error.
    ChartPage(printer, page, v);
    return p.end();
}

void PreselectReportPrinter(QPrinter& printer, const QueueList& list, const QString& last)
{
    // With a queue, native output goes to it; without one, a PDF named testreport.pdf in the
    // documents folder, unless a file name is already set.
    const QString name = PickReportPrinter(list, last);
    if (!name.isEmpty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
        // The queue's own media, not the size the printer object starts with.
        if (const PrintQueue* queue = list.Find(name); queue && queue->media)
            printer.setPageSize(QPageSize(queue->media->size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
        return;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (printer.outputFileName().isEmpty())
        printer.setOutputFileName(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                      .filePath(QStringLiteral("testreport.pdf")));
}

void PrintReportWithDialog(QWidget* parent, const PrintValues& values, Notifier& notifier, PrintSystem& system,
                           QString& lastPrinter, const std::function<bool(QPrinter&)>& ask)
{
    // The queue list is read once, for the preselection and for the stopped state in the final
    // message.
    const QueueList queues = system.Queues();
    const QString title = ReportJobTitle(values);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    PreselectReportPrinter(printer, queues, lastPrinter);
    // A given ask callback takes the dialog's place; false from it, like Cancel, prints nothing.
    if (ask) {
        if (!ask(printer))
            return;
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("CMDialog"));
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // A PDF, preselected or chosen in the dialog as print to file, is committed only after the
    // report was rendered; with no commit error, a failure is reported as the printer not
    // starting.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        PrintFile file(printer); // the dialog's "print to file"
        QString error;
        if (PrintReport(printer, values) && file.Commit(&error))
            notifier.Message(QStringLiteral("Logdata printed (system printer)!\n") + file.Target());
        else if (!error.isEmpty())
            notifier.Message(QStringLiteral("The report was not written to %1: %2").arg(file.Target(), error));
        else
            notifier.Message(QStringLiteral("The printer could not be started; nothing was printed."));
        return;
    }
    // A queue: the report goes to it as a PDF of the queue's page, so that the print system's
    // answer (a job id or a refusal) is known.
    const QString queue = printer.printerName();
    // The queue is remembered even when rendering or submitting below fails.
    lastPrinter = queue;
    const QString notPrinted = QStringLiteral("Logdata not printed (system printer)!\n");
    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
    // The PDF takes the page layout chosen for the queue.
    pdf.setPageLayout(printer.pageLayout());
    pdf.setDocName(title);
    // When the directory cannot be made, nothing is rendered.
    if (!dir.isValid() || !PrintReport(pdf, values)) {
        notifier.Message(notPrinted + QStringLiteral("The report could not be rendered for %1.").arg(queue));
        return;
    }
    // The dialog's copy count goes to the print system, not into the PDF.
    const JobResult job = system.Submit(queue, pdf.outputFileName(), title, printer.copyCount());
    if (!job.Printed()) {
        notifier.Message(notPrinted + queue + QStringLiteral(": ") + job.reason);
        return;
    }
    const PrintQueue* known = queues.Find(queue);
    notifier.Message(QStringLiteral("Logdata printed (system printer)!\n") + JobText(queue, job, known && known->stopped));
}

namespace {

// The smallest type a frame's lines are shrunk to.
constexpr double kMinLabelPoints = 3;

// A size held upright and the orientation that gives it back.
QPageLayout PageOf(const QSizeF& mm)
{
    // E.g. 54 x 25 mm becomes a 25 x 54 mm page in landscape; ExactMatch keeps the size as given
    // instead of snapping it to a standard one.
    const QSizeF upright(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height()));
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QStringLiteral("Label"), QPageSize::ExactMatch),
                       mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QFont LabelFont(const LabelFrame& frame, double points)
{
    QFont font(frame.family);
    font.setPointSizeF(points);
    // A fixed-width hint for families whose names contain Mono or Courier, so a fallback font is
    // fixed-width too.
    if (frame.family.contains(QLatin1String("Mono"), Qt::CaseInsensitive) || frame.family.contains(QLatin1String("Courier"), Qt::CaseInsensitive))
        font.setStyleHint(QFont::TypeWriter);
    return font;
}

// One frame of the label with its lines set: the type as large as the layout asks (within
// the scale the printable area allows) and small enough that the widest line fits.
struct SetFrame {
    QRectF rect; // device pixels, label coordinates
    QFont font;
    double lineHeight = 0;
    double ascent = 0;
    QStringList lines;
    // At least one line; the 0.01 keeps a frame exactly n lines high at n after rounding, e.g. 100
    // px over 25 px lines gives 4.
    int LinesThatFit() const { return std::max(1, int(std::floor((rect.height() + 0.01) / lineHeight))); }
};

std::optional<SetFrame> Set(const LabelFrame& frame, const QRectF& rect, double scale, const QStringList& lines, QPaintDevice* device,
                            QString* error)
{
    SetFrame set{rect, {}, 0, 0, lines};
    // The layout's size times the scale, never below the minimum.
    double points = std::max(kMinLabelPoints, frame.points * scale);
    for (;;) {
        set.font = LabelFont(frame, points);
        const QFontMetricsF metrics(set.font, device);
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        set.lineHeight = metrics.lineSpacing();
        set.ascent = metrics.ascent();
        if (widest <= rect.width())
            return set;
        // Even the minimum size is too wide, so the frame cannot be set.
        if (points <= kMinLabelPoints) {
            *error = QStringLiteral("The %1 lines are wider than the label even in %2 pt type: clear some of the columns.")
                         .arg(frame.name == QLatin1String("TESTDATA") ? QStringLiteral("test data") : QStringLiteral("header"))
                         .arg(kMinLabelPoints);
            return std::nullopt;
        }
        points = std::max(kMinLabelPoints, points * std::min(0.97, rect.width() / widest));
    }
}

QStringList FieldLines(const QString& text)
{
    // A trailing CRLF leaves an empty last part, which is dropped; an empty text stays one empty
    // line.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void DrawLines(QPainter& painter, const SetFrame& frame, const QStringList& lines)
{
    painter.setFont(frame.font);
    // The first baseline lies one ascent below the frame's top.
    double y = frame.rect.top() + frame.ascent;
    for (const QString& line : lines) {
        painter.drawText(QPointF(frame.rect.left(), y), line);
        y += frame.lineHeight;
    }
}

} // namespace

// With a print system the add-in prints to a queue; the second form writes a PDF file and leaves
// system_ null.
CupsLabelAddIn::CupsLabelAddIn(PrintSystem& system, const QString& printerName) : system_(&system), configured_(printerName) {}

CupsLabelAddIn::CupsLabelAddIn(const QString& pdfPath, std::optional<MediaArea> media) : pdfPath_(pdfPath), media_(media) {}

CupsLabelAddIn::~CupsLabelAddIn() = default;

bool CupsLabelAddIn::Create()
{
    // A PDF file needs no print system.
    if (!system_)
        return true;
    queues_ = system_->Queues();
    if (!queues_.answered)
        error_ = NoPrintSystemText(queues_.reason);
    return queues_.answered;
}

QString CupsLabelAddIn::GetDymoPrinters()
{
    // For a PDF file the printer is named "PDF".
    if (!system_)
        return QStringLiteral("PDF");
    // The queue's media replaces any earlier one only when the queue is listed.
    const LabelPrinterPick pick = PickLabelPrinter(queues_, configured_);
    queue_ = pick.name;
    error_ = pick.problem;
    if (const PrintQueue* queue = queues_.Find(queue_))
        media_ = queue->media;
    return queue_;
}

bool CupsLabelAddIn::Open(const QString& layoutPath)
{
    // Registered first so that a resource path can be opened.
    InitResources();
    const QString path = layoutPath.isEmpty() ? kDefaultLabelLayout : layoutPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Cannot read the label layout %1.").arg(path);
        // A failed read drops an earlier layout, so the print calls refuse.
        layout_.reset();
        return false;
    }
    layout_ = ParseLabelLayout(QString::fromUtf8(file.readAll()), &error_);
    return layout_.has_value();
}

bool CupsLabelAddIn::SetField(const QString& name, const QString& text)
{
    // The text is kept even for a name without a frame, and false is returned for it.
    fields_[name] = text;
    return layout_ && layout_->Frame(name);
}

bool CupsLabelAddIn::StartPrintJob()
{
    if (!layout_)
        return false;
    // The previous job's files and result are cleared, so Destination does not report an older
    // job.
    pdfFile_.reset();
    jobDir_.reset();
    job_ = {};
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    if (system_) {
        // A queue has to have been picked by GetDymoPrinters first.
        if (queue_.isEmpty())
            return false;
        jobDir_ = std::make_unique<QTemporaryDir>();
        printer_->setOutputFileName(jobDir_->filePath(QStringLiteral("label.pdf")));
    } else {
        printer_->setOutputFileName(pdfPath_);
        pdfFile_ = std::make_unique<PrintFile>(*printer_);
    }
    printer_->setDocName(title_.isEmpty() ? QStringLiteral("Corvane label") : title_);
    printer_->setFullPage(true);
    // The page is the media as the queue holds it (the label's own size for a PDF file).
    printer_->setPageLayout(PageOf(media_ ? media_->size : layout_->size));
    return true;
}

bool CupsLabelAddIn::Print(int copies, bool showDialog)
{
    Q_UNUSED(showDialog);
    if (!printer_ || !layout_)
        return false;
    copies_ = copies;
    const double dpi = printer_->resolution();
    auto px = [dpi](double mm) { return mm * dpi / 25.4; };
    const QSizeF media = media_ ? media_->size : layout_->size;
    // Without media the whole label is printable.
    const QRectF printable = media_ ? media_->printable : QRectF(QPointF(0, 0), media);
    // A label that runs across the media is drawn turned a quarter clockwise: label x runs down
    // the page, label y from the page's right edge to the left.
    const bool turned = (layout_->size.width() > layout_->size.height()) != (media.width() > media.height());
    // The printable area in label coordinates: on 25 x 54 mm media, printable (1, 2, 23, 50) gives
    // x 2, y 25 - 24 = 1, 50 wide, 23 high.
    const QRectF area = turned ? QRectF(printable.top(), media.width() - printable.right(), printable.height(), printable.width())
                               : printable;
    // The layout's frames, moved and made smaller (never larger) until all of them lie in the area.
    QRectF used;
    for (const LabelFrame& frame : layout_->frames)
        used = used.isNull() ? frame.rect : used.united(frame.rect);
    double scale = 1;
    QPointF shift(0, 0);
    // Frames within the area are drawn as laid out; otherwise they are scaled, e.g. 60 mm wide
    // into 50 mm by 0.833, and their top left moved to the area's.
    if (!area.contains(used)) {
        scale = std::min({1.0, area.width() / used.width(), area.height() / used.height()});
        shift = area.topLeft() - used.topLeft() * scale;
    }
    auto place = [&](const QRectF& mm) {
        return QRectF(px(mm.x() * scale + shift.x()), px(mm.y() * scale + shift.y()), px(mm.width() * scale), px(mm.height() * scale));
    };
    // Print expects the layout to have frames named HEADER and TESTDATA.
    const LabelFrame headerFrame = *layout_->Frame(QStringLiteral("HEADER"));
    const LabelFrame dataFrame = *layout_->Frame(QStringLiteral("TESTDATA"));
    // The test data is set only when the header was, so error_ keeps the first problem.
    const std::optional<SetFrame> header =
        Set(headerFrame, place(headerFrame.rect), scale, FieldLines(fields_.value(QStringLiteral("HEADER"))), printer_.get(), &error_);
    // The test data as a table, every value under its title.
    const std::optional<SetFrame> data = header ? Set(dataFrame, place(dataFrame.rect), scale,
                                                      AlignTabs(FieldLines(fields_.value(QStringLiteral("TESTDATA")))),
                                                      printer_.get(), &error_)
                                                : std::nullopt;
    if (!data)
        return false;
    // The header goes on every label, so it has to fit once.
    if (header->lines.size() > header->LinesThatFit()) {
        error_ = QStringLiteral("The header does not fit its frame on this label (%1 of %2 lines).")
                     .arg(header->LinesThatFit())
                     .arg(header->lines.size());
        return false;
    }
    // The titles on every label; the rows that do not fit go on further labels.
    const QString titles = data->lines.value(0);
    const QStringList rows = data->lines.mid(1);
    // One line of the frame goes to the titles: a frame of 6 lines takes 5 rows, so 12 rows give
    // labels from rows 0, 5 and 10.
    const int perLabel = data->LinesThatFit() - 1;
    if (perLabel < 1 && !rows.isEmpty()) {
        error_ = QStringLiteral("The test data frame holds no row on this label.");
        return false;
    }
    QPainter painter;
    if (!painter.begin(printer_.get())) {
        error_ = QStringLiteral("The label could not be rendered.");
        return false;
    }
    painter.setPen(Qt::black);
    labels_ = 0;
    // The first label is always drawn, so with no rows one label holds the header and the titles.
    for (int first = 0; first == 0 || first < rows.size(); first += std::max(1, perLabel)) {
        if (labels_++ > 0)
            printer_->newPage();
        painter.save();
        if (turned) {
            // Moved to the page's right edge and turned a quarter clockwise, so label x runs down
            // the page.
            painter.translate(px(media.width()), 0);
            painter.rotate(90);
        }
        DrawLines(painter, *header, header->lines);
        DrawLines(painter, *data, QStringList{titles} + rows.mid(first, std::max(1, perLabel)));
        painter.restore();
    }
    if (!painter.end()) {
        error_ = QStringLiteral("The label could not be rendered.");
        return false;
    }
    // A PDF file is committed once every label is drawn.
    if (pdfFile_ && !pdfFile_->Commit(&error_))
        return false;
    return true;
}

bool CupsLabelAddIn::EndPrintJob()
{
    const bool had = printer_ != nullptr;
    const QString path = printer_ ? printer_->outputFileName() : QString();
    printer_.reset();
    pdfFile_.reset();
    // Without a job the result is false; for a PDF file, ending the job is all.
    if (!had || !system_)
        return had;
    // The label goes to the queue whole, once it is rendered; only a job id counts.
    bool ok = false;
    // A job is submitted only with a rendered, non-empty file and no problem recorded.
    if (jobDir_ && QFileInfo(path).size() > 0 && error_.isEmpty()) {
        job_ = system_->Submit(queue_, path, title_.isEmpty() ? QStringLiteral("Corvane label") : title_, copies_);
        ok = job_.Printed();
        if (!ok)
            error_ = queue_ + QStringLiteral(": ") + job_.reason;
    }
    // The temporary directory, and the label with it, goes once Submit has returned.
    jobDir_.reset();
    return ok;
}

QString CupsLabelAddIn::Destination() const
{
    if (!system_)
        return pdfPath_;
    const PrintQueue* queue = queues_.Find(queue_);
    QString text = JobText(queue_, job_, queue && queue->stopped);
    // The count is added when the rows took more than one label.
    if (labels_ > 1)
        text += QStringLiteral("; %1 labels").arg(labels_);
    return text;
}

} // namespace corvane::stand
