#pragma once
// "GPS-Data Display": fix, satellites, position, time, altitude with its statistics, ground
// speed, course, distance, radius and acceleration, as the live poll cycle decodes them.
#include <QWidget>

class QLabel;

namespace corvane {

class NumLed;
struct GpsDisplay;

class GPSData : public QWidget {
    Q_OBJECT
public:
    explicit GPSData(QWidget* parent = nullptr);
    void Show(const GpsDisplay& gps);

protected:
    void closeEvent(QCloseEvent* event) override;

Q_SIGNALS:
    void AltitudeClicked(); // min and max restart from the altitude shown
    void Closed();          // "Close" hid the window

private:
    QLabel* fix_;
    QLabel* sat_;
    QLabel* lat_;
    QLabel* lon_;
    QLabel* time_;
    QLabel* altMin_;
    QLabel* altMax_;
    QLabel* altDelta_;
    QLabel* maxG_;
    NumLed* altitude_;
    NumLed* groundSpeed_;
    NumLed* course_;
    NumLed* distance_;
    NumLed* maxRadius_;
    NumLed* gForce_;
};

} // namespace corvane
