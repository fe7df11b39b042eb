#pragma once
// The link's own settings: which port and baud rate the ECU is on, and the multi-address mode
// with the address talked to. The command channel is configured by them (it is a LinkSettings),
// and they are stored in the sections "RS232" and "Modes" of the settings store together with
// the program's mode words and instrument ports, which start-up reads in the same pass.
#include <QtGlobal>

namespace corvane {

class Modes;
class SettingsStore;
struct InstrumentPorts;

struct LinkSettings {
    int ComPort = 1;
    qint32 Baudrate = 9600;
    int MultiMode = 0;
    int MultiModeAdr = 1;
};

// Start-up: read "Modes" into the link and modes, write all four keys back.
void LoadModeSettings(SettingsStore& store, LinkSettings& link, Modes& modes);
void WriteModeSettings(SettingsStore& store, const LinkSettings& link, const Modes& modes);

// Start-up: read "RS232" into the link and instrument ports, write all five keys back.
void LoadPortSettings(SettingsStore& store, LinkSettings& link, InstrumentPorts& ports);
void WritePortSettings(SettingsStore& store, const LinkSettings& link, const InstrumentPorts& ports);

// The port setup's Close button: store ComPort and Baudrate only.
void WriteEcuPortSettings(SettingsStore& store, const LinkSettings& link);

} // namespace corvane
