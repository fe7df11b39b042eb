#pragma once
// The virtual ECU: a credible stand-in for a real engine control unit, served on a
// pseudo-terminal so that the program talks to it through its real serial path. It runs on a
// thread of its own, so it behaves like a separate device whatever the caller's thread does.
// Every public member is safe to call from any thread.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace corvane::sim {

class VirtualEcuPrivate;

class VirtualEcu {
public:
    VirtualEcu();
    ~VirtualEcu(); // stops the device
    VirtualEcu(const VirtualEcu&) = delete;
    VirtualEcu& operator=(const VirtualEcu&) = delete;

    // Opens the pseudo-terminal and starts the device thread. False (and *error set) on failure.
    bool Start(QString* error = nullptr);
    void Stop();
    // The device path the program opens (/dev/pts/N).
    QString DevicePath() const;

    // Identity.
    void SetAddress(int address); // default 1
    int Address() const;
    void SetTypeString(const QString& type);       // RTY field 8, e.g. "TM22"; rebuilds menus and logs
    QString TypeString() const;
    // RTY field 3. The default text is of firmware that stores a pilot name (RSN field 4, WSN).
    void SetHardwareText(const QString& hardware);
    QString HardwareText() const;
    void SetVersion(double version);
    void SetRunTimes(double lastRun, double totalOp);
    void SetSerial(const QString& serial);
    QString Serial() const;
    void SetPilotName(const QString& name);
    QString PilotName() const;

    // Line pacing: every byte in both directions takes its wire time at this baud rate
    // (10 bits a byte); 0 switches pacing off.
    void SetPacingBaud(int baud);
    int PacingBaud() const; // also changed by the line-speed command once its reply is out
    // With pacing on, lines sent while the client's port is set to another speed are not
    // understood: no echo, no reply, not recorded (a port and baud search finds the right one).
    void SetStrictBaud(bool strict);

    // Fault knobs.
    void SetSilent(bool silent);            // receives and records, answers nothing
    void SetReplyDelayMs(int ms);           // delay before each echo and reply
    void CorruptNextEchoes(int count);      // the next `count` echoes come back altered
    void SendGarbage(const QByteArray& bytes);  // writes these bytes to the line now
    void ForceStatus(const QString& status, int count = 1); // next `count` replies are "A,HS,<status>"
    void SetBroadcastAnswers(int count);    // broadcasts (address 0) get `count` answer lines
    void HangUp();                          // the line goes away (far end closed)

    // Every line received (without terminator), in order; a bare carriage return is an empty line.
    QStringList ReceivedLines() const;
    void ClearReceived();

    // The engine runs on the device's own clock (and on AdvanceTime). "TCO,1" starts it (NA with
    // an empty tank or a flat battery), "TCO,0" stops it, "TCO,2" ends speed control. Under PC
    // control ("WSM,1") throttle and auxiliary pulses act as the radio's would: trim down stops
    // a running engine; with the engine off, trim down, trim up with the auxiliary channel
    // armed, full throttle and back starts it. "WRP" and "WPE" set a speed (state 11).
    int TurbineState() const;   // 0 off, 1 start, 2 ignite, 3 accelerate, 4 stabilise, 7 run, 8 slow down, 11 regulated run
    double CoreRpm() const;
    double Egt() const;
    bool PcControl() const;
    double FuelRest() const;    // ml in the tank
    void SetFuelRest(double ml);
    void AdvanceTime(double seconds); // runs the engine clock ahead (tests and demos)

    // The menus (values as the device holds them).
    int MenuParameterCount(int menu, bool extended = false) const;
    QString ParameterName(int menu, int parameter) const;
    double ParameterValue(int menu, int parameter) const;
    void SetParameterValue(int menu, int parameter, double value);
    // First visible parameter whose name contains both fragments (any letter case).
    bool FindParameter(const QString& fragment1, const QString& fragment2, int* menu, int* parameter) const;

    // Logs and service. A log block is sent as these lines (two info lines, the column header,
    // the samples) followed by "1,HS,OK"; a finished engine run replaces both logs.
    int FlightLogLineCount() const;
    int ShutdownLogLineCount() const;
    void SetFlightLogLines(const QStringList& lines);
    void SetShutdownLogLines(const QStringList& lines);
    int EepromWrites() const;        // WEE commands executed
    int LastServiceNumber() const;   // number of the last SER command, -1 before any

private:
    std::unique_ptr<VirtualEcuPrivate> d_;
};

} // namespace corvane::sim
