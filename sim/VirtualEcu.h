#pragma once
// The virtual ECU: a credible stand-in for a real engine control unit, served on a
// pseudo-terminal so that the program talks to it through its real serial path. It runs on a
// thread of its own, so it behaves like a separate device whatever the caller's thread does.
// Every public member is safe to call from any thread.
//
// Inside: PtyLine (sim/PtyLine.h) is the wire with its pacing and line faults, EcuResponder
// (sim/EcuResponder.h) the command interpreter with the engine; this class is the device around
// them: its thread, the reply timing and the reply faults.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace corvane::sim {

class VirtualEcuPrivate;
struct DeviceState;

class VirtualEcu {
public:
    VirtualEcu();
    ~VirtualEcu(); // stops the device
    VirtualEcu(const VirtualEcu&) = delete;
    VirtualEcu& operator=(const VirtualEcu&) = delete;

    // Opens the pseudo-terminal and starts the device thread. False (and *error set) on failure.
    bool Start(QString* error = nullptr);
    void Stop();
    // The device path the program opens (/dev/pts/N, or the fixed path); still the old one after
    // a hang-up.
    QString DevicePath() const;
    // The same device (engine, menus, identity, knobs) back on a new pseudo-terminal after a
    // hang-up, as after unplugging and replugging an adapter: returns the new path (empty, with
    // *error set, on failure). The kernel may give the old number again once every client has
    // closed the old line. Starts the device if it was not running.
    QString Restart(QString* error = nullptr);
    // Gives the line a fixed path, as a USB adapter's /dev/serial/by-id name is: a symbolic link
    // (in a private folder) that leads to the current pseudo-terminal while the line is up and
    // is gone while it is down. DevicePath() and Restart() then return it, the same path every
    // time, and a program that reopens it after a hang-up can never reach another device that
    // the kernel gave the old pseudo-terminal number (tests that run side by side). Call before
    // Start.
    bool UseFixedPath(QString* error = nullptr);
    // Whether the line is there (false after a hang-up, until Restart).
    bool LineUp() const;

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

    // Fault knobs. "Reply" means the answer to an addressed command after its echo (not the
    // answer to a bare carriage return, nor the answers to a broadcast); a log block is one reply.
    void SetSilent(bool silent);            // receives and records, answers nothing
    void SetReplyDelayMs(int ms);           // delay before each echo and reply
    // A USB adapter between device and program that holds received bytes for its latency timer
    // (16 ms by default on FTDI chips, 1 ms with low latency): everything the device sends back
    // (echoes, replies, probe answers) arrives that much later. 0: none.
    void SetAdapterLatencyMs(int ms);
    void CorruptNextEchoes(int count);      // the next `count` echoes come back altered
    void SendGarbage(const QByteArray& bytes);  // writes these bytes to the line now
    void ForceStatus(const QString& status, int count = 1); // next `count` replies are "A,HS,<status>"
    // Every reply to a line that starts with `prefix` is "A,HS,<status>" (an empty prefix: none).
    void RefuseLines(const QString& prefix, const QString& status = QStringLiteral("NA"));
    void SetBroadcastAnswers(int count);    // broadcasts (address 0) get `count` answer lines
    // Every addressed command with this mnemonic (e.g. "WEE") is echoed but not executed, and
    // answered "A,HS,<status>"; an empty status: not answered at all.
    void FailCommand(const QString& mnemonic, const QString& status);
    // Parameter writes ("WPA") are answered OK, but every parameter keeps its old value.
    void SetKeepValuesOnWrite(bool keep);
    // The next reply is exactly these bytes (nothing added, no carriage return unless given);
    // the echo before it is normal. Each call replaces one more reply, in order.
    void ReplaceNextReply(const QByteArray& bytes);
    // The next `count` replies are cut after `keepBytes` bytes and never finished: no carriage
    // return ends the cut line, and the rest of the reply (of a block: the rest of the block)
    // is never sent. The echo before each is normal.
    void TruncateNextReplies(int count, int keepBytes);
    // The next `count` commands are executed (a line speed change included) and echoed, but
    // their replies are lost on the way: nothing follows the echo.
    void LoseNextReplies(int count);

    // Line faults (the wire between the program and the device).
    void HangUp();                          // the line goes away now (far end closed)
    // Hangs up once the device has sent `count` more bytes / lines (carriage returns), echoes
    // included; the client can read those bytes before the hang-up. A negative count disarms.
    void HangUpAfterBytes(int count);
    void HangUpAfterLines(int count);
    // What the device has sent on the line (echoes and modem answers included) since the last
    // ResetSentCounts: a complete run's counts give a test its hang-up points.
    qint64 BytesSent() const;
    qint64 LinesSent() const;
    void ResetSentCounts();
    // A cut cable: while cut, every byte in both directions is lost (commands are neither
    // received nor recorded, answers due meanwhile never arrive), but the pseudo-terminal stays
    // open, so the program sees silence, not a hang-up. The device and its engine run on;
    // reconnecting makes it answer again. Restart reconnects the cable.
    void CutCable(bool cut);
    bool CableCut() const;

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
    // A flight log of `samples` sample lines (plus the two info lines and the header), made of
    // the recorded flight's samples over and over: e.g. 1500, more than the program's line
    // store holds.
    void SetLongFlightLog(int samples);
    // The hardware test's bench: the outputs as the service commands switched them (pump
    // voltage, glow plug, starter, valve 0 fuel / 1 smoker / 3 gas), the simulation mode, and
    // the fuel the pump has moved through the flow sensor since its impulse counter was reset
    // (what a scale under the outlet would weigh, at 0.8 g/ml). "WBD" writes a line speed that
    // service 24 then takes, once its reply is out.
    double BenchPumpVolts() const;
    bool BenchGlow() const;
    bool BenchStarter() const;
    int BenchValve() const;
    bool SimulationMode() const;
    double BenchFlowMl() const;
    double BenchFlowImpulses() const;

    // The wireless modem in front of the device (attached by default): "+++" after a guard
    // silence (default 1000 ms) puts it in command mode, where it answers ATHP, ATDT (read, or
    // write with a value), ATSY A, ATWR and ATCN itself (sim/VirtualModem.h). Its addresses
    // persist for the run (default network 0, module 65535).
    void SetModemAttached(bool attached); // false: no modem, every byte reaches the device
    void SetModemWriteFails(bool fails);  // ATWR answers ERROR
    void SetModemGuardMs(int ms);
    // Silence after which the modem leaves its command mode by itself (default 10 s).
    void SetModemCommandTimeoutMs(int ms);
    void SetModemAddresses(int network, int module);
    int ModemNetwork() const;
    int ModemModule() const;
    bool ModemInCommandMode() const;

    int EepromWrites() const;        // WEE commands executed
    int LastServiceNumber() const;   // number of the last SER command, -1 before any
    bool KeysUnlocked() const;       // the last key pair was accepted (sim/EcuKeyPair.h)
    bool BossKeyLocked() const;      // parameter writes are refused

private:
    // Runs `fn(DeviceState&)` under the device's lock: every wrapper of shared state uses it.
    template <class F>
    auto Locked(F&& fn) const;
    // Runs `fn(VirtualEcuPrivate&)` on the device thread (or here while it is stopped) and
    // waits for it: every wrapper of the line and the device's schedule uses it.
    template <class F>
    auto OnDevice(F&& fn) const;

    std::unique_ptr<VirtualEcuPrivate> d_;
};

} // namespace corvane::sim
