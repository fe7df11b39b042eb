/*
 * Loads and stores the link's port, baud rate and multi-address settings. The instrument ports and
 * mode words are handled in the same settings store, in the "RS232" and "Modes" sections. Each
 * Load reads its keys with defaults, then calls the matching Write. That write puts every key back
 * and syncs, so defaults become stored values.
 */
#include "link/LinkSettings.h"

#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/SettingsStore.h"

namespace corvane {

namespace {

// The two section names shared by all readers and writers here.
const QString kModes = QStringLiteral("Modes");
const QString kRS232 = QStringLiteral("RS232");

} // namespace

void LoadModeSettings(SettingsStore& store, LinkSettings& link, Modes& modes)
{
    // Defaults when a key is missing: MultiMode 0, address 1, MasterMode 0, MaxSlaves 1.
    link.MultiMode = store.ReadInt(kModes, QStringLiteral("MultiMode"), 0);
    link.MultiModeAdr = store.ReadInt(kModes, QStringLiteral("MultiModeAdr"), 1);
    modes.MasterMode = store.ReadInt(kModes, QStringLiteral("MasterMode"), 0);
    modes.MaxSlaves = store.ReadInt(kModes, QStringLiteral("MaxSlaves"), 1);
    // The access words are read here but not written back by WriteModeSettings.
    modes.access = ReadAccessWords(store);
    // Writing back makes every key present in the store after the first start, even when only
    // defaults were read.
    WriteModeSettings(store, link, modes);
}

void WriteModeSettings(SettingsStore& store, const LinkSettings& link, const Modes& modes)
{
    store.WriteNumber(kModes, QStringLiteral("MultiMode"), link.MultiMode);
    store.WriteNumber(kModes, QStringLiteral("MultiModeAdr"), link.MultiModeAdr);
    store.WriteNumber(kModes, QStringLiteral("MasterMode"), modes.MasterMode);
    store.WriteNumber(kModes, QStringLiteral("MaxSlaves"), modes.MaxSlaves);
    store.Sync();
}

void LoadPortSettings(SettingsStore& store, LinkSettings& link, InstrumentPorts& ports)
{
    const int baud = store.ReadInt(kRS232, QStringLiteral("Baudrate"), 9600);
    // A stored zero or negative baud rate falls back to 9600, as does a missing one.
    link.Baudrate = baud > 0 ? baud : 9600;
    // Default port numbers: ECU 1, force 2, pressure 3, torque 4.
    link.ComPort = ReadPortNumber(store, QStringLiteral("ComPort"), 1);
    ports.ForceComPort = ReadPortNumber(store, QStringLiteral("ForceComPort"), 2);
    ports.TorqueComPort = ReadPortNumber(store, QStringLiteral("TorqueComPort"), 4);
    ports.PressureComPort = ReadPortNumber(store, QStringLiteral("PressureComPort"), 3);
    WritePortSettings(store, link, ports);
}

void WritePortSettings(SettingsStore& store, const LinkSettings& link, const InstrumentPorts& ports)
{
    store.WriteNumber(kRS232, QStringLiteral("Baudrate"), link.Baudrate);
    store.WriteNumber(kRS232, QStringLiteral("ComPort"), link.ComPort);
    store.WriteNumber(kRS232, QStringLiteral("ForceComPort"), ports.ForceComPort);
    store.WriteNumber(kRS232, QStringLiteral("TorqueComPort"), ports.TorqueComPort);
    store.WriteNumber(kRS232, QStringLiteral("PressureComPort"), ports.PressureComPort);
    store.Sync();
}

void WriteEcuPortSettings(SettingsStore& store, const LinkSettings& link)
{
    // Leaves the instrument ports in the store as they are.
    store.WriteNumber(kRS232, QStringLiteral("Baudrate"), link.Baudrate);
    store.WriteNumber(kRS232, QStringLiteral("ComPort"), link.ComPort);
    store.Sync();
}

} // namespace corvane
