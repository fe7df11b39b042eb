#include "common/AppSettings.h"

#include "common/Modes.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"

namespace corvane {

namespace {

const QString kModes = QStringLiteral("Modes");
const QString kRS232 = QStringLiteral("RS232");

// A port number outside COM1..COM10 is as unusable as no number: the default stands.
int ReadPortNumber(const SettingsStore& store, const QString& key, int defaultValue)
{
    const int port = store.ReadInt(kRS232, key, defaultValue);
    return port >= 1 && port <= 10 ? port : defaultValue;
}

} // namespace

void LoadModeSettings(SettingsStore& store, CommandChannel& channel, Modes& modes)
{
    channel.MultiMode = store.ReadInt(kModes, QStringLiteral("MultiMode"), 0);
    channel.MultiModeAdr = store.ReadInt(kModes, QStringLiteral("MultiModeAdr"), 1);
    modes.MasterMode = store.ReadInt(kModes, QStringLiteral("MasterMode"), 0);
    modes.MaxSlaves = store.ReadInt(kModes, QStringLiteral("MaxSlaves"), 1);
    modes.access = ReadAccessWords(store);
    WriteModeSettings(store, channel, modes);
}

void WriteModeSettings(SettingsStore& store, const CommandChannel& channel, const Modes& modes)
{
    store.WriteNumber(kModes, QStringLiteral("MultiMode"), channel.MultiMode);
    store.WriteNumber(kModes, QStringLiteral("MultiModeAdr"), channel.MultiModeAdr);
    store.WriteNumber(kModes, QStringLiteral("MasterMode"), modes.MasterMode);
    store.WriteNumber(kModes, QStringLiteral("MaxSlaves"), modes.MaxSlaves);
    store.Sync();
}

void LoadPortSettings(SettingsStore& store, CommandChannel& channel, InstrumentPorts& ports)
{
    const int baud = store.ReadInt(kRS232, QStringLiteral("Baudrate"), 9600);
    channel.Baudrate = baud > 0 ? baud : 9600;
    channel.ComPort = ReadPortNumber(store, QStringLiteral("ComPort"), 1);
    ports.ForceComPort = ReadPortNumber(store, QStringLiteral("ForceComPort"), 2);
    ports.TorqueComPort = ReadPortNumber(store, QStringLiteral("TorqueComPort"), 4);
    ports.PressureComPort = ReadPortNumber(store, QStringLiteral("PressureComPort"), 3);
    WritePortSettings(store, channel, ports);
}

void WritePortSettings(SettingsStore& store, const CommandChannel& channel, const InstrumentPorts& ports)
{
    store.WriteNumber(kRS232, QStringLiteral("Baudrate"), channel.Baudrate);
    store.WriteNumber(kRS232, QStringLiteral("ComPort"), channel.ComPort);
    store.WriteNumber(kRS232, QStringLiteral("ForceComPort"), ports.ForceComPort);
    store.WriteNumber(kRS232, QStringLiteral("TorqueComPort"), ports.TorqueComPort);
    store.WriteNumber(kRS232, QStringLiteral("PressureComPort"), ports.PressureComPort);
    store.Sync();
}

void WriteEcuPortSettings(SettingsStore& store, const CommandChannel& channel)
{
    store.WriteNumber(kRS232, QStringLiteral("Baudrate"), channel.Baudrate);
    store.WriteNumber(kRS232, QStringLiteral("ComPort"), channel.ComPort);
    store.Sync();
}

void WriteForceComPort(SettingsStore& store, int forceComPort)
{
    store.WriteNumber(kRS232, QStringLiteral("ForceComPort"), forceComPort);
    store.Sync();
}

} // namespace corvane
