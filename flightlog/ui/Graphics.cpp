/*
 * Main window holding one FlightGraph. The Track menus rebuild one y axis from the samples the
 * samples_ callback returns at that moment, the Whole Log button resets the view, and the label
 * shows the chart's readout. Print renders the chart to a printer or to a PDF file. The chart
 * keeps the graph between operations, so ShowPair changes one axis and leaves the other as it was.
 * askPdfPath and tell hold the dialogs so they can be replaced.
 */
#include "flightlog/ui/Graphics.h"

#include "widgets/PrintFile.h"

#include "flightlog/ui/FlightGraph.h"
#include "widgets/CustomPlot.h"
#include "widgets/EscapeClose.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

Graphics::Graphics(std::function<QStringList()> samples, QWidget* parent)
    : QMainWindow(parent, Qt::Window), samples_(std::move(samples))
{
    setObjectName(QStringLiteral("Graphics"));
    setWindowTitle(QStringLiteral("Graphical Flight Data Diplay"));

    // Both menus list every pair of kAllPairs in the same order. Each action's name joins the menu
    // number and the pair's cliName, as Track1_ followed by the cliName.
    for (int sel = 0; sel < 2; ++sel) {
        QMenu* menu = menuBar()->addMenu(sel == 0 ? QStringLiteral("Track &1") : QStringLiteral("Track &2"));
        menu->setObjectName(sel == 0 ? QStringLiteral("Track1") : QStringLiteral("Track2"));
        for (const GraphPair pair : kAllPairs) {
            QAction* action = menu->addAction(QString::fromLatin1(InfoOf(pair).menuText));
            action->setObjectName(QStringLiteral("Track%1_%2").arg(sel + 1).arg(QLatin1String(InfoOf(pair).cliName)));
            // pair and sel are captured by value, so each action keeps its own pair and axis.
            connect(action, &QAction::triggered, this, [this, pair, sel] { ShowPair(pair, sel); });
        }
    }
    QMenu* print = menuBar()->addMenu(QStringLiteral("&Print"));
    print->setObjectName(QStringLiteral("Print"));
    QAction* printGraphics = print->addAction(QStringLiteral("Print Graphics"));
    printGraphics->setObjectName(QStringLiteral("PrintGraphics"));
    printGraphics->setShortcut(QKeySequence::Print);
    connect(printGraphics, &QAction::triggered, this, &Graphics::PrintGraphics);

    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(6, 6, 6, 6);
    strip_ = new FlightGraph(centre);
    layout->addWidget(strip_, 1);
    auto* bar = new QHBoxLayout;
    auto* reset = new QPushButton(QStringLiteral("&Whole Log"), centre);
    reset->setObjectName(QStringLiteral("ResetView"));
    reset->setToolTip(QStringLiteral("Show the whole log again after zooming (mouse wheel) or moving (drag) the time axis"));
    connect(reset, &QPushButton::clicked, strip_, &FlightGraph::ResetView);
    readout_ = new QLabel(centre);
    readout_->setObjectName(QStringLiteral("CursorReadout"));
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The Ignored horizontal policy lets a long readout be cut instead of widening the window.
    readout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(strip_, &FlightGraph::ReadoutChanged, readout_, &QLabel::setText);
    bar->addWidget(reset);
    bar->addWidget(readout_, 1);
    layout->addLayout(bar);
    setCentralWidget(centre);
    resize(900, 520);
    CloseOnEscape(this);

    askPdfPath = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Print Graphics to PDF"), proposed,
                                            QStringLiteral("PDF files (*.pdf)"));
    };
    tell = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
}

bool Graphics::ShowOverview()
{
    // Samples are fetched anew on each call, so the chart follows the log held now.
    const auto graph = OverviewGraph(samples_());
    if (!graph)
        return false;
    strip_->SetGraph(*graph);
    return true;
}

void Graphics::ShowPair(GraphPair pair, int sel)
{
    // The current graph is copied and only one axis is changed, so the other axis keeps its pair.
    GraphData graph = strip_->Graph();
    corvane::ShowPair(graph, samples_(), pair, sel);
    strip_->SetGraph(graph);
}

bool Graphics::PrintTo(QPrinter& printer)
{
    QCPPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    // The chart as on the screen, scaled to fill the page's width (or height) with its shape.
    const QSize chart = strip_->Plot()->size().expandedTo(QSize(640, 360));
    const QRect page = painter.viewport();
    // One scale for both directions keeps the shape. A 900 × 400 chart on a 9000 × 6000 page gives
    // min(10, 15) = 10 and a 9000 × 4000 viewport at the page's top left.
    const double scale = std::min(double(page.width()) / chart.width(), double(page.height()) / chart.height());
    painter.setViewport(page.x(), page.y(), int(chart.width() * scale), int(chart.height() * scale));
    // The window is set to the chart size, so the plot draws in its own pixel coordinates and the
    // viewport scales them.
    painter.setWindow(0, 0, chart.width(), chart.height());
    strip_->Plot()->toPainter(&painter, chart.width(), chart.height());
    return painter.end();
}

void Graphics::PrintGraphics()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(windowTitle());
    // With no printer installed, the dialog is skipped and the output goes to a PDF file; an empty
    // path is a cancel.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString path = askPdfPath(QStringLiteral("graphics.pdf"));
        if (path.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    PrintFile file(printer);
    QString error;
    // If PrintTo fails, Commit is not called. The message names Target(), or the printer when
    // Target() is empty, and adds ": " and the error only when Commit gave one.
    if (!PrintTo(printer) || !file.Commit(&error))
        tell(QStringLiteral("The graphics could not be printed on %1%2.")
                 .arg(file.Target().isEmpty() ? printer.printerName() : file.Target(),
                      error.isEmpty() ? QString() : QStringLiteral(": ") + error));
}

} // namespace corvane
