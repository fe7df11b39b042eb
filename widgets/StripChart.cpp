/*
 * Wraps a QCustomPlot in a plain widget. Each of the four tracks owns a QCPGraph plus a point
 * count and running y extremes in tracks_, and ranges_ keeps each y axis range exactly as set.
 * Setters change this state, then call the matching Apply or Update helper and Replot.
 * ApplyXRange, ApplyYRange and UpdateLegend turn the stored state into axis ranges, legend entries
 * and right-axis visibility. Replots are queued, so many changes in one pass of the event loop
 * draw once.
 */
#include "widgets/StripChart.h"

#include "widgets/InstrumentStyle.h"

#include <QVBoxLayout>
#include <cmath>
#include "widgets/CustomPlot.h"

namespace corvane {

using namespace InstrumentStyle;

namespace {
QColor DefaultTrackColour(int track)
{
    static const QColor colours[StripChart::TrackCount] = {
        QColor(0x3c, 0xf0, 0x5a), QColor(0xff, 0x9a, 0x1f), QColor(0x4a, 0xb4, 0xff), QColor(0xff, 0x5c, 0xd6)};
    // The track index must be 0..3; the constructor loop is the only caller.
    return colours[track];
}

void StyleAxis(QCPAxis* axis)
{
    const QColor line = FaceEdgeColour().lighter(140);
    axis->setBasePen(QPen(line, 1));
    axis->setTickPen(QPen(line, 1));
    axis->setSubTickPen(QPen(line, 1));
    axis->setTickLabelColor(TextColour());
    axis->setLabelColor(DimTextColour().lighter(120));
    axis->grid()->setPen(QPen(QColor(0x3a, 0x40, 0x47), 1, Qt::DotLine));
    axis->grid()->setSubGridVisible(false);
    axis->grid()->setZeroLinePen(QPen(QColor(0x55, 0x5c, 0x64), 1));
}
} // namespace

StripChart::StripChart(QWidget* parent)
    : QWidget(parent)
    , plot_(new QCustomPlot(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    plot_->setObjectName(QStringLiteral("StripChartPlot"));
    plot_->setAntialiasedElements(QCP::aeAll);
    plot_->setNotAntialiasedElements(QCP::aeNone);
    plot_->setBackground(QBrush(FaceColour()));
    plot_->axisRect()->setBackground(QBrush(QColor(0x0a, 0x0c, 0x0e)));
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis, plot_->yAxis2})
        StyleAxis(axis);
    plot_->xAxis2->setVisible(false);
    plot_->yAxis2->setVisible(false);
    plot_->yAxis2->setTickLabels(true);

    QCPLegend* legend = plot_->legend;
    legend->setTextColor(TextColour());
    legend->setVisible(false);
    // The legend sits in a row of its own above the plot, so it never hides the newest points.
    plot_->axisRect()->insetLayout()->take(legend);
    plot_->axisRect()->insetLayout()->simplify();
    legendRow_ = new QCPLayoutGrid;
    plot_->plotLayout()->insertRow(0);
    plot_->plotLayout()->addElement(0, 0, legendRow_);
    legendRow_->addElement(0, 0, legend);
    legendRow_->addElement(0, 1, new QCPLayoutElement(plot_)); // takes the rest of the row
    // The tiny stretch factors let the legend column and its row shrink to their content, while
    // the empty element in column 1 takes the spare width.
    legendRow_->setColumnStretchFactor(0, 0.001);
    legendRow_->setColumnStretchFactor(1, 1);
    legendRow_->setMargins(QMargins(0, 0, 0, 0));
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setBrush(Qt::NoBrush);
    legend->setBorderPen(Qt::NoPen);
    plot_->plotLayout()->setRowStretchFactor(0, 0.001);

    for (int t = 0; t < TrackCount; ++t) {
        Track& track = tracks_[t];
        // Tracks 0 and 1 start on the left axis, and tracks 2 and 3 on the right.
        track.axis = t < 2 ? 0 : 1;
        track.graph = plot_->addGraph(plot_->xAxis, YAxis(track.axis));
        track.graph->setPen(QPen(DefaultTrackColour(t), 2));
        track.graph->setLineStyle(QCPGraph::lsLine);
        // No track is in the legend until it gets a caption; UpdateLegend adds it then.
        track.graph->removeFromLegend();
    }
    for (int a = 0; a < AxisCount; ++a)
        ApplyYRange(a);
    ApplyXRange();
    UpdateFonts();
}

// Any value other than 0 gives the right axis; callers check ValidAxis first.
QCPAxis* StripChart::YAxis(int axis) const { return axis == 0 ? plot_->yAxis : plot_->yAxis2; }

