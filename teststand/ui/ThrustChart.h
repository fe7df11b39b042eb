#pragma once
// The thrust curve of the current run in the TestRun window: thrust F and corrected thrust
// F_COR against the engine speed, the rated thrust as a line, and EGT and pump voltage on a
// second axis. Every measurement adds one point; a figure without reading adds none.
#include "teststand/StandProtocol.h"

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QWidget>

class QCustomPlot;
class QCPPainter;

namespace corvane {

class ThrustChart : public QWidget {
    Q_OBJECT
public:
    explicit ThrustChart(QWidget* parent = nullptr);

    void Add(const stand::RowValues& values);
    void SetRatedThrust(double newtons);
    void Clear();
    int Points() const { return points_; }
    // The chart laid out at `size` and drawn as a picture `scale` times as large, for pictures
    // and printouts; or drawn through `painter` (its window set to `size`), as vectors.
    QPixmap Pixmap(QSize size, double scale = 1.0);
    void Paint(QCPPainter& painter, QSize size);

private:
    void Rescale();

    QCustomPlot* plot_;
    int points_ = 0;
    double rated_ = 0;
};

// The chart of the rows with the rated thrust (0: none given) as a PNG or a PDF of `size`
// (pixels or points), written whole. An empty text, or why it was not written.
QString SaveThrustChart(const QList<stand::RowValues>& rows, double ratedThrust, const QString& path, QSize size, bool pdf);

} // namespace corvane
