/*
 * Connects the TestRun window's port fields to the stand's instruments and to the settings store's
 * "RS232" section. SwitchOn turns the typed text into a port number, opens that meter's port,
 * updates the held numbers and stores the number only when the port opened. StoreAtUnload writes
 * the three texts as typed and then reloads the held numbers from the store. The held numbers are
 * optional throughout: with no held pointer every method still works, and the fallbacks 2, 4 and 3
 * apply.
 */
#include "teststand/InstrumentPortSettings.h"

#include "common/AppSettings.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "teststand/StandInstruments.h"

namespace corvane::stand {

namespace {

const QString kRS232 = QStringLiteral("RS232");
// Indexed by the Meter value (Force 0, Pressure 1, Torque 2), so this order must follow the enum.
const char* const kKeys[] = {"ForceComPort", "PressureComPort", "TorqueComPort"};

// Torque, and any value outside the enum, falls to the torque slot, so a valid pointer is always
// returned.
int* HeldSlot(InstrumentPorts& held, InstrumentPortSettings::Meter meter)
{
    switch (meter) {
    case InstrumentPortSettings::Force: return &held.ForceComPort;
    case InstrumentPortSettings::Pressure: return &held.PressureComPort;
    case InstrumentPortSettings::Torque: break;
    }
    return &held.TorqueComPort;
}

} // namespace

InstrumentPortSettings::InstrumentPortSettings(SettingsStore& settings, InstrumentPorts* held, StandInstruments& instruments)
    : settings_(settings), held_(held), instruments_(instruments)
{
}

QString InstrumentPortSettings::PortText(Meter meter) const
{
    // Works on a copy, or on a default-constructed set when nothing is held, so it never
    // dereferences null.
    InstrumentPorts ports = held_ ? *held_ : InstrumentPorts{};
    return NumText(*HeldSlot(ports, meter));
}

int InstrumentPortSettings::ForceComPort() const { return held_ ? held_->ForceComPort : 2; }

bool InstrumentPortSettings::SwitchOn(Meter meter, const QString& portText)
{
    const int port = int(WholePart(LeadingNumber(portText)));
    bool opened = false;
    switch (meter) {
    case Force: opened = instruments_.OpenForceComPort(port); break;
    case Pressure: opened = instruments_.OpenPressureComPort(port); break;
    case Torque: opened = instruments_.OpenTorqueComPort(port); break;
    }
    // The held number changes even when opening fails, but the store is written only on success.
    if (held_)
        *HeldSlot(*held_, meter) = port;
    if (opened)
        settings_.WriteNumber(kRS232, QLatin1String(kKeys[meter]), port);
    return opened;
}

void InstrumentPortSettings::SwitchOff(Meter meter)
{
    switch (meter) {
    case Force: instruments_.CloseForceComPort(); break;
    case Pressure: instruments_.ClosePressureComPort(); break;
    case Torque: instruments_.CloseTorqueComPort(); break;
    }
}

void InstrumentPortSettings::StoreAtUnload(const QString& forceText, const QString& torqueText, const QString& pressureText)
{
    const QString force = QLatin1String(kKeys[Force]), torque = QLatin1String(kKeys[Torque]),
                  pressure = QLatin1String(kKeys[Pressure]);
    settings_.WriteText(kRS232, force, forceText);
    settings_.WriteText(kRS232, torque, torqueText);
    settings_.WriteText(kRS232, pressure, pressureText);
    // Reading back through the store means the held numbers are what the store makes of the typed
    // texts, with 2, 4 or 3 when it has nothing usable.
    if (held_) {
        held_->ForceComPort = settings_.ReadInt(kRS232, force, 2);
        held_->TorqueComPort = settings_.ReadInt(kRS232, torque, 4);
        held_->PressureComPort = settings_.ReadInt(kRS232, pressure, 3);
    }
}

} // namespace corvane::stand
