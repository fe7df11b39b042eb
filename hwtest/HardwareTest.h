#pragma once
// The hardware test of an ECU on the bench: its outputs (fuel pump, glow plug, valves, starter)
// are switched, its raw inputs shown, a simulation mode fed with given sensor values, the fuel
// flow sensor measured and calibrated, the line speed changed and free command lines sent.
//
// One periodic timer (60 ms) alone talks to the ECU. Button actions only raise request flags;
// each tick serves the flags in a fixed order and clears each one it served. Tests drive Tick()
// directly and need not start the timer.
//
// Bench safety: every way out of the test (the "Close" button, the window's frame, a held button
// that loses its release) switches the simulation mode and the outputs off.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>

namespace corvane {

class CommandChannel;
class Notifier;
class SettingsStore;

// One row of the flow calibration: the low range (1) or the high range (2).
struct FlowRow {
    QString PumpV;               // pump voltage for the measurement
    QString ICnt = QStringLiteral("0");    // "ImpCnt"
    QString AvgFreq = QStringLiteral("0");
    QString Weight = QStringLiteral("0");  // grams of fuel collected
    QString Volume = QStringLiteral("0");  // millilitres
    QString CalImp = QStringLiteral("0");  // "Cal.Val Imp/L"
};

// The inputs the display poll reads, with whether each read is current.
struct HardwareTestDisplay {
    double RPMNumLED = 0;
    double RPM2NumLED = 0;
    double EGTNumLED = 0;
    double KTYNumLED = 0;
    double AirSpeedNumLED = 0;
    double ThrNumLED = 0;
    double AuxNumLED = 0;
    double TE_ADNumLED = 0;
    double KTY_ADNumLED = 0;
    QString GPSTime;
    // The five reads of the poll (RAC, RS1, RSY, RA1, RG1): true while the read has not
    // succeeded for longer than the stale time, so its figures are not current.
    std::array<bool, 5> stale{{true, true, true, true, true}};
};

class HardwareTest : public QObject {
    Q_OBJECT
public:
    // Ticks of HardwareTestTimer (the timing profile's hardwareTestTickMs).
    static constexpr int kPollEvery = 5;        // display poll every fifth tick
    static constexpr int kDiscardTicks = 7;     // samples after a pump start that are not used
    static constexpr int kStopTicks = 8;        // display ticks after the pump is released

    // `settings` may be null (no stored baud rate then).
    HardwareTest(CommandChannel& channel, Notifier& notifier, SettingsStore* settings, QObject* parent = nullptr);
    ~HardwareTest() override;

    // The window load: clears the close state and starts the timer.
    void Start();
    bool Running() const { return timer_.isActive(); }
    QTimer& Timer() { return timer_; }
    // The milliseconds clock the stale marks are measured with (tests step it by hand).
    std::function<qint64()> clock;

    // One timer tick: the display poll (every fifth tick) and the raised requests in order.
    void Tick();

    // ---- button actions (they raise flags; only the tick talks to the ECU) ----
    void ActivateSimMode();          // "Activate Sim. Mode"
    void TerminateSimMode();         // "Terminate Sim. Mode"
    void TransferSimValues();        // "Transfer Simulation values"
    void SendDirect();               // "Send": the text of Text1
    void ReadFlowCalVals();          // "ReadFlowCalVals"
    void ClearLowFlow();             // "Clr-LoFlow"
    void ClearHighFlow();            // "Clr-HiFlow"
    void Send2Sensor();              // "Send2Sensor"; refused with a message unless all four are numbers
    void Set38400Baud();             // "Set 38400 Baud"
    void Set9600Baud();              // "Set 9600 Baud"
    void PumpPressed();              // "Pump" mouse down / up
    void PumpReleased();
    // "StartPump-Low" (range 1) / "StartPump-Hi" (range 2). A pump voltage that is not a number
    // is refused with a message and nothing is raised.
    void StartPumpPressed(int range);
    void StartPumpReleased(int range);
    void GlowPressed();              // "GlowPlug"
    void GlowReleased();
    void SmokerValve();              // "SmokerValve"
    void GasValve();                 // "GasValve"
    void FuelValve();                // "FuelValve"
    void StarterPressed();           // "Starter"
    void StarterReleased();
    void RMinus();                   // "R-": Rpm1_Cnt_Text * 1.15 (lower speed)
    void RPlus();                    // "R+": Rpm1_Cnt_Text * 0.85 (higher speed)
    void R0();                       // "R0": 17500 and transfer
    void Cold();                     // "Cold": TE-AD 200 and transfer
    void Hot();                      // "Hot": TE-AD 600 and transfer
    void CalculateCalVals();         // "Calculate CalVals"
    // The operator changed a row's weight or volume: its calibration value no longer belongs to
    // what the row shows and is emptied until the next calculation.
    void FlowInputEdited(int row);

