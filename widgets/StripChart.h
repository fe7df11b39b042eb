#pragma once
// Strip chart of up to four tracks against time on two y axes: tracks 0 and 1 on axis 0 (left),
// tracks 2 and 3 on axis 1 (right) unless moved. Points are appended with AddPoint; each track
// keeps its largest and smallest y as running values, so reading them costs nothing however long
// the run. The x span is the visible window: once a point lies past its end the window scrolls
// to keep the newest point at the right edge, keeping its width.
#include <QColor>
#include <QString>
#include <QWidget>
#include <array>

class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QCPLayoutGrid;

namespace corvane {

class StripChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int TrackCount = 4;
    static constexpr int AxisCount = 2;

    explicit StripChart(QWidget* parent = nullptr);

    // Points. Points with a non-finite coordinate are ignored.
    void AddPoint(int track, double x, double y);
    void Clear();             // every track
    void ClearAxis(int axis); // the tracks on one axis
    void ClearTrack(int track);
    int TrackPointCount(int track) const;
    // Largest and smallest y since the track was last cleared; 0 for an empty track.
    double TrackMax(int track) const;
    double TrackMin(int track) const;

    // Tracks. SetCaption works on the selected track (0 after construction).
    void SelectTrack(int track);
    int SelectedTrack() const { return selectedTrack_; }
    void SetCaption(const QString& caption);
    void SetTrackCaption(int track, const QString& caption);
    QString TrackCaption(int track) const;
    void SetTrackAxis(int track, int axis);
    int TrackAxis(int track) const;
    void SetTrackColour(int track, const QColor& colour);
    QColor TrackColour(int track) const;

    // Y ranges. SetYMin/SetYMax work on the selected axis (0 after construction). The range is
    // kept as given; a range of zero height (0 to 0) is drawn slightly widened.
    void SelectAxis(int axis);
    int SelectedAxis() const { return selectedAxis_; }
    void SetYMin(double minimum);
    void SetYMax(double maximum);
    void SetYRange(int axis, double minimum, double maximum);
    double YMin(int axis) const;
    double YMax(int axis) const;
    void SetAxisCaption(int axis, const QString& caption);
    QString AxisCaption(int axis) const;

    // X span and the part of the x axis shown now.
    void SetXSpan(double from, double to);
    double XSpanFrom() const { return xFrom_; }
    double XSpanTo() const { return xTo_; }
    double VisibleXFrom() const;
    double VisibleXTo() const;
    void SetXCaption(const QString& caption);

    QCustomPlot* Plot() const { return plot_; }

    QSize sizeHint() const override { return {480, 260}; }
    QSize minimumSizeHint() const override { return {200, 120}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Track {
        QCPGraph* graph = nullptr;
        QString caption;
        int axis = 0;
        int count = 0;
        double yMax = 0;
        double yMin = 0;
        double xMax = 0;
    };
    struct AxisRange {
        double minimum = 0;
        double maximum = 100;
    };
    static bool ValidTrack(int track) { return track >= 0 && track < TrackCount; }
    static bool ValidAxis(int axis) { return axis >= 0 && axis < AxisCount; }
    QCPAxis* YAxis(int axis) const;
    void ResetTrack(Track& track);
    void ApplyXRange();
    void ApplyYRange(int axis);
    void UpdateLegend();
    void UpdateFonts();
    void Replot();

    QCustomPlot* plot_ = nullptr;
    QCPLayoutGrid* legendRow_ = nullptr;
    std::array<Track, TrackCount> tracks_;
    std::array<AxisRange, AxisCount> ranges_;
    int selectedTrack_ = 0;
    int selectedAxis_ = 0;
    double xFrom_ = 0;
    double xTo_ = 120;
};

} // namespace corvane
