#pragma once
// The operations the program needs of a serial line, and nothing more. The ECU port and each
// test-stand instrument use one. Nothing here blocks: waiting belongs to the callers, who wait
// in the event loop for DataArrived or a timer.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

namespace corvane {

enum class PortError { None, NotFound, PermissionDenied, Busy, Other };

// What a USB serial adapter does with received bytes: it holds them up to its latency timer
// (16 ms by default on FTDI chips) before passing them on. On opening one, the port asks the
// driver for low latency and sets the timer to 1 ms where it may.
struct PortLatency {
    bool usb = false;         // a USB serial adapter (the request is made on these only)
    bool lowLatency = false;  // the driver took the low-latency flag
    int timerMs = -1;         // the adapter's latency timer now; -1: it has none or does not say
    QString refused;          // what the system refused, in words; empty when nothing was
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    // Opens port number 1..10 at the given baud rate, 8 data bits, no parity, 1 stop bit.
    virtual bool Open(int portNumber, qint32 baud) = 0;
    virtual bool IsOpen() const = 0;
    virtual int PortNumber() const = 0;
    virtual qint32 Baud() const = 0;
    virtual void Close() = 0;
    // Writes the bytes as they are; false when the port is closed or the write fails.
    virtual bool Write(const QByteArray& bytes) = 0;
    // One received character, or nothing at once when none is buffered.
    virtual std::optional<char> TakeChar() = 0;
    // Discards every received, unread character.
    virtual void DiscardInput() = 0;

    // Why the last Open failed, and the device it tried.
    virtual PortError LastError() const = 0;
    virtual QString LastErrorText() const = 0;
    virtual QString DeviceName() const = 0;

    // Asks a USB adapter behind the open port for low latency; refusal changes nothing else.
    // Ports that are no USB adapters (on-board, pseudo-terminals) report usb false.
    virtual PortLatency RequestLowLatency() { return {}; }
    // What the last request gave.
    virtual PortLatency Latency() const { return {}; }

Q_SIGNALS:
    // New characters are buffered.
    void DataArrived();
    // The line went away (adapter unplugged, far end closed); the port has been closed.
    void DeviceLost(const QString& reason);
};

} // namespace corvane