    // A held button whose release may never come (the window lost the focus or is closing):
    // everything held is released as if its button had come up.
    void ReleaseHeld();
    bool AnythingHeld() const { return pumpHeld_ != 0 || glowHeld_ || starterHeld_; }

    // "Close": the test ends and the window leaves at once; LeaveCommands go out behind it.
    // Closing by the window's frame ends the test the same way.
    void Close();
    bool Closed() const { return closed_; }
    // What the ECU is sent when the test ends, in the order of the timer: simulation mode off,
    // pump, glow plug and starter off.
    static QStringList LeaveCommands();
    // Delivers the leave commands. Default: each through the command channel, in order; the
    // windowed program hands them to its leave queue instead.
    std::function<void(const QStringList&)> deliverLeave;
    // After a lost device: identifies the ECU that answers again (the program: probe, identity
    // read, same serial number) so that the line is trusted again. Called by the display poll
    // while the channel refuses everything else; without it the test stays without readings.
    // True when another ECU than before answers: the test then sends nothing more (no request,
    // no held button, no leave commands), only reads, and AnotherEcu() says so.
    std::function<bool()> reidentify;
    bool AnotherEcu() const { return anotherEcu_; }

    // ---- window fields (the window binds them both ways) ----
    QString TE_AD_Text;
    QString KTY_AD_Text;
    QString Rpm1_Cnt_Text;
    QString Rpm2_Cnt_Text = QStringLiteral("1500");
    QString Text1 = QStringLiteral("1,RTY,1");
    QString Text2;
    QString I1_Text, I2_Text, F1_Text, F2_Text;
    std::array<FlowRow, 2> Flow;  // [0] low range (suffix 1), [1] high range (suffix 2)

    const HardwareTestDisplay& Display() const { return display_; }
    bool Measuring(int range) const { return measuring_[range - 1]; }
    int TicksSincePumpStart() const { return ticksSinceStart_; }
    int SampleCount() const { return sampleCount_; }
    int StopCountdown() const { return stopCountdown_; }

Q_SIGNALS:
    // Fields or displays changed (the window refreshes).
    void Changed();
    // The test has ended (by "Close" or the frame): the window leaves and the system control
    // window comes back.
    void Finished();

private:
    enum Request {
        kSimOn, kSimOff, kTransfer, kDirect, kReadCal, kClearLow, kClearHigh, kSendSensor,
        kBaud38400, kBaud9600, kPumpOn, kPumpOff, kLowStart, kHighStart, kGlowOn, kGlowOff,
        kSmoker, kGas, kFuel, kStarterOn, kStarterOff, kRequestCount
    };
    bool Take(Request request);
    void Raise(Request request);
    // One exchange whose reply carries nothing the test shows: true when the ECU answered OK.
    bool Send(const QString& command);
    void Poll();
    void ChangeLineSpeed(const QString& wbd, qint32 baud);
    void MeasureFlow();
    void ClearRow(int row);
    void Finish();
    bool NumberField(const QString& text, const QString& caption, double* value);

    CommandChannel& channel_;
    Notifier& notifier_;
    SettingsStore* settings_;
    QTimer timer_;
    QElapsedTimer wallClock_;
    HardwareTestDisplay display_;
    std::array<qint64, 5> lastGood_{{-1, -1, -1, -1, -1}};
    std::array<bool, kRequestCount> requests_{};
    int pollDivider_ = 0;
    bool inTick_ = false;
    bool closed_ = false;
    bool closeRequested_ = false;
    bool anotherEcu_ = false;
    // Held buttons: the pump by the button that holds it (0 none, 1 "Pump", 2 low, 3 high).
    int pumpHeld_ = 0;
    bool glowHeld_ = false;
    bool starterHeld_ = false;
    // Flow measurement.
    std::array<bool, 2> measuring_{};
    int ticksSinceStart_ = 0;
    int sampleCount_ = 0;
    double frequencySum_ = 0;
    long long impulseCount_ = 0;
    int stopCountdown_ = 0;
};

} // namespace corvane
