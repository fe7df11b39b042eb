// The list of serial adapters and the watch that notices new ones.
#include "link/DeviceWatch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

// Only ttyUSB and ttyACM entries of the class folder are listed, so ttyS0 and tty1 are left out.
// Entries come in name order, with ttyUSB10 after ttyUSB1. Each is paired with the by-id link
// pointing at it. StablePath prefers that link and falls back to the /dev path when there is none.
TEST(DeviceWatch, PlatformListHasUsbAndAcmDevicesWithTheirByIdLinks)
{
    QTemporaryDir dir;
    const QString tty = dir.filePath(QStringLiteral("class/tty"));
    const QString byId = dir.filePath(QStringLiteral("serial/by-id"));
    for (const char* name : {"ttyUSB10", "ttyUSB1", "ttyS0", "ttyACM0", "tty1", "ttyUSB0"})
        QDir().mkpath(tty + QLatin1Char('/') + QLatin1String(name));
    QDir().mkpath(byId);
    QFile::link(QStringLiteral("/dev/ttyUSB1"), byId + QStringLiteral("/usb-FTDI_FT232R-if00-port0"));
    QFile::link(QStringLiteral("/dev/ttyACM0"), byId + QStringLiteral("/usb-Arduino_Uno-if00"));
    const QList<SerialDevice> devices = PlatformSerialDevices(tty, byId);
    const QList<SerialDevice> expected = {
        {"/dev/ttyACM0", byId + "/usb-Arduino_Uno-if00"},
        {"/dev/ttyUSB0", ""},
        {"/dev/ttyUSB1", byId + "/usb-FTDI_FT232R-if00-port0"},
        {"/dev/ttyUSB10", ""},
    };
    ASSERT_EQ(devices.size(), expected.size());
    for (int i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i].path, expected[i].path);
        EXPECT_EQ(devices[i].byId, expected[i].byId);
    }
    EXPECT_EQ(devices[2].StablePath(), byId + "/usb-FTDI_FT232R-if00-port0");
    EXPECT_EQ(devices[1].StablePath(), "/dev/ttyUSB0");
}

// Start takes the current list as known, so Look announces nothing for ttyUSB0. A new device emits
// Appeared and Changed. A by-id link arriving later and a removed device each emit only Changed,
// giving three Changed against one Appeared.
TEST(DeviceWatch, AnnouncesOnlyDevicesThatAppearAfterTheStart)
{
    QList<SerialDevice> devices = {{"/dev/ttyUSB0", ""}};
    DeviceWatch watch([&] { return devices; }, 1000);
    QSignalSpy appeared(&watch, &DeviceWatch::Appeared);
    QSignalSpy changed(&watch, &DeviceWatch::Changed);
    watch.Start();
    watch.Look();
    EXPECT_TRUE(appeared.isEmpty());
    EXPECT_TRUE(changed.isEmpty());

    devices.append(SerialDevice{"/dev/ttyUSB1", ""});
    watch.Look();
    ASSERT_EQ(appeared.size(), 1);
    EXPECT_EQ(appeared.at(0).at(0).value<SerialDevice>().path, "/dev/ttyUSB1");
    // Its by-id link coming a moment later is no new device; a device going is a change only.
    devices[1].byId = "/dev/serial/by-id/usb-FTDI-if00-port0";
    watch.Look();
    devices.removeFirst();
    watch.Look();
    EXPECT_EQ(appeared.size(), 1);
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(watch.Devices().size(), 1);
}
