#pragma once
// The live values poll cycle behind the IstWerte window (Do_IstWerte): start-up, the loop that
// waits in the event loop for its next flag, the fast tick (4 per second) and slow tick (every
// 2 s) with their reads and decoding, the state memory, PC control of the engine, the start
// sequence, the chart series and the GPS reads. Everything shown is published in LiveDisplay
// and through signals; the window only binds widgets to it, and tests drive it without widgets.
#include "live/GpsDecoder.h"
#include "live/LiveCsv.h"
#include "live/LiveEcuAccess.h"
#include "session/PulseControl.h"
#include "live/StripSeries.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>

class QEventLoop;

namespace corvane {

class CommandChannel;
class EcuIdentity;
class LeaveQueue;
class LiveRecording;
class Reply;

// A coloured band of an analog gauge, from start to end on its scale.
struct GaugeBand {
    double start = 0;
    double end = 0;
};

enum class LiveSeries { Rpm, Egt, AirSpeed, FuelRest, FuelFlow };
constexpr int kLiveSeriesCount = 5;

// What the emergency-stop key says where no engine is under PC control.
inline constexpr char kNoEngineUnderPc[] = "F12: no engine under PC control here";

struct LiveDisplay {
    // Core speed gauge Rpm_Ana (thousand rpm) and read-out Rpm_Dig (rpm).
    double rpmNeedle = 0;
    double setRpmNeedle = 0;
    double rpmReadout = 0;
    double rpmScaleMax = 130;
    std::array<GaugeBand, 3> rpmBands{};
    // EGT_Ana / EGT_Dig, Pump_Ana, BattGauge.
    double egt = 0;
    double pump = 0;
    double battery = 0;
    // AirSpeedGauge (hidden with ShowAirSpeed on shaft-power engines).
    double airSpeed = 0;
    double airSpeedSet = 0;
    bool airSpeedVisible = true;
    // Rpm_Rotor, shaft-power engines only.
    bool rotorVisible = false;
    double rotorNeedle = 0;
    double rotorSetNeedle = 0;
    double rotorScaleMax = 0;
    std::array<GaugeBand, 2> rotorBands{};
    // Status corner.
    int stateIndex = 0;
    QString stateName;
    bool actLed = false;
    bool pumpLed = false;
    QString failSafeTime;
    QString failSafeCount;
    bool failSafeCountRed = false;
    QString turbAddress;
    QString typeInfo = QStringLiteral("Type Info");
    // Turbine control.
    bool remoteOn = false;
    double throttle = 0;     // ThrottleGauge, percent
    double trim = 0;         // TrimmGauge, percent
    int auxPosition = 0;     // AuxSwitch 0..2
    bool leversEditable = false; // input mode 2 (true) or 0
    bool turbStartOn = true;     // on: the next click asks to start
    bool turbStartVisible = false;
    QString throttlePulse = QStringLiteral("TPulse");
    bool alternate = false;      // AlternateCheck1: speed set-point mode
    bool alternateVisible = true;
    bool showAirSpeed = false;
    bool showBattery = false;
    bool showBatteryVisible = true;
    bool showGpsVisible = true;
    // Chart windows.
    QString distanceLine;   // AirSpeedGr Label1
    QString runTime = QStringLiteral("0 Min 0 Sec"); // Fuel LastRunTime
    double tankSize = 0;
    double tankLevel = 0;
    QString tankCaption;    // slider caption line 1
    QString flowText;       // slider caption line 3
    GpsDisplay gps;
    // The link: stale once no good reply came for a second (the values shown are the last
    // good ones); a note in words of what happened to the operator's commands.
    bool stale = false;
    int staleSeconds = 0;
    bool stopPending = false;
    bool foreignEcu = false; // another ECU answers on the line: no engine commands go to it
    // PC control, Start and the levers need the identity and pulse constants of the ECU now
    // connected; until then the switch is disabled and this says why.
    bool pcControlAvailable = false;
    QString pcControlWhy;
    QString linkNote;
};

class LiveCycle : public QObject {
    Q_OBJECT
public:

    LiveCycle(CommandChannel& channel, LiveEcuAccess& ecu, GpsAltitudeStats& gpsStats, QObject* parent = nullptr);
    // Where the leave lines go: queued to go out after the window has gone. Without a queue
    // they are sent before the unload ends.
    void SetLeaveQueue(LeaveQueue* queue) { leaveQueue_ = queue; }
    // How the window leaves with its leave lines (the program's working-window host), in place
    // of the queue; the queue still takes back the lines of an earlier window.
    std::function<void(const QStringList& lines)> leave;
    // Where the pulse constants and lever state of this run are kept between openings.
    void SetPcControlMemory(PcControlMemory* memory) { pcMemory_ = memory; }
    // Where each fast tick's values are recorded (none: not recorded).
    void SetRecorder(LiveRecording* recorder) { recorder_ = recorder; }
    // PC control needs this run to have read the identity and pulse constants of the ECU now
    // connected.
    bool PcControlAllowed() const;
    // PC control is on and the engine is not off: closing hands a running engine to the radio.
    bool EngineUnderPcControl() const { return display_.remoteOn && (run_.goodState != 0 || display_.rpmReadout > 0); }
    // The last unload ended PC control (the leave lines hand the ECU back to the radio).
    bool HandedBackToRadio() const { return handedBack_; }
    void RefusePcControl();
    void UpdatePcControlAvailability();
    // The lines that hand the ECU back when the window unloads, in order.
    QStringList LeaveLines() const;
    ~LiveCycle() override;

    // Window load: pulse constants (RSP), identity and its line, GPS button by mode.
    void Load();
    // Do_IstWerte: start-up, then the loop until a close request; then the leave and unload
    // steps. Returns when the window is unloaded.
    void Run();
    // From the window load until the unload at the end of the run.
    bool Running() const { return running_ || loading_; }

    // Pieces of Run, for callers that drive the cycle themselves.
    void StartUp();
    void FastTick();
    void SlowTick();
    // The unload: broadcasts that no ECU stays under PC control; happens once per run.
    void Unload();

    // Operator actions: they change what the controls show and raise the request flags only.
    void SetRemoteControl(bool on);
    void SetThrottleLever(double percent);
    void SetTrimLever(double percent);
    void SetAuxPosition(int position);
    void ClickStart();
    // The emergency-stop key: a stop whatever the button shows (kept while the line is down).
    // Without PC control it only says that there is no engine to stop from here.
    void EmergencyStop();
    void SetAlternateControl(bool on);
    void SetShowAirSpeed(bool on);
    void SetShowBattery(bool on);
    void RequestClose();
    void OpenGps();   // starts the GPS tick
    void CloseGps();  // stops it
    void ResetGpsAltitude();

    const LiveDisplay& Display() const { return display_; }
    const StripSeries& Series(LiveSeries series) const { return series_[int(series)]; }
    const PulseConstants& Pulses() const { return pulses_; }
    qint32 RpmMinInt() const { return run_.rpmMinInt; }
    qint32 RpmMaxInt() const { return run_.rpmMaxInt; }
    int LastState() const { return run_.lastState; }
    int ElapsedSec() const { return elapsedSec_; }
    int AbandonedTurns() const { return abandonedTurns_; }
    int FastTicks() const { return fastTicks_; }

    // Request flags, all false when the loop starts.
    bool FastTickDue = false;
    bool GpsTickDue = false;
    bool SlowTickDue = false;
    bool RemoteToggled = false;
    bool AuxChanged = false;
    bool ThrottleMoved = false;
    bool StartRequested = false;
    bool StopRequested = false;
    bool CloseRequested = false;

Q_SIGNALS:
    void DisplayChanged();
    void ChartsCleared();
    void PointAdded(corvane::LiveSeries series, double x, double y);
    void Unloaded();

private:
    struct Locations {
        ParamLocation fuelRest, fuelFlow, tankSize, rpmMin, rpmMax, failSafeCount, failSafeTime;
        ParamLocation turbRatio, gearRatio, lowLimit, limitRpm, wheelRpm;
    };

