#pragma once
// The test stand's measurement cycle behind the TestRun window: the ProcessTimer tick
// (connection watch, weather refresh, requests, engine poll, instrument reads, filter and
// stability test, Auto Log and sampling, then the sequencer's parameter loads and test-run
// step), the one-second tick and the operator's buttons of the measurement. The test run, the
// procedures and the set-point buttons are the sequencer's (StandSequencer), which the cycle owns.
//
// The logic is driven through its tick functions; Start() runs them from its own timers, tests
// call them directly. What the window shows is in StandInputs (texts the operator types and the
// cycle writes back) and StandDisplay (read-outs), announced by signals.
//
// A tick never runs inside another: a tick that falls due while one waits for the ECU or an
// instrument is skipped. A meter without a reading, or a factor or power that cannot be formed,
// has no value: it shows a dash, is written as "----", and that measurement is not steady.
#include "common/Timings.h"
#include "teststand/StandEcu.h"
#include "teststand/StandInstruments.h"
#include "teststand/StandProtocol.h"
#include "teststand/StandSequencer.h"
#include "teststand/WeatherClient.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

namespace corvane {

class Notifier;

namespace stand {

// The texts and check boxes the operator works with. The cycle writes some of them back
// (InputsChanged): set points, percentages, sample count, ambient values and factors.
struct StandInputs {
    // Measurement.
    QString l = QStringLiteral("0.27");
    QString i = QStringLiteral("2.99");
    QString filter = QStringLiteral("0.92");
    QString tolerance = QStringLiteral("3");
    QString noOfSamples = QStringLiteral("5");
    QString samples = QStringLiteral("0");
    bool takeSamples = false;
    bool takeSamplesEnabled = true;
    bool averaging = false;
    bool autoLog = false;
    QString serialNumber;
    QString rpmSet = QStringLiteral("75000");
    QString rpmPerc = QStringLiteral("30");
    // Instruments.
    bool useForce = false;
    bool useNewForce = true;
    bool usePressure = false;
    bool useTorque = false;
    // Correction and ambient.
    QString ambientTemp;       // locale number texts
    QString ambientPressure;
    QString ambientHumidity;
    QString isaFactor = QStringLiteral("1,0");
    bool useIsa = true;
    QString testStandFactor;   // locale number text
    bool useTestStand = true;
    QString totalFactor;
    QString ratedThrust = QStringLiteral("1,0");
    QString ratedThrustIsa = QStringLiteral("1,0");
    QString ratedThrustCor = QStringLiteral("1,0");
    // Sequencer.
    QString idleRpm = QStringLiteral("50000");
    QString maxRpm = QStringLiteral("125000");
    QString idleTime = QStringLiteral("2");
    QString maxRpmTime = QStringLiteral("2");
    QString cycles = QStringLiteral("0");
    QString testCycles = QStringLiteral("1");
    QString incrPerc = QStringLiteral("5");
    QString decrPerc = QStringLiteral("10");
    // Column selection of the protocol.
    ColumnSelection columns;

    StandInputs();
};

// What the read-outs show. Texts are ready to show; a figure without value is a dash.
struct StandDisplay {
    QString rpm, egt, flow, pump, rpm2;
    QString force, pressure, torque, tp2, fp2;
    QString maxThrust = QStringLiteral("0"), maxRpm = QStringLiteral("0"), maxEgt = QStringLiteral("0"),
            maxPump = QStringLiteral("0");
    QString turbineState;
    QString ecuInfo, engineType;
    QString date;
    bool stable = false;
    std::array<bool, 2> forceLed{};
    bool engineStale = true;        // the last engine poll failed (or none yet)
    bool forceFault = false, pressureFault = false, torqueFault = false;
    QString instrumentFault;        // names the meters without reading, empty when all read
    unsigned correctionColour = 0xFF8000;
    QString weatherStatus;          // status line of the ambient values
    // Where the ambient values in use come from: "fetched HH:mm for <place>", "typed by hand",
    // "window defaults", or "none: no place set" (the defaults, with no place to fetch for).
    QString ambientSource = QStringLiteral("window defaults");
    QString testRunCaption = QStringLiteral("Start TestRun"); // "Start Test-Run" after a run
    bool collect2PointEnabled = true, collectIncrEnabled = true, sweepEnabled = true;
    QString sequencerStatus;        // what the sequencer or a procedure waits for
    // Another ECU answered after a lost line: the window sends it no engine commands (set
    // points, start, stop, test runs and procedures); sequencerStatus says so.
    bool anotherEcu = false;
};

// The cycle's timers and give-up time; the defaults are the timing profile's.
struct StandTimings {
    int processMs = Timings{}.standProcessMs;
    int turbineUpdateMs = Timings{}.standTurbineUpdateMs;
    int secondMs = Timings{}.standSecondMs;
    int giveUpSeconds = Timings{}.standGiveUpSeconds;
};

class StandCycle : public QObject {
    Q_OBJECT
public:
    StandCycle(StandEcu& ecu, InstrumentSource& instruments, StandProtocol& protocol, Notifier& notifier,
               WeatherClient* weather = nullptr, QObject* parent = nullptr);
    ~StandCycle() override;

