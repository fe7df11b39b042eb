#pragma once
// The program's shared objects around a virtual ECU at a baud rate (its bytes paced at their
// wire time when asked), with its menus read: for the live values benchmark, the live window
// pictures and the live end-to-end tests.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "live/GpsDecoder.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "sim/VirtualEcu.h"

#include <QTemporaryDir>
#include <cstdio>

namespace corvane {

struct LiveRig {
    explicit LiveRig(int baud, bool paced = true)
    {
        QString error;
        // A fixed path, as a USB adapter's by-id name: a rig that loses its line never reopens
        // another rig's pseudo-terminal.
        if (!ecu.UseFixedPath(&error) || !ecu.Start(&error)) {
            std::fprintf(stderr, "cannot start the virtual ECU: %s\n", qPrintable(error));
            return;
        }
        ecu.SetPacingBaud(paced ? baud : 0);
        portMap.SetOverride(1, ecu.DevicePath());
        channel.ComPort = 1;
        channel.Baudrate = baud;
        InstallMenuNames(menus);
        ReadAllMenus(channel, menus, modes);
        ok = true;
    }

    bool ok = false;
    sim::VirtualEcu ecu;
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("live.ini"))};
    RecordingNotifier notifier;
    PortMap portMap{&settings};
    QtSerialPort port{portMap};
    CommandChannel channel{port, notifier};
    EcuIdentity identity;
    MenuTable menus;
    Modes modes;
    AppContext context{settings, notifier, portMap, channel, identity, menus, modes};
    GpsAltitudeStats gpsStats;
};

} // namespace corvane
