#pragma once
// "Fuel Info": remaining fuel and fuel flow against time, the tank with its level, percentage
// and flow text, and the run time of the current or last run.
#include <QWidget>

class QLabel;

namespace corvane {

class StripChart;
class TankSlider;

class Fuel : public QWidget {
    Q_OBJECT
public:
    explicit Fuel(QWidget* parent = nullptr);

    void ClearCharts();
    void AddRestPoint(double x, double y, double yMin, double yMax);
    void AddFlowPoint(double x, double y, double yMin, double yMax);
    // Tank maximum and level with caption line 1 (percent) and line 3 (flow).
    void ShowTank(double tankSize, double level, const QString& percentText, const QString& flowText);
    void SetRunTime(const QString& text);

    StripChart* RestVolumeStrip() const { return rest_; }
    StripChart* FuelFlowStrip() const { return flow_; }
    TankSlider* FuelTank() const { return tank_; }
    QString RunTime() const;

protected:
    void closeEvent(QCloseEvent* event) override;

Q_SIGNALS:
    void Closed(); // "Close" hid the window

private:
    StripChart* rest_;
    StripChart* flow_;
    TankSlider* tank_;
    QLabel* lastRunTime_;
};

} // namespace corvane
