/*
 * Builds a QCustomPlot with five graphs whose positions follow the Graph enum: force and corrected
 * force as dots and the rated thrust as a dashed line on the left axis, and EGT and pump as dots
 * on the right axis, all plotted against rpm1. Add appends one point per row. Add, SetRatedThrust
 * and Clear each end in Rescale, which derives every axis range and the rated line from the
 * current data. SaveThrustChart fills an off-screen chart from rows, renders it into a memory
 * buffer as PDF vectors or a PNG, and only then writes the file in one call.
 */
#include "teststand/ui/ThrustChart.h"

#include "common/WholeFile.h"
#include "widgets/CustomPlot.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Graph positions must match the order in which the constructor adds graphs from lines[], because
// plot_->graph(k) looks graphs up by index.
enum Graph { kForce, kForceCor, kRated, kEgt, kPump };

} // namespace

ThrustChart::ThrustChart(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this))
{
    setObjectName(QStringLiteral("ThrustChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    setMinimumSize(360, 150);
    const QColor text(0xc8, 0xd0, 0xd8), grid(0x3a, 0x40, 0x48);
    plot_->setBackground(QColor(0x10, 0x12, 0x15));
    // The three axes share one style for the dark background; the right axis grid is hidden below,
    // so only the left axis grid is drawn.
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis, plot_->yAxis2}) {
        axis->setBasePen(QPen(text));
        axis->setTickPen(QPen(text));
        axis->setSubTickPen(QPen(text));
        axis->setTickLabelColor(text);
        axis->setLabelColor(text);
        axis->grid()->setPen(QPen(grid, 0, Qt::DotLine));
    }
    plot_->yAxis2->grid()->setVisible(false);
    plot_->xAxis->setLabel(QStringLiteral("Rpm (1/min)"));
    plot_->yAxis->setLabel(QStringLiteral("Thrust (N)"));
    plot_->yAxis2->setLabel(QStringLiteral("EGT (\u00B0C) / Pump (V x 100)"));
    plot_->yAxis2->setVisible(true);
    struct Line {
        const char* name;
        QColor colour;
        bool second;
        bool dots;
    } lines[] = {{"F (N)", QColor(0xff, 0xe0, 0x3a), false, true},
                 {"F_COR (N)", QColor(0xff, 0x9a, 0x1f), false, true},
                 {"Rated thrust", QColor(0x22, 0xe0, 0x4a), false, false},
                 {"EGT (\u00B0C)", QColor(0xff, 0x5a, 0x4a), true, true},
                 {"Pump (V x 100)", QColor(0x4a, 0xd8, 0xff), true, true}};
    // Entry i of lines[] becomes graph i, so this table and the Graph enum must stay in step.
    // second picks the right axis. dots gives 5-pixel discs with no connecting line; the others
    // get a dashed 1-pixel line.
    for (const Line& l : lines) {
        QCPGraph* graph = plot_->addGraph(plot_->xAxis, l.second ? plot_->yAxis2 : plot_->yAxis);
        graph->setName(QString::fromUtf8(l.name));
        graph->setPen(QPen(l.colour, l.dots ? 1.5 : 1.0, l.dots ? Qt::SolidLine : Qt::DashLine));
        if (l.dots) {
            graph->setLineStyle(QCPGraph::lsNone);
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, l.colour, 5));
        }
    }
    plot_->legend->setVisible(true);
    plot_->legend->setBrush(QColor(0x20, 0x24, 0x29));
    plot_->legend->setTextColor(text);
    plot_->legend->setBorderPen(QPen(grid));
    // Puts the legend, inset element 0, in the top left corner of the plot area.
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    // With no data yet this gives the default ranges: x from 0 to 130000, left axis to 10 and
    // right axis to 1000.
    Rescale();
}

void ThrustChart::Add(const stand::RowValues& v)
{
    // Force readings are optional and are skipped when absent. EGT and pump are always added, with
    // pump scaled by 100 to share the EGT axis, so 4.2 V plots at 420.
    if (v.force)
        plot_->graph(kForce)->addData(v.rpm1, *v.force);
    if (v.forceCor)
        plot_->graph(kForceCor)->addData(v.rpm1, *v.forceCor);
    plot_->graph(kEgt)->addData(v.rpm1, v.egt);
    plot_->graph(kPump)->addData(v.rpm1, v.pump * 100.0);
    // Counts every row, including rows that had neither force reading.
    ++points_;
    Rescale();
}

