#pragma once
// The main window's connection check and the full menu re-read it starts when the ECU is not
// the one the menu cache belongs to (the About window asks for the same re-read).
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"

#include <QString>

namespace corvane {

struct AppContext;

// What came of identifying the ECU again after the device was lost.
enum class Reidentified {
    NoAnswer, // nothing answers the probe or the identity read yet
    SameEcu,  // the ECU before: the line is trusted again and pending leave lines went out
    OtherEcu, // another ECU: a new connection; pending lines for the old one were dropped
};

// After a lost device nothing but the probe and the identity read goes out (the channel is
// quarantined) until the ECU that answers has been identified here: the same serial number
// trusts the line again and sends the pending leave lines first; another serial number is a
// new connection, the pending lines are dropped and the operator is told which. `probe` false:
// the caller has just probed with success.
Reidentified ReidentifyAfterLoss(AppContext& context, bool probe = true);

// The full re-read: all menus, a new random stamp 0..9999 written to the ECU as its serial
// number, and the menu cache saved under that stamp.
// Busy, with nothing read, sent or saved, when another exchange holds the line (every read would
// be refused, and saving the untouched table under a new stamp would report a read that never
// happened). Incomplete when a read failed or the read gave up (three exchanges in a row without
// a good answer, or past its total bound): then no stamp is written and nothing is kept, and the
// operator is told how many reads failed.
// Refused: as Incomplete, where every read was answered and the ECU refused one or more of them
// (an error status): reading again will not change that.
enum class MenuRefresh { Busy, Incomplete, Refused, Done };
MenuRefresh RefreshMenuSet(AppContext& context, const ReadProgress& progress = {});

// The ECU (serial number) and stored stamp for which the ECU refused a menu read. The connection
// check reports that once and does not start the full re-read again for them; another serial
// number or stamp, or a re-read the operator asks for, reads again.
struct RefusedMenuRead {
    QString serial;
    QString stamp;
    bool active = false;
    bool Holds(const QString& ecuSerial, const QString& storedStamp) const
    {
        return active && serial == ecuSerial && stamp == storedStamp;
    }
};

// The connection check's RefreshMenuSet: nothing for the ECU and stamp `refused` holds, and a
// refusal is remembered there.
void RefreshMenuSetUnlessRefused(AppContext& context, RefusedMenuRead& refused, const ReadProgress& progress = {});

// One connection check of the main window: EcuConnected = ConnectEcu, then, when connected,
// CheckEcuIdentity with RefreshMenuSet. Returns EcuConnected. With `refused`, a refresh the ECU
// refused is remembered there and not repeated (see RefusedMenuRead).
bool RunConnectionCheck(AppContext& context, const ReadProgress& progress = {}, RefusedMenuRead* refused = nullptr,
                        EcuProbing probing = EcuProbing::Probe);

} // namespace corvane
