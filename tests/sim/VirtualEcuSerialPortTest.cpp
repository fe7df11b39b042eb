// The virtual ECU through QSerialPort, the way the program opens its ECU line.
#include "sim/VirtualEcu.h"
#include "support/Printers.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <gtest/gtest.h>

using corvane::sim::VirtualEcu;

namespace {

// Waits in an event loop until `done` holds or the time-out passes.
template <typename Pred>
bool WaitUntil(QSerialPort& port, Pred done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&port, &QSerialPort::readyRead, &loop, check);
    QObject::connect(&port, &QSerialPort::errorOccurred, &loop, check);
    timer.start(timeoutMs);
    loop.exec();
    return done();
}

TEST(EcuSerialPort, ExchangesAndSeesTheHangUp)
{
    VirtualEcu ecu;
    ASSERT_TRUE(ecu.Start());
    ecu.SetPacingBaud(19200);
    QSerialPort port;
    port.setPortName(ecu.DevicePath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    port.setBaudRate(19200);

    QByteArray got;
    port.write("1,RSN,1\r");
    ASSERT_TRUE(WaitUntil(port, [&] { got += port.readAll(); return got.count('\r') >= 2; }, 3000));
    EXPECT_EQ(got, "1,RSN,1\r1,HS,OK,2417,Pilot\r");

    // A second open of the same device fails while the first holds it.
    QSerialPort second;
    second.setPortName(ecu.DevicePath());
    EXPECT_FALSE(second.open(QIODevice::ReadWrite));

    QList<QSerialPort::SerialPortError> errors;
    QObject::connect(&port, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError && errors.size() < 5)
            errors << e;
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
            port.close(); // as the link does: close on the first read error
    });
    ecu.HangUp();
    port.write("1,RTY,1\r");
    EXPECT_TRUE(WaitUntil(port, [&] { return !errors.isEmpty(); }, 3000));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first() == QSerialPort::ReadError || errors.first() == QSerialPort::ResourceError
                || errors.first() == QSerialPort::WriteError);
}

} // namespace