void StripChart::AddPoint(int track, double x, double y)
{
    if (!ValidTrack(track) || !std::isfinite(x) || !std::isfinite(y))
        return;
    Track& t = tracks_[track];
    // The first point seeds the extremes, so the zeros of an empty track never count as data.
    if (t.count == 0) {
        t.yMax = t.yMin = y;
        t.xMax = x;
    } else {
        t.yMax = std::max(t.yMax, y);
        t.yMin = std::min(t.yMin, y);
        // xMax keeps the largest x, not the last, so a point added out of order does not pull the
        // window back.
        t.xMax = std::max(t.xMax, x);
    }
    ++t.count;
    t.graph->addData(x, y);
    // Only the first point on the right axis can change whether that axis shows, so later points
    // skip UpdateLegend.
    if (t.count == 1 && t.axis == 1)
        UpdateLegend(); // the right axis appears with its first point
    ApplyXRange();
    Replot();
}

void StripChart::ResetTrack(Track& track)
{
    track.graph->data()->clear();
    track.count = 0;
    // The zeroed extremes are what TrackMax and TrackMin report for an empty track. Callers apply
    // the ranges and replot themselves.
    track.yMax = track.yMin = track.xMax = 0;
}

void StripChart::Clear()
{
    for (Track& track : tracks_)
        ResetTrack(track);
    // With the points gone, the window may fall back to the set span, and the right axis may hide
    // again.
    ApplyXRange();
    UpdateLegend();
    Replot();
}

void StripChart::ClearAxis(int axis)
{
    if (!ValidAxis(axis))
        return;
    for (Track& track : tracks_)
        if (track.axis == axis)
            ResetTrack(track);
    ApplyXRange();
    UpdateLegend();
    Replot();
}

void StripChart::ClearTrack(int track)
{
    if (!ValidTrack(track))
        return;
    ResetTrack(tracks_[track]);
    ApplyXRange();
    UpdateLegend();
    Replot();
}

int StripChart::TrackPointCount(int track) const { return ValidTrack(track) ? tracks_[track].count : 0; }
double StripChart::TrackMax(int track) const { return ValidTrack(track) ? tracks_[track].yMax : 0; }
double StripChart::TrackMin(int track) const { return ValidTrack(track) ? tracks_[track].yMin : 0; }

void StripChart::SelectTrack(int track)
{
    if (ValidTrack(track))
        selectedTrack_ = track;
}

void StripChart::SetCaption(const QString& caption) { SetTrackCaption(selectedTrack_, caption); }

void StripChart::SetTrackCaption(int track, const QString& caption)
{
    if (!ValidTrack(track))
        return;
    tracks_[track].caption = caption;
    // The graph name is the legend text. An empty caption takes the track out of the legend.
    tracks_[track].graph->setName(caption);
    UpdateLegend();
    Replot();
}

QString StripChart::TrackCaption(int track) const { return ValidTrack(track) ? tracks_[track].caption : QString(); }

void StripChart::SetTrackAxis(int track, int axis)
{
    if (!ValidTrack(track) || !ValidAxis(axis))
        return;
    tracks_[track].axis = axis;
    // The track moves to the other axis; neither axis range changes.
    tracks_[track].graph->setValueAxis(YAxis(axis));
    UpdateLegend();
    Replot();
}

int StripChart::TrackAxis(int track) const { return ValidTrack(track) ? tracks_[track].axis : 0; }

void StripChart::SetTrackColour(int track, const QColor& colour)
{
    if (!ValidTrack(track))
        return;
    tracks_[track].graph->setPen(QPen(colour, 2));
    Replot();
}

QColor StripChart::TrackColour(int track) const { return ValidTrack(track) ? tracks_[track].graph->pen().color() : QColor(); }

void StripChart::SelectAxis(int axis)
{
    if (ValidAxis(axis))
        selectedAxis_ = axis;
}

// Only one bound of the selected axis changes. A minimum above the maximum is stored as given, and
// ApplyYRange swaps the two for drawing.
void StripChart::SetYMin(double minimum) { SetYRange(selectedAxis_, minimum, ranges_[selectedAxis_].maximum); }
void StripChart::SetYMax(double maximum) { SetYRange(selectedAxis_, ranges_[selectedAxis_].minimum, maximum); }

