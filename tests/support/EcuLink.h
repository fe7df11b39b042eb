#pragma once
// The flight log tests' fixture base: a virtual ECU on its pseudo-terminal and a command
// channel on port 1 through the real serial port.
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {

class EcuLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        portMap.SetOverride(1, ecu.DevicePath());
        channel.ComPort = 1;
        channel.Baudrate = 9600;
    }

    sim::VirtualEcu ecu;
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("corvane.ini"))};
    PortMap portMap{&settings};
    QtSerialPort serial{portMap};
    RecordingNotifier notifier;
    CommandChannel channel{serial, notifier};
};

} // namespace corvane
