#pragma once
// The stored link and mode settings: section "Modes" (MultiMode, MultiModeAdr, MasterMode,
// MaxSlaves) and section "RS232" (Baudrate, ComPort and the instrument ports). At start-up
// every key is read with its default and written straight back, so the keys exist from the
// first run on.
namespace corvane {

class CommandChannel;
class Modes;
class SettingsStore;

struct InstrumentPorts {
    int ForceComPort = 2;
    int TorqueComPort = 4;
    int PressureComPort = 3;
};

// Start-up: read "Modes" into the channel and modes, write all four back.
void LoadModeSettings(SettingsStore& store, CommandChannel& channel, Modes& modes);
void WriteModeSettings(SettingsStore& store, const CommandChannel& channel, const Modes& modes);

// Start-up: read "RS232" into the channel and instrument ports, write all five back.
void LoadPortSettings(SettingsStore& store, CommandChannel& channel, InstrumentPorts& ports);
void WritePortSettings(SettingsStore& store, const CommandChannel& channel, const InstrumentPorts& ports);

// The port setup's Close button: store ComPort and Baudrate only.
void WriteEcuPortSettings(SettingsStore& store, const CommandChannel& channel);
// The force meter setup's Close button.
void WriteForceComPort(SettingsStore& store, int forceComPort);

} // namespace corvane
