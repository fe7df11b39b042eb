#pragma once
// "Corvane ECU Real Time Data Display": the live values window. It binds the instruments and
// controls to the live poll cycle (LiveCycle), which does every read, decoding and command;
// the window shows what the cycle publishes and hands operator actions to it. The chart and GPS
// windows live exactly as long as this window: created hidden with it, shown on demand.
#include "common/AddressSelectorPlacement.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace corvane {

struct AppContext;
class AirSpeedGr;
class AnalogGauge;
class CommandChannel;
class EGTGr;
class Fuel;
class GPSData;
class Led;
class LinearGauge;
class LiveCycle;
class LiveEcuAccess;
class LiveRecording;
class SettingsStore;
class NumLed;
class RpmGraphic;
class Selector;
class WorkingWindowHost;
class ToggleSwitch;
struct GpsAltitudeStats;
enum class LiveSeries;

class IstWerte : public QWidget {
    Q_OBJECT
public:
    // Builds the window; nothing is sent before Do_IstWerte.
    IstWerte(AppContext& context, GpsAltitudeStats& gpsStats, QWidget* parent = nullptr);
    IstWerte(CommandChannel& channel, LiveEcuAccess& access, GpsAltitudeStats& gpsStats, QWidget* parent = nullptr);
    ~IstWerte() override;

    // The key that sends "Stop Turbine" from anywhere in the live windows.
    static constexpr Qt::Key kEmergencyStopKey = Qt::Key_F12;
    const LiveRecording* Recording() const { return recording_.get(); }

    // The window load (pulse constants, identity line, placing the address selector), then the
    // live poll loop until the window closes; returns after the unload.
    void Do_IstWerte();

    LiveCycle& Cycle() const { return *cycle_; }
    RpmGraphic* RpmChart() const { return rpmChart_; }
    EGTGr* EgtChart() const { return egtChart_; }
    AirSpeedGr* AirSpeedChart() const { return airChart_; }
    Fuel* FuelWindow() const { return fuel_; }
    GPSData* GpsWindow() const { return gps_; }

Q_SIGNALS:
    // The window has unloaded (and closed): the main window takes the line back (buttons,
    // connection check).
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void LoadWindow();
    void Bind();
    void Refresh();
    void OnPoint(LiveSeries series, double x, double y);
    void OnRemoteSwitched(bool on);
    // A Yes/No question about handing the engine to the radio; `yes` runs on Yes.
    void AskFirst(const QString& name, const QString& question, std::function<void()> yes);
    void OnChartsCleared();
    void OnUnloaded();

    std::unique_ptr<LiveEcuAccess> ownedAccess_;
    LiveCycle* cycle_ = nullptr;
    bool unloaded_ = false;
    bool inCloseEvent_ = false;
    bool closeConfirmed_ = false; // the operator agreed to hand a running engine to the radio
    WorkingWindowHost* host_ = nullptr;
    AddressSelectorPlacement addressSelector_;
    SettingsStore* settings_ = nullptr;
    std::unique_ptr<LiveRecording> recording_;
    QLabel* recMark_ = nullptr;
    void StartRecording();
    void StopRecording();

    AnalogGauge* rpmAna_ = nullptr;
    NumLed* rpmDig_ = nullptr;
    AnalogGauge* egtAna_ = nullptr;
    NumLed* egtDig_ = nullptr;
    AnalogGauge* pumpAna_ = nullptr;
    AnalogGauge* battGauge_ = nullptr;
    AnalogGauge* airSpeedGauge_ = nullptr;
    AnalogGauge* rpmRotor_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    Led* actLed_ = nullptr;
    Led* pumpLed_ = nullptr;
    QLabel* failSafeTime_ = nullptr;
    QLabel* failSafeCount_ = nullptr;
    QLabel* turbAddress_ = nullptr;
    QLabel* typeInfo_ = nullptr;
    QLabel* staleBanner_ = nullptr; // the values shown are old: no good reply for a second
    QLabel* linkNote_ = nullptr;    // what became of the operator's commands
    QWidget* instruments_ = nullptr;
    ToggleSwitch* remote_ = nullptr;
    QLabel* pcControlWhy_ = nullptr;
    LinearGauge* throttle_ = nullptr;
    LinearGauge* trim_ = nullptr;
    QLabel* trimLabel_ = nullptr;
    Selector* aux_ = nullptr;
    ToggleSwitch* turbStart_ = nullptr;
    QLabel* stopPendingMark_ = nullptr;
    QColor rpmDigitColour_;
    QColor egtDigitColour_;
    QLabel* throttlePulse_ = nullptr;
    QCheckBox* alternate_ = nullptr;
    QCheckBox* showAirSpeed_ = nullptr;
    QCheckBox* showBattery_ = nullptr;
    QPushButton* showGps_ = nullptr;
    QPushButton* showFuel_ = nullptr;
    QPushButton* close_ = nullptr;

    RpmGraphic* rpmChart_ = nullptr;
    EGTGr* egtChart_ = nullptr;
    AirSpeedGr* airChart_ = nullptr;
    Fuel* fuel_ = nullptr;
    GPSData* gps_ = nullptr;
};

} // namespace corvane
