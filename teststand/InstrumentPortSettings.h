#pragma once
// The instrument ports' numbers as the TestRun window keeps them: the held numbers shown at the
// window's load, a meter switched on at the number typed (held, opened, and stored in section
// "RS232" when it opened), and the typed numbers stored and read back at unload.
#include <QString>

namespace corvane {

class SettingsStore;
struct InstrumentPorts;

namespace stand {

class StandInstruments;

class InstrumentPortSettings {
public:
    enum Meter { Force = 0, Pressure = 1, Torque = 2 };

    // `held` is the program's port numbers; none in a window tested alone (defaults 2, 4, 3).
    InstrumentPortSettings(SettingsStore& settings, InstrumentPorts* held, StandInstruments& instruments);

    // The held number of a meter's port, as its port text shows it.
    QString PortText(Meter meter) const;
    // The held force port (the force port scan's).
    int ForceComPort() const;

    // The meter's check box set: the port number of `portText` is held and opened, and stored
    // when it opened. Whether it opened.
    bool SwitchOn(Meter meter, const QString& portText);
    // The check box cleared: its port closed.
    void SwitchOff(Meter meter);
    // Window unload: the three texts stored as they stand, the held numbers read back.
    void StoreAtUnload(const QString& forceText, const QString& torqueText, const QString& pressureText);

private:
    SettingsStore& settings_;
    InstrumentPorts* held_;
    StandInstruments& instruments_;
};

} // namespace stand
} // namespace corvane
