#include "link/QtSerialPort.h"

#include "link/PortDiagnosis.h"
#include "link/PortMap.h"
#include "link/UsbLatency.h"

#include <QFileInfo>
#include <QSerialPort>

namespace corvane {

QtSerialPort::QtSerialPort(const PortMap& map, QObject* parent)
    : SerialPort(parent), map_(map), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::readyRead, this, &SerialPort::DataArrived);
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { OnError(e); });
}

QtSerialPort::~QtSerialPort() { Close(); }

bool QtSerialPort::Open(int portNumber, qint32 baud)
{
    Close();
    portNumber_ = portNumber;
    baud_ = baud;
    device_ = map_.Device(portNumber);
    lastError_ = PortError::None;
    lastErrorText_.clear();
    if (device_.isEmpty()) {
        lastError_ = PortError::NotFound;
        lastErrorText_ = QStringLiteral("COM%1: no serial device for this port").arg(portNumber);
        return false;
    }
    // A symbolic link (a udev name, a fixed test path) is resolved afresh at every open, so the
    // port's lock is taken under the device itself, where every other program looks for it,
    // and a reopen after a lost device follows the link to whatever it names now.
    const QString target = QFileInfo(device_).canonicalFilePath();
    port_->setPortName(target.isEmpty() ? device_ : target);
    if (!port_->open(QIODevice::ReadWrite)) {
        switch (port_->error()) {
        case QSerialPort::DeviceNotFoundError: lastError_ = PortError::NotFound; break;
        // Another program's lock and the device's own permissions both come as PermissionError.
        case QSerialPort::PermissionError: lastError_ = ClassifyPermissionError(device_); break;
        case QSerialPort::OpenError: lastError_ = PortError::Busy; break;
        default: lastError_ = PortError::Other; break;
        }
        lastErrorText_ = QStringLiteral("%1: %2").arg(device_, port_->errorString());
        port_->clearError();
        return false;
    }
    // Pseudo-terminals and some adapters refuse the modem-line calls: only speed and framing
    // must succeed.
    const bool framed = port_->setBaudRate(baud) && port_->setDataBits(QSerialPort::Data8)
        && port_->setParity(QSerialPort::NoParity) && port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->clearError();
    if (!framed) {
        lastError_ = PortError::Other;
        lastErrorText_ = QStringLiteral("%1: cannot set %2,N,8,1").arg(device_).arg(baud);
        port_->close();
        return false;
    }
    return true;
}

PortLatency QtSerialPort::RequestLowLatency()
{
    latency_ = PortLatency();
    if (port_->isOpen())
        latency_ = AskLowLatency(QFileInfo(device_).canonicalFilePath(), int(port_->handle()));
    return latency_;
}

bool QtSerialPort::IsOpen() const { return port_->isOpen(); }

void QtSerialPort::Close()
{
    if (port_->isOpen())
        port_->close();
}

bool QtSerialPort::Write(const QByteArray& bytes)
{
    if (!port_->isOpen())
        return false;
    const bool written = port_->write(bytes) == bytes.size();
    port_->flush(); // hand the bytes to the driver now, not at the next event-loop turn
    return written;
}

std::optional<char> QtSerialPort::TakeChar()
{
    if (!port_->isOpen())
        return std::nullopt;
    char c;
    if (port_->read(&c, 1) == 1)
        return c;
    return std::nullopt;
}

void QtSerialPort::DiscardInput()
{
    if (!port_->isOpen())
        return;
    port_->clear(QSerialPort::Input);
    port_->readAll();
}

void QtSerialPort::OnError(int error)
{
    // A vanished device keeps QSerialPort "open" and floods read errors: close at the first one.
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
        // The system's text here is whatever call failed last (often an ioctl of the vanished
        // device): it would mislead, so the reason says what happened.
        const QString reason = QStringLiteral("%1: the device was lost").arg(device_);
        port_->clearError();
        if (port_->isOpen()) {
            port_->close();
            Q_EMIT DeviceLost(reason);
        }
    }
}

} // namespace corvane
