/*
 * Open looks the port number up in the map and records the number and baud rate even when it
 * fails, leaving the reason in lastError_ and lastErrorText_. RequestLowLatency keeps its outcome
 * in latency_ for Latency.
 */
#pragma once
// SerialPort over QSerialPort. Port numbers go through a PortMap.
#include "link/SerialPort.h"

class QSerialPort;

namespace corvane {

class PortMap;

class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(const PortMap& map, QObject* parent = nullptr);
    ~QtSerialPort() override;

    bool Open(int portNumber, qint32 baud) override;
    bool IsOpen() const override;
    int PortNumber() const override { return portNumber_; }
    qint32 Baud() const override { return baud_; }
    void Close() override;
    bool Write(const QByteArray& bytes) override;
    std::optional<char> TakeChar() override;
    void DiscardInput() override;
    PortError LastError() const override { return lastError_; }
    QString LastErrorText() const override { return lastErrorText_; }
    QString DeviceName() const override { return device_; }
    PortLatency RequestLowLatency() override;
    PortLatency Latency() const override { return latency_; }

private:
    void OnError(int error);

    // Held by reference, so the map must outlive this port.
    const PortMap& map_;
    // Created as a child of this object, so it is deleted with it.
    QSerialPort* port_;
    int portNumber_ = 0;
    qint32 baud_ = 0;
    QString device_;
    PortError lastError_ = PortError::None;
    QString lastErrorText_;
    PortLatency latency_;
};

} // namespace corvane