    // One exchange; true with `reply` filled when the reply came and carries no error.
    bool Exchange(const QString& command, Reply* reply = nullptr);
    Reply Send(const QString& command);
    double ReRead(ParamLocation location);
    void WaitForFlag();
    void RaiseLoopFlag(bool& flag);
    void UpdateElapsed();
    double SinceCycleStart() const;
    void AddPoint(LiveSeries series, double x, double y);
    void Changed() { Q_EMIT DisplayChanged(); }
    const EcuIdentity& Id() const { return ecu_.Identity(); }

    void SetUpShaftEngine();
    void LayOutRpmScale(double scaleMax);
    void DecodeRac(const RacValues& rac);
    void StateMemory();
    void ThrottleDisplay(double racThrottle);
    void ShaftSpeed();
    void GpsReads();
    void AirSpeedRead();
    void BatteryAndFuelReads();
    void ServeRequests();
    void StartButton();
    void StartEngine();
    // False when the ECU did not answer the last of its lines (the stop is tried again).
    bool StopEngine();
    void AddFuel(double rest);
    void AddFuelFlow(double flow);
    void Leave();

    CommandChannel& channel_;
    LiveEcuAccess& ecu_;
    GpsDecoder gps_;
    PulseConstants pulses_;
    LiveDisplay display_;
    std::array<StripSeries, kLiveSeriesCount> series_;
    Locations loc_;

    QTimer fastTimer_;
    QTimer slowTimer_;
    QTimer gpsTimer_;
    QEventLoop* waitLoop_ = nullptr;
    QElapsedTimer cycleClock_; // CycleStart: monotonic, so midnight does not matter
    int elapsedSec_ = 0;
    bool running_ = false;
    bool loading_ = false;
    bool startingUp_ = false;
    bool linkDown_ = false;      // the last read got no good reply
    QElapsedTimer lastGood_;     // since the last good reply of the fast tick
    QTimer staleTimer_;          // shows the values stale while a read still waits
    void UpdateStale();
    // Drops an operator command the ECU cannot take now, saying so.
    void NotSent(const QString& what);
    // The operator's stop: sent at the next turn, or pending while the line is down.
    void AskStop();
    // The stop waits for the line: "Stop Turbine" stays, disabled, until the engine is off.
    void StopPending();
    bool inTurn_ = false;
    bool unloaded_ = false;
    bool quitting_ = false;
    LeaveQueue* leaveQueue_ = nullptr;
    PcControlMemory* pcMemory_ = nullptr;
    LiveRecording* recorder_ = nullptr;
    LiveCsvReads tickReads_; // the good replies of the fast tick in progress
    bool pulsesRead_ = false; // this opening read the pulse constants
    bool resumedPc_ = false;
    bool handedBack_ = false;  // opened on an ECU still under PC control, no good read since
    int abandonedTurns_ = 0;
    int fastTicks_ = 0;

    // What one run of the window decodes and works with; a new run starts from these defaults.
    struct RunValues {
        double airSpeed = 0;
        double airSpeedSet = 0;
        double flightDistance = 0, maxSpeed = 0, avgSpeed = 0;
        double fuelFlow = 0, fuelRest = 0, setRpm = 0, batteryVolts = 0;
        double runTimeSec = 0;
        int lastState = 0;
        int goodState = 0; // state index of the last successful RAC decode
        qint32 rpmMinInt = 0;
        qint32 rpmMaxInt = 0;
        double turbRatio = 0, gearRatio = 0, lowLimitRpm = 0, limitRpm = 0, wheelRpmMax = 0;
        double throttlePos = 0, trimPos = 0, trimPulse = 0, throttlePulseValue = 0;
        bool setpointSent = false;
        double rpmSetpoint = 0;
    };
    RunValues run_;
};

} // namespace corvane