    void SetTimings(const StandTimings& timings) { timings_ = timings; }
    // "ECU-Disconnected" with Retry (true) and Cancel (false). Default: Retry.
    std::function<bool()> askRetry;

    // Window load: serial number, weather, engine values, a new protocol, SeqNo 1.
    void Load();
    // Runs the ticks from the cycle's own timers until Stop().
    void Start();
    void Stop();
    bool Started() const { return started_; }

    // The timer ticks.
    void ProcessTick();
    void TurbineUpdateTick() { engineRefreshRequest_ = true; }
    void SecondTick();

    // Operator actions (buttons); they raise requests that the next tick serves.
    void LogDataNow();                // Command19
    void RequestSerialRead() { serialReadRequest_ = true; }
    void RequestSerialWrite() { serialWriteRequest_ = true; }
    void ResetMaxThrust();
    void ResetMaxRpm();
    void ResetMaxEgt();
    void ResetMaxPump();
    void ResetSpareSlots();
    void ResetAllPeaks();
    void RequestClose() { closeRequest_ = true; }
    void SetTakeSamples(bool on);
    // Check boxes and focus changes of the correction.
    void SetUseIsa(bool on);
    void SetUseTestStand(bool on);
    void UpdateCorrectionFactors();
    // The weather: a new fetch (Get_Weather); none while the weather client has no place.
    void Get_Weather();
    // Ambient values typed by the operator (locale number texts); they are in use until the
    // next fetch. AmbientTyped: one of the ambient fields was edited in place.
    void SetAmbientByHand(const QString& temp, const QString& pressure, const QString& humidity);
    void AmbientTyped();

    StandInputs& Inputs() { return inputs_; }
    const StandInputs& Inputs() const { return inputs_; }
    const StandDisplay& Display() const { return display_; }
    StandSequencer& Sequencer() { return sequencer_; }
    const StandSequencer& Sequencer() const { return sequencer_; }

    // Whether the engine runs: a good RAC reply came and its turbine state is neither 0 nor 8.
    // The test run and the procedures start only then.
    bool EngineRunning() const;

    // Leaving: whether the engine may be left at speed (a test run or procedure active, or the
    // last set point above idle), and the lines to send behind the window, idle request first.
    bool EngineAtSpeed() const;
    QStringList LeaveCommands() const;

    // State, for the window and tests.
    int SeqNo() const { return seqNo_; }
    bool InTick() const { return inTick_; }
    int SkippedTicks() const { return skippedTicks_; }
    int Ticks() const { return ticks_; }
    int Measurements() const { return measurements_; }
    bool SpeedRequestPending() const { return speedRequest_; }
    // The idle request of an abort, a give-up or a procedure's end, not yet answered by the ECU.
    bool IdleRequestPending() const { return idleRequest_ != IdleRequest::None; }
    bool PercentRequestPending() const { return percentRequest_; }
    bool CloseRequested() const { return closeRequest_; }
    float Rpm1() const { return rpm1_; }
    float SetRpm1() const { return setRpm1_; }
    std::optional<double> CurrentIsaFactor() const { return isa_; }
    std::optional<double> CurrentTotalFactor() const { return total_; }
    HeaderValues Header() const;
    RowValues CurrentRow() const;

    // Pure pieces of the measurement, for tests.
    static double Filtered(double filtered, double raw, double weight);
    static bool Steady(double tp2Filtered, double tp2, double rpm2Filtered, double rpm2, double tolerancePercent);

Q_SIGNALS:
    void InputsChanged();
    void DisplayChanged();
    void CloseRequestedByCycle();     // "Exit" or Cancel on "ECU-Disconnected": the window goes
    void SerialNumberMissing();       // focus to SerialNumberText
    // A message that asks for nothing (a failed weather fetch, a give-up): the window shows it
    // without holding up the cycle.
    void Notice(const QString& text);
    void TickFinished();
    // A measurement was taken (CurrentRow() holds it).
    void Measured();

private:
    friend class StandSequencer;