void StripChart::SetYRange(int axis, double minimum, double maximum)
{
    if (!ValidAxis(axis) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    ranges_[axis] = {minimum, maximum};
    ApplyYRange(axis);
    Replot();
}

double StripChart::YMin(int axis) const { return ValidAxis(axis) ? ranges_[axis].minimum : 0; }
double StripChart::YMax(int axis) const { return ValidAxis(axis) ? ranges_[axis].maximum : 0; }

void StripChart::SetAxisCaption(int axis, const QString& caption)
{
    if (!ValidAxis(axis))
        return;
    YAxis(axis)->setLabel(caption);
    UpdateLegend();
    Replot();
}

QString StripChart::AxisCaption(int axis) const { return ValidAxis(axis) ? YAxis(axis)->label() : QString(); }

void StripChart::SetXSpan(double from, double to)
{
    if (!std::isfinite(from) || !std::isfinite(to))
        return;
    // Stored as given, even reversed; ApplyXRange orders the ends.
    xFrom_ = from;
    xTo_ = to;
    ApplyXRange();
    Replot();
}

void StripChart::SetXCaption(const QString& caption)
{
    plot_->xAxis->setLabel(caption);
    Replot();
}

// Read from the axis, so the result includes any scrolling past the set span.
double StripChart::VisibleXFrom() const { return plot_->xAxis->range().lower; }
double StripChart::VisibleXTo() const { return plot_->xAxis->range().upper; }

void StripChart::ApplyXRange()
{
    double from = std::min(xFrom_, xTo_);
    double to = std::max(xFrom_, xTo_);
    if (to - from <= 0)
        to = from + 1; // a span of zero width still shows its one point
    double newest = 0;
    bool any = false;
    // newest is the largest xMax over the tracks that hold points; empty tracks are skipped.
    for (const Track& track : tracks_) {
        if (track.count == 0)
            continue;
        newest = any ? std::max(newest, track.xMax) : track.xMax;
        any = true;
    }
    // Example: with span 0..120, a newest x of 150 gives 30..150, while a newest x of 100 leaves
    // 0..120. The window only moves right of the span.
    if (any && newest > to) {
        const double width = to - from;
        to = newest;
        from = newest - width;
    }
    plot_->xAxis->setRange(from, to);
}

void StripChart::ApplyYRange(int axis)
{
    double low = std::min(ranges_[axis].minimum, ranges_[axis].maximum);
    double high = std::max(ranges_[axis].minimum, ranges_[axis].maximum);
    // A range of almost no height, relative (1e-9 of high) or absolute (1e-12), is widened on each
    // side by 5 % of |high|, or by 1 when high is 0. So 0..0 draws as -1..1 and 50..50 as
    // 47.5..52.5.
    if (high - low <= std::abs(high) * 1e-9 || high - low <= 1e-12) {
        const double pad = std::abs(high) > 0 ? std::abs(high) * 0.05 : 1.0;
        low -= pad;
        high += pad;
    }
    YAxis(axis)->setRange(low, high);
}

void StripChart::UpdateLegend()
{
    bool anyCaption = false;
    // The right axis shows when it has a label, or when a track on it has a caption or points.
    bool rightUsed = !plot_->yAxis2->label().isEmpty();
    for (const Track& track : tracks_) {
        const bool shown = !track.caption.isEmpty();
        // The hasItemWithPlottable checks keep a track from being added twice or removed when
        // absent.
        if (shown && !plot_->legend->hasItemWithPlottable(track.graph))
            track.graph->addToLegend();
        else if (!shown && plot_->legend->hasItemWithPlottable(track.graph))
            track.graph->removeFromLegend();
        anyCaption = anyCaption || shown;
        if (track.axis == 1 && (shown || track.count > 0))
            rightUsed = true;
    }
    plot_->legend->setVisible(anyCaption);
    // Hiding the row as well lets the plot take the space when no track has a caption.
    legendRow_->setVisible(anyCaption);
    plot_->yAxis2->setVisible(rightUsed);
}

void StripChart::UpdateFonts()
{
    // Text height follows the widget size within 9..15. At the 480 by 260 hint it is min(13, 14.4)
    // = 13.
    const double h = std::clamp(std::min(height() * 0.05, width() * 0.03), 9.0, 15.0);
    const QFont tickFont = SizedFont(this, h);
    const QFont labelFont = SizedFont(this, h, true);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis, plot_->yAxis2}) {
        axis->setTickLabelFont(tickFont);
        axis->setLabelFont(labelFont);
    }
    plot_->legend->setFont(tickFont);
}

void StripChart::resizeEvent(QResizeEvent* event)
{
    UpdateFonts();
    QWidget::resizeEvent(event);
}

// A queued replot draws once in the next event-loop pass, however many changes led to it.
void StripChart::Replot() { plot_->replot(QCustomPlot::rpQueuedReplot); }

} // namespace corvane
