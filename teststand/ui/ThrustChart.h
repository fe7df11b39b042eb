#pragma once
// The thrust curve of the current run in the TestRun window: thrust F and corrected thrust
// F_COR against the engine speed, the rated thrust as a line, and EGT and pump voltage on a
// second axis. Every measurement adds one point; a figure without reading adds none.
#include "teststand/StandProtocol.h"

#include <QWidget>

class QCustomPlot;

namespace corvane {

class ThrustChart : public QWidget {
    Q_OBJECT
public:
    explicit ThrustChart(QWidget* parent = nullptr);

    void Add(const stand::RowValues& values);
    void SetRatedThrust(double newtons);
    void Clear();
    int Points() const { return points_; }

private:
    void Rescale();

    QCustomPlot* plot_;
    int points_ = 0;
    double rated_ = 0;
};

} // namespace corvane