    // Tick pieces.
    void ConnectionWatch();
    void ServeRequests();
    void EngineRefresh();
    void PollEngineValues();
    void GetEngineValues();
    void Measurement();
    void LogAndSample();
    void WriteRow();
    void OnWeather(std::optional<WeatherData> data);
    enum class SetPointKind { None, Speed, Percent };
    enum class IdleRequest { None, Speed, Percent };
    bool LineDown() const;
    bool SendSetPoint(SetPointKind kind, double value);
    static QString SetPointText(SetPointKind kind, double value);
    void ServeSetPoint(bool& request, SetPointKind kind, const QString& text);
    bool SendTestRunSpeed(const QString& text);
    void SetPointDropped(const QString& what);
    void RequestIdle(IdleRequest kind);
    void ServeIdleRequest();
    void ShowAmbientSource();
    void AnotherEcuAnswers();
    void Changed() { Q_EMIT DisplayChanged(); }
    void InputsWritten() { Q_EMIT InputsChanged(); }
    void ShowEngine();
    void ShowPeaks();
    bool Gone() const { return stopped_; }

    StandEcu& ecu_;
    InstrumentSource& instruments_;
    StandProtocol& protocol_;
    Notifier& notifier_;
    WeatherClient* weather_;
    StandTimings timings_;
    StandInputs inputs_;
    StandDisplay display_;

    QTimer processTimer_, turbineTimer_, secondTimer_;
    bool started_ = false;
    bool stopped_ = false;
    bool inTick_ = false;
    int skippedTicks_ = 0;
    int ticks_ = 0;
    int measurements_ = 0;

    // Engine.
    float rpm1_ = 0, setRpm1_ = 0, egt_ = 0, pump_ = 0, flow_ = 0, rpm2_ = 0;
    int state_ = 0;
    bool racGood_ = false; // a good RAC reply came since the window opened
    // Instruments and powers.
    std::optional<float> force_, pressure_, torque_;
    std::optional<float> tp2_, fp2_;
    double tp2Filtered_ = 0, rpm2Filtered_ = 0;
    double lastTp2_ = 0; // the torque power the stability test uses while no sensor is in use
    std::optional<double> isa_, total_;
    // Peaks.
    float maxThrust_ = 0, maxEgt_ = 0, maxRpm_ = 0, maxPump_ = 0, spare1_ = 0, spare2_ = 0;
    // Sampling.
    int seqNo_ = 1;
    int samplesTaken_ = 0, noOfSamples_ = 0;
    struct Sum {
        double total = 0;
        bool valid = true;
        void Add(std::optional<double> v) { if (v) total += *v; else valid = false; }
    };
    std::array<Sum, 8> sums_{};
    // Connection watch and weather.
    bool rememberedConnected_ = false;
    int watchCounter_ = 0, weatherCounter_ = 0;
    bool weatherFailing_ = false;
    enum class Ambient { Defaults, Fetched, Typed } ambient_ = Ambient::Defaults;
    QString fetchedAt_; // "HH:mm for <place>" of the values fetched last
    // Requests.
    bool speedRequest_ = false, percentRequest_ = false, startRequest_ = false, stopRequest_ = false;
    bool serialReadRequest_ = false, serialWriteRequest_ = false, engineRefreshRequest_ = false;
    bool measurementRequest_ = false, closeRequest_ = false;
    // Kept through an outage, like the stop, and sent right after it.
    IdleRequest idleRequest_ = IdleRequest::None;
    // The last set point sent: speed (rpm) or percentage, for the leave rule.
    SetPointKind lastSetKind_ = SetPointKind::None;
    double lastSetValue_ = 0;
    // Engine reads still to come after a set point went out before SetRpm1 counts: the first
    // read right after it may still carry the old set speed (the ECU takes it over on its next
    // control step), so the second one is the first to be trusted.
    int readBacksPending_ = 0;
    static constexpr int kReadBacks = 2;
    // Last: it works on the state above.
    StandSequencer sequencer_{*this};
};

} // namespace stand
} // namespace corvane
