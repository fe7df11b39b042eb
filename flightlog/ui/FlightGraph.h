#pragma once
// The flight log chart "Strip1": the strip chart with four tracks on two y axes (tracks 0 and 1
// on the left axis, 2 and 3 on the right one) over the sample number, drawn whole from a
// GraphData. The mouse wheel zooms and dragging moves the time axis only; ResetView shows the
// whole log again; moving the mouse over the chart gives a readout of the values under it.
// Renders to PNG and PDF at any size without a display (offscreen platform).
#include "flightlog/GraphData.h"
#include "widgets/StripChart.h"

class QCPItemStraightLine;
class QMouseEvent;

namespace corvane {

class FlightGraph : public StripChart {
    Q_OBJECT
public:
    explicit FlightGraph(QWidget* parent = nullptr);

    void SetGraph(const GraphData& graph);
    const GraphData& Graph() const { return graph_; }
    // The whole log on the time axis again, after zooming or dragging.
    void ResetView();

    // The values of sample `sample`: "Sample 12   Real RPM 85000   Set RPM 86000   EGT 650".
    QString ReadoutAt(int sample) const;
    // The sample nearest to a horizontal position in the chart's pixels (-1 without data).
    int SampleAtPixel(double x) const;
    // Shows the cursor line and the readout at a sample (-1 hides them).
    void ShowCursor(int sample);

    // Whole-picture exports at width × height pixels (PDF: points). False on a file error.
    bool SavePngFile(const QString& path, int width, int height);
    bool SavePdfFile(const QString& path, int width, int height);

Q_SIGNALS:
    void ReadoutChanged(const QString& text);

private:
    void OnMouseMove(QMouseEvent* event);

    GraphData graph_;
    QCPItemStraightLine* cursor_ = nullptr;
};

// Draws `graph` on a chart of its own at `size` (PNG: pixels, PDF: points) and writes it whole to
// `path`. Empty on success, else what failed in words.
QString SaveGraphPicture(const GraphData& graph, const QString& path, QSize size, bool pdf);

} // namespace corvane
