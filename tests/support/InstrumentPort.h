#pragma once
// An instrument's serial port held in memory: the test pushes the bytes the meter sends, and a
// torque sensor's answer can be scripted for each request byte.
#include "link/SerialPort.h"

#include <QByteArray>
#include <QMetaObject>
#include <QTimer>
#include <functional>

namespace corvane::test {

class InstrumentPort : public SerialPort {
public:
    bool Open(int portNumber, qint32 baud) override
    {
        if (missing)
            return false;
        open_ = true;
        port_ = portNumber;
        baud_ = baud;
        ++opens;
        return true;
    }
    bool IsOpen() const override { return open_; }
    int PortNumber() const override { return port_; }
    qint32 Baud() const override { return baud_; }
    void Close() override { open_ = false; }
    bool Write(const QByteArray& bytes) override
    {
        if (!open_)
            return false;
        written += bytes;
        if (onWrite)
            onWrite(bytes);
        return true;
    }
    std::optional<char> TakeChar() override
    {
        if (!open_ || buffer_.isEmpty())
            return std::nullopt;
        const char c = buffer_.front();
        buffer_.remove(0, 1);
        return c;
    }
    void DiscardInput() override { buffer_.clear(); }
    PortError LastError() const override { return PortError::None; }
    QString LastErrorText() const override { return {}; }
    QString DeviceName() const override { return QStringLiteral("memory"); }

    // The bytes arrive after `ms` milliseconds (0: on the next turn of the event loop).
    void SendLater(const QByteArray& bytes, int ms = 0)
    {
        ++underway_;
        QTimer::singleShot(ms, this, [this, bytes] {
            --underway_;
            buffer_ += bytes;
            Q_EMIT DataArrived();
        });
    }
    // Bytes given to SendLater that have not arrived yet.
    bool Underway() const { return underway_ > 0; }

    bool missing = false;
    int opens = 0;
    QByteArray written;
    std::function<void(const QByteArray&)> onWrite;

private:
    bool open_ = false;
    int port_ = 0;
    qint32 baud_ = 0;
    QByteArray buffer_;
    int underway_ = 0;
};

} // namespace corvane::test
