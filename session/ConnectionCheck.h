#pragma once
// The main window's connection check and the full menu re-read it starts when the ECU is not
// the one the menu cache belongs to (the About window asks for the same re-read).
#include "menus/MenuReader.h"

namespace corvane {

struct AppContext;

// The full re-read: all menus, a new random stamp 0..9999 written to the ECU as its serial
// number, and the menu cache saved under that stamp. False, with nothing read, sent or saved,
// when another exchange holds the line (every read would be refused, and saving the untouched
// table under a new stamp would report a read that never happened).
bool RefreshMenuSet(AppContext& context, const ReadProgress& progress = {});

// One connection check of the main window: EcuConnected = ConnectEcu, then, when connected,
// CheckEcuIdentity with RefreshMenuSet. Returns EcuConnected.
bool RunConnectionCheck(AppContext& context, const ReadProgress& progress = {});

} // namespace corvane
