#pragma once
// Stored settings outside the link: the instrument ports of section "RS232". The link's own
// keys (port, baud rate, multi-address mode) are in link/LinkSettings, which reads and writes
// these together with them at start-up.
#include <QString>

namespace corvane {

class SettingsStore;

struct InstrumentPorts {
    int ForceComPort = 2;
    int TorqueComPort = 4;
    int PressureComPort = 3;
};

// A port number of section "RS232"; one outside COM1..COM10 is as unusable as no number, so
// the default stands.
int ReadPortNumber(const SettingsStore& store, const QString& key, int defaultValue);

// The force meter setup's Close button.
void WriteForceComPort(SettingsStore& store, int forceComPort);

} // namespace corvane
