/*
 * Builds the flight log chart on the strip chart, fills it from a GraphData, follows the mouse
 * with a vertical cursor line and a text readout, and renders the plot to PNG or PDF bytes that
 * are written whole to a file. SetGraph keeps a copy of the data, and ResetView, ReadoutAt and
 * SampleAtPixel read that copy later, so they reflect only the last graph set. SaveGraphPicture
 * builds a throwaway chart for exports that need no window.
 */
#include "flightlog/ui/FlightGraph.h"

#include "common/WholeFile.h"
#include "common/NumberText.h"
#include "widgets/CustomPlot.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QFileInfo>
#include <QPdfWriter>
#include <cmath>

namespace corvane {

FlightGraph::FlightGraph(QWidget* parent) : StripChart(parent)
{
    setObjectName(QStringLiteral("Strip1"));
    SetXCaption(QStringLiteral("Sample"));
    QCustomPlot* plot = Plot();
    // Only the x axis drags and zooms; the y ranges stay where SetGraph or ResetView put them.
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    QCPAxisRect* rect = plot->axisRect();
    rect->setRangeDrag(Qt::Horizontal);
    rect->setRangeZoom(Qt::Horizontal);
    rect->setRangeDragAxes(QList<QCPAxis*>{plot->xAxis});
    rect->setRangeZoomAxes(QList<QCPAxis*>{plot->xAxis});
    rect->setRangeZoomFactor(0.85);
    cursor_ = new QCPItemStraightLine(plot);
    cursor_->setPen(QPen(QColor(0xe8, 0xe8, 0xe8, 160), 1, Qt::DashLine));
    cursor_->setVisible(false);
    plot->setMouseTracking(true);
    connect(plot, &QCustomPlot::mouseMove, this, &FlightGraph::OnMouseMove);
    // Zooming and dragging never leave the log's ends far behind.
    connect(plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this, plot](const QCPRange& range) {
        // The span is at least 1, so an empty log still has a range. With xMax 100: a range 150
        // wide becomes [0, 100]; [-10, 30] slides to [0, 40]; [80, 120] slides to [60, 100]. The
        // two sliding cases keep the width.
        const double span = std::max(graph_.xMax, 1.0);
        QCPRange bounded = range;
        if (bounded.size() > span) {
            bounded = QCPRange(0, span);
        } else if (bounded.lower < 0) {
            bounded = QCPRange(0, range.size());
        } else if (bounded.upper > span) {
            bounded = QCPRange(span - range.size(), span);
        }
        // Setting the range emits rangeChanged again; that second pass finds the range inside the
        // bounds and sets nothing, which is what ends the recursion.
        if (bounded != range)
            plot->xAxis->setRange(bounded);
    });
}

void FlightGraph::SetGraph(const GraphData& graph)
{
    graph_ = graph;
    // Clear comes first so the tracks of the previous graph keep none of their points.
    Clear();
    SetXSpan(0, std::max(graph.xMax, 1.0));
    for (int a = 0; a < AxisCount; ++a) {
        const GraphAxis& axis = graph.axes[a];
        for (int t = 0; t < 2; ++t) {
            // Axis a owns tracks 2a and 2a+1: the second track of axis 1 is track 3.
            const int track = 2 * a + t;
            SetTrackCaption(track, axis.tracks[t].caption);
            const GraphTrack& points = axis.tracks[t];
            for (qsizetype i = 0; i < points.x.size(); ++i)
                AddPoint(track, points.x[i], points.y[i]);
        }
        SetYRange(a, axis.yMin, axis.yMax);
    }
    // A new graph drops any cursor left from the old one and sends an empty readout.
    ShowCursor(-1);
}

void FlightGraph::ResetView()
{
    SetXSpan(0, std::max(graph_.xMax, 1.0));
    for (int a = 0; a < AxisCount; ++a)
        SetYRange(a, graph_.axes[a].yMin, graph_.axes[a].yMax);
}

