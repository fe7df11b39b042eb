#pragma once
// What the flight log graph draws: four tracks on two y axes, made from a log's samples.
// Tracks 0 and 1 belong to axis 0 ("Track 1"), tracks 2 and 3 to axis 1 ("Track 2"). Every
// sample is drawn, the first at x = 0, for a downloaded log and a loaded file alike.
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace corvane {

// The five pairs of log columns the menus "Track 1" and "Track 2" offer, in menu order.
enum class GraphPair { Rpms, AirSpeed, Egt, Voltage, RC };

struct PairInfo {
    const char* menuText;   // "Set/Real Rpm" ...
    const char* cliName;    // "rpm" ...
    const char* first;      // caption of the first track
    int firstColumn;
    const char* second;     // caption of the second track ("---" for EGT)
    int secondColumn;       // -1: no points
};
const PairInfo& InfoOf(GraphPair pair);
// The pair named by its CLI name ("rpm", "airspeed", "egt", "voltage", "rc").
std::optional<GraphPair> PairByName(const QString& name);
constexpr std::array<GraphPair, 5> kAllPairs{GraphPair::Rpms, GraphPair::AirSpeed, GraphPair::Egt,
                                             GraphPair::Voltage, GraphPair::RC};

struct GraphTrack {
    QString caption;
    QVector<double> x;
    QVector<double> y;
};

struct GraphAxis {
    std::array<GraphTrack, 2> tracks;
    double yMin = 0;
    double yMax = 0.1;
};

struct GraphData {
    std::array<GraphAxis, 2> axes;
    double xMax = 0; // the x span is 0 to the last x drawn
    int sampleCount = 0;
    bool Empty() const { return sampleCount == 0; }
};

// The overview ("Show Graphics"): speed and set speed on axis 0, EGT on axis 1. Nothing (an
// empty optional) for fewer than three samples, as a download of six lines or fewer.
std::optional<GraphData> OverviewGraph(const QStringList& samples);

// One pair operation on axis `sel` (0 or 1): its two tracks and the axis's y range by the
// pair range rules; the other axis of `graph` stays as it is.
void ShowPair(GraphData& graph, const QStringList& samples, GraphPair pair, int sel);

// The y range of a pair: base track × 1.05 / × 0.9, second track × 1.05 / × 0.95, widened to
// cover both; a range of zero height becomes Min .. Min + 0.1. Empty tracks count as 0. For
// negative values the margins still lie outside the curve (-20 gives -22, not -18).
std::pair<double, double> PairRange(const QVector<double>& base, const QVector<double>& second, bool withSecond);

} // namespace corvane
