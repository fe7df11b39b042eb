/*
 * Builds graph data from a log's tab-separated sample lines. Each track takes one column of every
 * sample as y and the sample's index as x. OverviewGraph fills both axes in one call, while
 * ShowPair replaces one axis with a pair from kPairs. Y ranges come from each track's largest and
 * smallest value, widened by Above and Below, and KeepOpen gives a flat range some height.
 */
#include "flightlog/GraphData.h"

#include "flightlog/LogFile.h"

#include <algorithm>

namespace corvane {

namespace {

// InfoOf indexes this table by the GraphPair value, so its rows must stay in the enum's order. The
// numbers are sample columns, and -1 makes the second track empty.
const PairInfo kPairs[] = {
    {"Set/Real Rpm", "rpm", "Rpm", 1, "SetRpm", 2},
    {"Set/Real AirSpeed", "airspeed", "TrueAirSpeed", 9, "SetAirSpeed", 10},
    {"EGT", "egt", "EGT", 3, "---", -1},
    {"Pump/Battery Voltage", "voltage", "Pump Voltage", 4, "Battery Voltage", 8},
    {"RC-Positions", "rc", "Throttle Pos", 6, "Aux Position", 7},
};

// An empty track counts as 0, which PairRange relies on.
double Largest(const QVector<double>& values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

double Smallest(const QVector<double>& values)
{
    return values.isEmpty() ? 0 : *std::min_element(values.begin(), values.end());
}

// The x of a point is the sample's index, so the first sample is drawn at 0. A negative column
// returns the caption with no points.
GraphTrack Track(const QString& caption, const QStringList& samples, int column)
{
    GraphTrack track;
    track.caption = caption;
    if (column < 0)
        return track;
    track.x.reserve(samples.size());
    track.y.reserve(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        track.x << double(i);
        track.y << SampleValue(samples[i], column);
    }
    return track;
}

// The margins of the range rules (largest × 1.05, smallest × 0.9 or × 0.95) taken away from the
// curve for negative values too, where the plain products would cut the curve off.
double Above(double largest, double factor) { return largest >= 0 ? largest * factor : largest * (2 - factor); }
// For -20 and factor 0.9 this gives -20 × 1.1 = -22, below the curve. Above(-20, 1.05) gives -20 ×
// 0.95 = -19, above it.
double Below(double smallest, double factor) { return smallest >= 0 ? smallest * factor : smallest * (2 - factor); }

// A range of zero height cannot be drawn: it opens upward by 0.1.
void KeepOpen(double& yMin, double& yMax)
{
    // The test is exact equality, so a track of only zeros gets the range 0 .. 0.1.
    if (yMax == yMin)
        yMax = yMin + 0.1;
}

} // namespace

const PairInfo& InfoOf(GraphPair pair) { return kPairs[int(pair)]; }

std::optional<GraphPair> PairByName(const QString& name)
{
    for (const GraphPair pair : kAllPairs)
        if (name.compare(QLatin1String(InfoOf(pair).cliName), Qt::CaseInsensitive) == 0)
            return pair;
    return std::nullopt;
}

std::optional<GraphData> OverviewGraph(const QStringList& samples)
{
    // With fewer than three samples there is no overview, and ExportGraph shows its message
    // instead.
    if (samples.size() < 3)
        return std::nullopt;
    GraphData graph;
    graph.sampleCount = int(samples.size());
    // The last sample's index, so 5 samples span x from 0 to 4.
    graph.xMax = double(samples.size() - 1);
    GraphAxis& speed = graph.axes[0];
    speed.tracks[0] = Track(QStringLiteral("Real RPM"), samples, 1);
    speed.tracks[1] = Track(QStringLiteral("Set RPM"), samples, 2);
    speed.yMax = std::max(Above(Largest(speed.tracks[0].y), 1.05), Above(Largest(speed.tracks[1].y), 1.05));
    // Only the real speed track sets the lower bound here, while both speed tracks set the upper
    // bound.
    speed.yMin = Below(Smallest(speed.tracks[0].y), 0.9);
    KeepOpen(speed.yMin, speed.yMax);
    GraphAxis& egt = graph.axes[1];
    egt.tracks[0] = Track(QStringLiteral("EGT"), samples, 3);
    // The overview's EGT axis has one track, so its second slot is cleared rather than left from
    // an earlier pair.
    egt.tracks[1] = GraphTrack{};
    egt.yMax = Above(Largest(egt.tracks[0].y), 1.05);
    egt.yMin = Below(Smallest(egt.tracks[0].y), 0.9);
    KeepOpen(egt.yMin, egt.yMax);
    return graph;
}

std::pair<double, double> PairRange(const QVector<double>& base, const QVector<double>& second, bool withSecond)
{
    double yMax = Above(Largest(base), 1.05);
    double yMin = Below(Smallest(base), 0.9);
    if (withSecond) {
        yMax = std::max(yMax, Above(Largest(second), 1.05));
        // The second track uses a lower margin of 0.95, and the union of both ranges is kept.
        yMin = std::min(yMin, Below(Smallest(second), 0.95));
    }
    KeepOpen(yMin, yMax);
    return {yMin, yMax};
}

void ShowPair(GraphData& graph, const QStringList& samples, GraphPair pair, int sel)
{
    const PairInfo& info = InfoOf(pair);
    // Any sel other than 1 selects axis 0.
    GraphAxis& axis = graph.axes[sel == 1 ? 1 : 0];
    axis.tracks[0] = Track(QLatin1String(info.first), samples, info.firstColumn);
    axis.tracks[1] = Track(QLatin1String(info.second), samples, info.secondColumn);
    const auto [yMin, yMax] = PairRange(axis.tracks[0].y, axis.tracks[1].y, info.secondColumn >= 0);
    axis.yMin = yMin;
    axis.yMax = yMax;
    graph.sampleCount = int(samples.size());
    // With no samples xMax stays 0 instead of -1.
    graph.xMax = samples.isEmpty() ? 0 : double(samples.size() - 1);
}

} // namespace corvane