QString FlightGraph::ReadoutAt(int sample) const
{
    // ShowCursor takes an empty result here as the signal to hide the cursor.
    if (sample < 0 || sample >= graph_.sampleCount)
        return QString();
    QString text = QStringLiteral("Sample %1").arg(sample);
    for (const GraphAxis& axis : graph_.axes) {
        for (const GraphTrack& track : axis.tracks) {
            // A track shorter than the log is left out of the readout past its end instead of
            // being read out of range.
            if (sample < track.y.size())
                text += QStringLiteral("   %1 %2").arg(track.caption, GeneralNumber(track.y[sample]));
        }
    }
    return text;
}

int FlightGraph::SampleAtPixel(double x) const
{
    if (graph_.sampleCount == 0)
        return -1;
    const double coord = Plot()->xAxis->pixelToCoord(x);
    const long long nearest = std::llround(coord);
    // Rounds to the nearest sample and clamps to the data. With 50 samples, coordinate 41.6 gives
    // 42, -3 gives 0 and 70 gives 49, so the cursor stays on the last sample while the mouse is
    // right of the data.
    return int(std::clamp<long long>(nearest, 0, graph_.sampleCount - 1));
}

void FlightGraph::ShowCursor(int sample)
{
    const QString text = ReadoutAt(sample);
    if (text.isEmpty()) {
        cursor_->setVisible(false);
    } else {
        // Two points with the same x at y 0 and 1 make the straight-line item vertical, and it
        // spans the whole plot height whatever the y range.
        cursor_->point1->setCoords(sample, 0);
        cursor_->point2->setCoords(sample, 1);
        cursor_->setVisible(true);
    }
    // A queued replot merges the many redraws from mouse moves into one.
    Plot()->replot(QCustomPlot::rpQueuedReplot);
    Q_EMIT ReadoutChanged(text);
}

void FlightGraph::OnMouseMove(QMouseEvent* event)
{
    // Outside the axis rectangle, over the axis labels, the cursor and the readout are cleared.
    if (!Plot()->axisRect()->rect().contains(event->pos())) {
        ShowCursor(-1);
        return;
    }
    ShowCursor(SampleAtPixel(event->position().x()));
}

namespace {

bool WriteWhole(const QString& path, const QByteArray& bytes) { return WriteWholeFile(path, bytes); }

} // namespace

bool FlightGraph::SavePngFile(const QString& path, int width, int height)
{
    const bool cursorShown = cursor_->visible();
    // The cursor is hidden for the render and restored afterwards, so an export never shows the
    // mouse line.
    cursor_->setVisible(false);
    const QPixmap picture = Plot()->toPixmap(width, height, 1.0);
    cursor_->setVisible(cursorShown);
    // Encoding into memory first means a failed PNG encoding leaves any existing file untouched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG"))
        return false;
    return WriteWhole(path, buffer.data());
}

bool FlightGraph::SavePdfFile(const QString& path, int width, int height)
{
    const bool cursorShown = cursor_->visible();
    cursor_->setVisible(false);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Corvane"));
        writer.setTitle(QStringLiteral("Flight log graph"));
        // The page is exactly width × height points with no margins, and the painter window below
        // maps one unit to one point, so the plot fills the page.
        writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QCPPainter painter;
        // If the painter cannot start, the buffer stays empty and the size check below returns
        // false without writing anything.
        if (painter.begin(&writer)) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setMode(QCPPainter::pmNoCaching);
            painter.setWindow(0, 0, width, height);
            Plot()->toPainter(&painter, width, height);
            painter.end();
        }
    }
    cursor_->setVisible(cursorShown);
    return buffer.size() > 0 && WriteWhole(path, buffer.data());
}

QString SaveGraphPicture(const GraphData& graph, const QString& path, QSize size, bool pdf)
{
    FlightGraph chart;
    chart.resize(size);
    // Never shown: the fonts follow the size through the resize event, and the plot is drawn
    // at the picture's size by the export itself.
    QResizeEvent resized(size, QSize());
    QCoreApplication::sendEvent(&chart, &resized);
    chart.SetGraph(graph);
    const bool saved = pdf ? chart.SavePdfFile(path, size.width(), size.height())
                           : chart.SavePngFile(path, size.width(), size.height());
    if (!saved)
        return QStringLiteral("Cannot write the graph to %1.").arg(QFileInfo(path).fileName());
    return QString();
}

} // namespace corvane
