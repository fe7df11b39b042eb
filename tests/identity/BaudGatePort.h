#pragma once
// A real serial port whose far end only understands one baud rate. A pseudo-terminal carries
// bytes at any speed, so without this an ECU would answer at every rate; here the bytes sent
// at another rate are lost on the way, as framing errors lose them on a real line.
#include "link/SerialPort.h"

namespace corvane::test {

class BaudGatePort : public SerialPort {
public:
    BaudGatePort(SerialPort& inner, qint32 lineBaud) : inner_(inner), lineBaud_(lineBaud)
    {
        connect(&inner_, &SerialPort::DataArrived, this, &SerialPort::DataArrived);
        connect(&inner_, &SerialPort::DeviceLost, this, &SerialPort::DeviceLost);
    }
    int opens = 0;

    bool Open(int portNumber, qint32 baud) override
    {
        ++opens;
        return inner_.Open(portNumber, baud);
    }
    bool IsOpen() const override { return inner_.IsOpen(); }
    int PortNumber() const override { return inner_.PortNumber(); }
    qint32 Baud() const override { return inner_.Baud(); }
    void Close() override { inner_.Close(); }
    bool Write(const QByteArray& bytes) override
    {
        if (inner_.Baud() != lineBaud_)
            return inner_.IsOpen();
        return inner_.Write(bytes);
    }
    std::optional<char> TakeChar() override { return inner_.TakeChar(); }
    void DiscardInput() override { inner_.DiscardInput(); }
    PortError LastError() const override { return inner_.LastError(); }
    QString LastErrorText() const override { return inner_.LastErrorText(); }
    QString DeviceName() const override { return inner_.DeviceName(); }

private:
    SerialPort& inner_;
    qint32 lineBaud_;
};

} // namespace corvane::test
