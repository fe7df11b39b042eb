#pragma once
// A small window with one strip chart of a live value and a "Close" button that only hides it.
// The live poll cycle feeds it points with the y range to show.
#include <QWidget>

class QVBoxLayout;

namespace corvane {

class StripChart;

class LiveChartWindow : public QWidget {
    Q_OBJECT
public:
    LiveChartWindow(const QString& objectName, const QString& caption, const QString& stripName,
                    const QString& valueCaption, QWidget* parent = nullptr);

    StripChart* Strip() const { return strip_; }
    // Clears the chart and sets the x span 0..120 s.
    void ClearChart();
    void AddPoint(double x, double y, double yMin, double yMax);

protected:
    QVBoxLayout* Layout() const { return layout_; }

private:
    QVBoxLayout* layout_;
    StripChart* strip_;
};

// Points of a strip chart with the y range that spans them.
void AddChartPoint(StripChart* strip, double x, double y, double yMin, double yMax);
// Clears a strip chart and sets its x span to 0..120 s.
void ResetChart(StripChart* strip);
// The dark instrument-panel look for a window and its plain child widgets.
void ApplyPanelLook(QWidget* window);

} // namespace corvane
