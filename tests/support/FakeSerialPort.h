#pragma once
// A serial port held in memory, for exchange-level tests with a scripted far end. Every line
// written (ended by a carriage return) goes to OnLine; the far end answers with Deliver, whose
// bytes are announced through the event loop as on a real port.
#include "link/SerialPort.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <QTimer>

namespace corvane::test {

class FakeSerialPort : public SerialPort {
public:
    bool Open(int portNumber, qint32 baud) override
    {
        open_ = true;
        port_ = portNumber;
        baud_ = baud;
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
        ++writes;
        OnBytes(bytes);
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
    QString DeviceName() const override { return QStringLiteral("fake"); }

    int writes = 0;

protected:
    // Every line written, without its carriage return (through the default OnBytes).
    virtual void OnLine(const QString& line) { Q_UNUSED(line); }
    // The bytes of each write as they are; by default cut into lines at carriage returns.
    virtual void OnBytes(const QByteArray& bytes)
    {
        for (char c : bytes) {
            if (c != '\r') {
                pending_ += c;
                continue;
            }
            const QString line = QString::fromLatin1(pending_);
            pending_.clear();
            OnLine(line);
        }
    }

    // The bytes are in the receive buffer at once; DataArrived follows from the event loop.
    void Deliver(const QByteArray& bytes)
    {
        buffer_ += bytes;
        QMetaObject::invokeMethod(this, [this] { Q_EMIT DataArrived(); }, Qt::QueuedConnection);
    }
    // The bytes arrive on the next turn of the event loop, as from a far end that answers later.
    void DeliverLater(const QByteArray& bytes)
    {
        QTimer::singleShot(0, this, [this, bytes] {
            buffer_ += bytes;
            Q_EMIT DataArrived();
        });
    }

private:
    bool open_ = false;
    int port_ = 0;
    qint32 baud_ = 0;
    QByteArray pending_;
    QByteArray buffer_;
};

} // namespace corvane::test
