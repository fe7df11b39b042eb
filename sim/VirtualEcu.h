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
    void SetTypeString(const QString& type);       // RTY field 8, e.g. "TM22"
    void SetHardwareText(const QString& hardware); // RTY field 3
    void SetVersion(double version);
    void SetRunTimes(double lastRun, double totalOp);
    void SetSerial(const QString& serial);
    QString Serial() const;
    void SetPilotName(const QString& name);
    QString PilotName() const;

    // Line pacing: every byte in both directions takes its wire time at this baud rate
    // (10 bits a byte); 0 switches pacing off.
    void SetPacingBaud(int baud);

    // Fault knobs.
    void SetSilent(bool silent);            // receives and records, answers nothing
    void SetReplyDelayMs(int ms);           // delay before each echo and reply
    void CorruptNextEchoes(int count);      // the next `count` echoes come back altered
    void SendGarbage(const QByteArray& bytes);  // writes these bytes to the line now
    void ForceStatus(const QString& status, int count = 1); // next `count` replies carry this status
    void SetBroadcastAnswers(int count);    // broadcasts (address 0) get `count` answer lines
    void HangUp();                          // the line goes away (far end closed)

    // Every line received (without terminator), in order.
    QStringList ReceivedLines() const;
    void ClearReceived();

private:
    std::unique_ptr<VirtualEcuPrivate> d_;
};

} // namespace corvane::sim
