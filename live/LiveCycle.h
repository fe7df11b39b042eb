#pragma once
// The live values poll cycle behind the IstWerte window (Do_IstWerte): start-up, the loop that
// waits in the event loop for its next flag, the fast tick (4 per second) and slow tick (every
// 2 s) with their reads and decoding, the state memory, the chart series and the GPS reads.
// PC control of the engine (LivePcControl) is served in the fast tick; the leave lines go out
// through LiveLeave at the unload. Everything shown is published in LiveDisplay and through
// signals; the window only binds widgets to it, and tests drive it without widgets.
#include "live/GpsDecoder.h"
#include "live/LiveCsv.h"
#include "live/LiveDisplay.h"
#include "live/LiveEcuAccess.h"
#include "live/LiveLeave.h"
#include "live/LivePcControl.h"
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
class LiveRecording;
class Reply;

class LiveCycle : public QObject, private LiveControlLine {
    Q_OBJECT
public:
    LiveCycle(CommandChannel& channel, LiveEcuAccess& ecu, GpsAltitudeStats& gpsStats, QObject* parent = nullptr);
    // Where the leave lines go: queued to go out after the window has gone. Without a queue
    // they are sent before the unload ends.
    void SetLeaveQueue(LeaveQueue* queue) { leave_.SetQueue(queue); }
    // How the window leaves with its leave lines (the program's working-window host), in place
    // of the queue; the queue still takes back the lines of an earlier window.
    void SetLeave(std::function<void(const QStringList& lines)> leave) { leave_.leave = std::move(leave); }
    // Where the pulse constants and lever state of this run are kept between openings.
    void SetPcControlMemory(PcControlMemory* memory) { control_.SetMemory(memory); }
    // Where each fast tick's values are recorded (none: not recorded).
    void SetRecorder(LiveRecording* recorder) { recorder_ = recorder; }
    // The operator's control of the engine: switch, levers, start and stop.
    LivePcControl& Control() { return control_; }
    const LivePcControl& Control() const { return control_; }
    // The last unload ended PC control (the leave lines hand the ECU back to the radio).
    bool HandedBackToRadio() const { return handedBack_; }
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

    // Operator actions beside PC control (see Control()).
    void SetShowAirSpeed(bool on);
    void SetShowBattery(bool on);
    void RequestClose();
    void OpenGps();   // starts the GPS tick
    void CloseGps();  // stops it
    void ResetGpsAltitude();

    const LiveDisplay& Display() const { return display_; }
    const StripSeries& Series(LiveSeries series) const { return series_[int(series)]; }
    const PulseConstants& Pulses() const { return control_.Pulses(); }
    qint32 RpmMinInt() const { return run_.rpmMinInt; }
    qint32 RpmMaxInt() const { return run_.rpmMaxInt; }
    int LastState() const { return run_.lastState; }
    int ElapsedSec() const { return elapsedSec_; }
    int AbandonedTurns() const { return abandonedTurns_; }
    int FastTicks() const { return fastTicks_; }

    // Loop flags, all false when the loop starts.
    bool FastTickDue = false;
    bool GpsTickDue = false;
    bool SlowTickDue = false;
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
    double ReRead(ParamLocation location);
    void WaitForFlag();
    void RaiseLoopFlag(bool& flag);
    void UpdateElapsed();
    double SinceCycleStart() const;
    void AddPoint(LiveSeries series, double x, double y);

    // What PC control uses of this cycle.
    Reply Send(const QString& command) override;
    void StartSequencePause(int step) override;
    void Changed() override { Q_EMIT DisplayChanged(); }
    const EcuIdentity& Id() const override { return ecu_.Identity(); }
    bool LinkDown() const override { return linkDown_; }
    bool Loading() const override { return loading_; }
    bool HadGoodRead() const override { return lastGood_.isValid(); }

    void SetUpShaftEngine();
    void LayOutRpmScale(double scaleMax);
    void DecodeRac(const RacValues& rac);
    void StateMemory();
    void ThrottleDisplay(double racThrottle);
    void ShaftSpeed();
    void GpsReads();
    void AirSpeedRead();
    void BatteryAndFuelReads();
    void AddFuel(double rest);
    void AddFuelFlow(double flow);
    void UpdateStale();
    void Leave();

    CommandChannel& channel_;
    LiveEcuAccess& ecu_;
    GpsDecoder gps_;
    LiveDisplay display_;
    LiveRunValues run_;
    LivePcControl control_{*this, display_, run_};
    LiveLeave leave_;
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
    bool inTurn_ = false;
    bool unloaded_ = false;
    bool quitting_ = false;
    LiveRecording* recorder_ = nullptr;
    LiveCsvReads tickReads_; // the good replies of the fast tick in progress
    bool handedBack_ = false;
    int abandonedTurns_ = 0;
    int fastTicks_ = 0;
};

} // namespace corvane
