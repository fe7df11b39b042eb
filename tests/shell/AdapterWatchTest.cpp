// A plugged-in adapter is noticed: the device list is injected, the adapter is the virtual ECU
// on its pseudo-terminal with a fixed path standing for its /dev/serial/by-id link.
#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/ConnectionCheck.h"
#include "shell/AdapterWatch.h"
#include "sim/VirtualEcu.h"
#include "support/EcuFixture.h"
#include "support/Printers.h"
#include "support/TestTimings.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

class AdapterWatchFixture : public test::EcuFixture {
protected:
    void SetUp() override
    {
        EcuFixture::SetUp();
        ecu.SetPacingBaud(19200);
        ecu.SetStrictBaud(true);
        // Stands for the adapter's /dev/serial/by-id link.
        byId = dir.filePath(QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
        ASSERT_TRUE(QFile::link(ecu.DevicePath(), byId));
        // The ECU was stored on COM1 at 9600, an adapter that is not plugged in.
        portMap.SetOverride(1, QStringLiteral("/dev/corvane-missing-1"));
        context.instrumentPorts = &instruments;
        watch.mayProbe = [this] { return !identity.EcuConnected && !channel.Busy(); };
        watch.checkConnection = [this] {
            const qsizetype probesBefore = ecu.ReceivedLines().count(QString());
            RunConnectionCheck(context, {}, nullptr, EcuProbing::JustAnswered);
            probesInCheck = ecu.ReceivedLines().count(QString()) - probesBefore;
        };
        watch.Start();
    }

    // The adapter as the system lists it: its device and its by-id link.
    SerialDevice Adapter() const { return {ecu.DevicePath(), byId}; }

    QString byId;
    InstrumentPorts instruments;
    qsizetype probesInCheck = -1; // carriage returns the ECU got during the connection check
    QList<SerialDevice> devices; // what the system lists
    AdapterWatch watch{context, [this] { return std::make_unique<QtSerialPort>(portMap); },
                       [this] { return devices; }};
};

} // namespace

TEST_F(AdapterWatchFixture, PluggedInAdapterIsProbedConnectedAndStoredByItsStablePath)
{
    QSignalSpy found(&watch, &AdapterWatch::Found);
    devices = {Adapter()};
    ASSERT_TRUE(QTest::qWaitFor([&] { return !found.isEmpty(); }, 20000));
    EXPECT_EQ(found.first().first().toString(),
              QStringLiteral("ECU found on the new adapter %1 (COM1) at 19200 baud").arg(byId));
    EXPECT_EQ(settings.ReadText("RS232", "Device1", QString()), byId);
    EXPECT_EQ(settings.ReadText("RS232", "ComPort", QString()), " 1");
    EXPECT_EQ(settings.ReadText("RS232", "Baudrate", QString()), " 19200");
    EXPECT_EQ(channel.ComPort, 1);
    EXPECT_EQ(channel.Baudrate, 19200);
    // The stored device stands for COM1 now, and the connection check connected through it.
    EXPECT_EQ(portMap.Device(1), byId);
    EXPECT_TRUE(identity.EcuConnected);
    // The ECU had just answered the watch's probe: the check connects without probing again.
    EXPECT_EQ(probesInCheck, 0);
    EXPECT_FALSE(channel.Busy());
    EXPECT_FALSE(watch.Probing());
}

TEST_F(AdapterWatchFixture, NotProbedWhenConnectedOnAnInstrumentPortOrPresentFromTheStart)
{
    // Present when the watch started: not new.
    AdapterWatch early{context, [this] { return std::make_unique<QtSerialPort>(portMap); },
                       [this] { return QList<SerialDevice>{Adapter()}; }};
    early.mayProbe = [] { return true; };
    early.Start();
    early.Watch().Look();
    EXPECT_FALSE(early.Probing());

    // The ECU answers already.
    identity.EcuConnected = true;
    devices = {Adapter()};
    watch.Watch().Look();
    EXPECT_FALSE(watch.Probing());
    identity.EcuConnected = false;

    // In test mode on the force meter's port (COM2).
    devices.clear();
    watch.Watch().Look();
    portMap.SetOverride(2, Adapter().path);
    modes.MasterMode = Modes::kTestBit;
    devices = {Adapter()};
    watch.Watch().Look();
    EXPECT_FALSE(watch.Probing());
    EXPECT_TRUE(ecu.ReceivedLines().isEmpty());

    // Outside test mode the same port is probed.
    modes.MasterMode = 0;
    devices.clear();
    watch.Watch().Look();
    devices = {Adapter()};
    watch.Watch().Look();
    EXPECT_TRUE(watch.Probing());
    EXPECT_TRUE(channel.Busy()); // the line is held while the adapter is probed
    watch.AbortProbe();
    EXPECT_FALSE(channel.Busy());
    EXPECT_EQ(portMap.Device(2), Adapter().path);
}
