#pragma once
// The program's shared objects talking to a virtual ECU on port 1 through a real serial port on
// its pseudo-terminal, with the tests' timing profile.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "sim/VirtualEcu.h"
#include "support/TestTimings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane::test {

class EcuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        portMap.SetOverride(1, ecu.DevicePath());
        channel.ComPort = 1;
        channel.Baudrate = 9600;
        corvane::InstallMenuNames(menus);
    }
    void ReadAll() { corvane::ReadAllMenus(channel, menus, modes); }
    // How many of the lines start with the prefix; without lines, of those the ECU received.
    static int Count(const QStringList& lines, const QString& prefix)
    {
        int count = 0;
        for (const QString& line : lines)
            count += line.startsWith(prefix) ? 1 : 0;
        return count;
    }
    int Count(const QString& prefix) const { return Count(ecu.ReceivedLines(), prefix); }
    // Menu and parameter of the virtual ECU's parameter by name fragment.
    std::pair<int, int> Where(const QString& fragment) const
    {
        int m = -1, p = -1;
        ecu.FindParameter(fragment, QString(), &m, &p);
        return {m, p};
    }

    corvane::sim::VirtualEcu ecu;
    QTemporaryDir dir;
    corvane::SettingsStore settings{dir.filePath(QStringLiteral("corvane.ini"))};
    corvane::PortMap portMap{&settings};
    corvane::QtSerialPort serial{portMap};
    corvane::RecordingNotifier notifier;
    corvane::CommandChannel channel{serial, notifier, VirtualEcuTimings()};
    corvane::EcuIdentity identity;
    corvane::MenuTable menus;
    corvane::Modes modes;
    corvane::AppContext context{settings, notifier, portMap, channel, identity, menus, modes};
};

} // namespace corvane::test