void ThrustChart::SetRatedThrust(double newtons)
{
    rated_ = newtons;
    Rescale();
}

void ThrustChart::Clear()
{
    // Also empties the rated line, which Rescale rebuilds at once.
    for (int g = 0; g < plot_->graphCount(); ++g)
        plot_->graph(g)->data()->clear();
    points_ = 0;
    Rescale();
}

void ThrustChart::Rescale()
{
    bool found = false;
    // Only the force graph sets the x range, so rows without force do not widen it. For example, a
    // highest speed of 80000 gives a top of 84000, any speed below 1000 gives 1050, and no force
    // points at all give 130000.
    const QCPRange speeds = plot_->graph(kForce)->getKeyRange(found);
    const double top = found ? std::max(speeds.upper, 1000.0) * 1.05 : 130000.0;
    plot_->xAxis->setRange(0, top);
    // The rated line is two points spanning the whole x range at rated_.
    plot_->graph(kRated)->setData(QVector<double>{0, top}, QVector<double>{rated_, rated_});
    plot_->graph(kRated)->setVisible(rated_ > 0); // none given: no line at zero
    plot_->yAxis->rescale();
    // The left axis starts at 0 and reaches the largest of 110% of the data, 120% of the rated
    // thrust, or 10. For example, data up to 200 N with a rated thrust of 250 N gives 300.
    plot_->yAxis->setRange(0, std::max({plot_->yAxis->range().upper * 1.1, rated_ * 1.2, 10.0}));
    bool second = false;
    // second turns true when EGT has points. The right axis then tops at 110% of the larger of EGT
    // and pump, but at least 100; without EGT points it stays at 1000. The pump range call reuses
    // second as its out flag.
    const QCPRange egt = plot_->graph(kEgt)->getValueRange(second);
    plot_->yAxis2->setRange(0, second ? std::max({egt.upper * 1.1, plot_->graph(kPump)->getValueRange(second).upper * 1.1, 100.0}) : 1000.0);
    // A queued replot merges the many Rescale calls made during one pass of the event loop into a
    // single redraw.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

QPixmap ThrustChart::Pixmap(QSize size, double scale)
{
    return plot_->toPixmap(size.width(), size.height(), scale);
}

void ThrustChart::Paint(QCPPainter& painter, QSize size)
{
    // Vectorised, uncached painting keeps the output as paths, as a PDF needs. The window maps
    // size onto the painter's logical coordinates.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setWindow(0, 0, size.width(), size.height());
    plot_->toPainter(&painter, size.width(), size.height());
}

QString SaveThrustChart(const QList<stand::RowValues>& rows, double ratedThrust, const QString& path, QSize size, bool pdf)
{
    // This temporary chart has no parent and is never shown; it exists only to be rendered.
    ThrustChart chart;
    chart.resize(size);
    chart.SetRatedThrust(ratedThrust);
    for (const stand::RowValues& v : rows)
        chart.Add(v);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    if (pdf) {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Corvane"));
        writer.setTitle(QStringLiteral("Thrust chart"));
        // The page is exactly size in points with no margins, so with 72 dpi one painter unit
        // equals one point and the chart fills the page.
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72); // one unit a point, so that the type keeps its size against the chart
        QCPPainter painter;
        if (painter.begin(&writer)) {
            chart.Paint(painter, size);
            // drawn is true only if painting both began and ended without error.
            drawn = painter.end();
        }
    } else {
        const QPixmap picture = chart.Pixmap(size);
        drawn = !picture.isNull() && picture.save(&buffer, "PNG");
    }
    QString error;
    // An empty buffer counts as a failure even if drawing reported success.
    if (!drawn || buffer.size() == 0)
        return QStringLiteral("Cannot draw the thrust chart.");
    // On success the function returns an empty string.
    if (!WriteWholeFile(path, buffer.data(), &error))
        return QStringLiteral("Cannot write the chart to %1: %2").arg(QFileInfo(path).fileName(), error);
    return QString();
}

} // namespace corvane
