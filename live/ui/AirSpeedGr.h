#pragma once
// "AirSpeed Graphics": the air speed against time, with the distance line under the chart.
#include "live/ui/LiveChartWindow.h"

class QLabel;

namespace corvane {

class AirSpeedGr : public LiveChartWindow {
    Q_OBJECT
public:
    explicit AirSpeedGr(QWidget* parent = nullptr);
    void SetDistanceLine(const QString& text);
    QString DistanceLine() const;

private:
    QLabel* label1_;
};

} // namespace corvane
