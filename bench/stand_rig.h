#pragma once
// The test stand's rig: the virtual ECU (menus read) and the three virtual instruments fed by
// its engine, on their pseudo-terminals as the force (2), pressure (3) and torque (4) ports,
// with the shared test protocol. For the test-stand benchmark and end-to-end tests.
#include "bench/live_rig.h"
#include "common/AppSettings.h"
#include "session/LeaveQueue.h"
#include "session/TestProtocol.h"
#include "sim/VirtualInstruments.h"

namespace corvane {

struct StandRig : LiveRig {
    StandRig() : LiveRig(115200, false)
    {
        if (!ok)
            return;
        // A shaft-power engine, so torque and shaft speed have figures too.
        ecu.SetTypeString(QStringLiteral("TM18"));
        ReadAllMenus(channel, menus, modes);
        int menu = 0, par = 0;
        const double rated = ecu.FindParameter(QStringLiteral("Max-Thrust"), QStringLiteral("(N)"), &menu, &par)
            ? ecu.ParameterValue(menu, par) : 140.0;
        const double full = ecu.FindParameter(QStringLiteral("Maximum"), QStringLiteral("RPM"), &menu, &par)
            ? ecu.ParameterValue(menu, par) : 120000.0;
        fullRpm = full;
        ratedThrust = rated;
        instruments.SetSpeedSource([this] { return ecu.CoreRpm(); });
        instruments.SetRatedThrust(rated, full);
        instruments.SetRatedTorque(2.0);
        QString error;
        if (!instruments.Start(&error)) {
            std::fprintf(stderr, "cannot start the virtual instruments: %s\n", qPrintable(error));
            ok = false;
            return;
        }
        portMap.SetOverride(2, instruments.DevicePath(sim::Instrument::Force));
        portMap.SetOverride(3, instruments.DevicePath(sim::Instrument::Pressure));
        portMap.SetOverride(4, instruments.DevicePath(sim::Instrument::Torque));
        context.instrumentPorts = &ports;
        context.leaveQueue = &leaveQueue;
        identity.EcuConnected = ConnectEcu(channel, identity, notifier);
        ReadEcuIdentity(channel, identity);
    }
    ~StandRig() { instruments.Stop(); }

    // Starts the engine and runs its clock until it runs at idle.
    bool StartEngine()
    {
        channel.SendCommand(QStringLiteral("1,TCO,1"));
        for (int i = 0; i < 120 && ecu.TurbineState() != 7 && ecu.TurbineState() != 11; ++i)
            ecu.AdvanceTime(1);
        return ecu.TurbineState() == 7 || ecu.TurbineState() == 11;
    }

    sim::VirtualInstruments instruments;
    InstrumentPorts ports;
    LeaveQueue leaveQueue{channel};
    TestProtocol protocol;
    double fullRpm = 0, ratedThrust = 0;
};

} // namespace corvane
