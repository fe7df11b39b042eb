#pragma once
// The objects the whole program shares, one instance each, built by CoreObjects (or by a test
// fixture) and handed by reference to whoever needs them. There are no mutable globals.
#include "common/AddressSelectorPlacement.h"

namespace corvane {

class CommandChannel;
class EcuIdentity;
class LeaveQueue;
struct PcControlMemory;
struct InstrumentPorts;
class WorkingWindowHost;
class MenuTable;
class Modes;
class Notifier;
class PortMap;
class SettingsStore;

struct AppContext {
    SettingsStore& settings;
    Notifier& notifier;
    PortMap& portMap;
    CommandChannel& channel;
    EcuIdentity& identity;
    MenuTable& menus;
    Modes& modes;
    // Port numbers of the test-stand instruments (section "RS232"); set by the windowed program.
    InstrumentPorts* instrumentPorts = nullptr;
    // The take-over of the ECU line by working windows; set by the windowed program.
    WorkingWindowHost* host = nullptr;
    // Lines closing windows leave behind, sent on the line after them.
    LeaveQueue* leaveQueue = nullptr;
    // Pulse constants and lever state of PC control, for the run and the ECU they belong to.
    PcControlMemory* pcControl = nullptr;
    // Keeps the address selector beside the window that works with the ECU; set by the
    // windowed program, which owns the selector.
    AddressSelectorPlacement addressSelector{};
};

} // namespace corvane
