#pragma once
// What the live window needs from the rest of the program: the ECU identity and its
// capability flags, the parameter lookup by name fragments with single-value re-reads, and the
// mode bits. The program's adapter sits on the shared identity, menu table and modes; tests
// may put a small table behind it.
#include "session/ConnectionCheck.h"

#include <QString>

namespace corvane {

class EcuIdentity;

struct ParamLocation {
    int menu = 0;
    int par = 0;
};

class LiveEcuAccess {
public:
    virtual ~LiveEcuAccess() = default;
    // Reads the identity from the ECU (RTY, RSN) and sets the capability flags.
    virtual void ReadIdentity() = 0;
    virtual const EcuIdentity& Identity() const = 0;
    // First parameter whose name holds both fragments (any letter case); menu 0, parameter 0
    // when none does.
    virtual ParamLocation FindParameter(const QString& fragment1, const QString& fragment2) const = 0;
    // One RPA exchange; on success the table holds the new value.
    virtual void ReadParameterValue(ParamLocation location) = 0;
    // Numeric value the table holds for the parameter.
    virtual double ParameterValue(ParamLocation location) const = 0;
    // Mode bits: bit 0 master mode, bit 1 test mode.
    virtual int ModeBits() const = 0;
    // After a lost device: probe and identify the ECU again (see ReidentifyAfterLoss).
    virtual Reidentified Reidentify() { return Reidentified::SameEcu; }
};

} // namespace corvane
