/*
 * Implements LiveEcuAccess by forwarding to the program's shared AppContext. Identity reads go
 * through the context's channel, parameter lookups and values through its menu table, and the mode
 * bits come from its MasterMode field.
 */
#include "live/AppLiveAccess.h"

#include "common/Modes.h"
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"

namespace corvane {

void AppLiveAccess::ReadIdentity() { ReadEcuIdentity(context_.channel, context_.identity); }

const EcuIdentity& AppLiveAccess::Identity() const { return context_.identity; }

ParamLocation AppLiveAccess::FindParameter(const QString& fragment1, const QString& fragment2) const
{
    const ParameterRef ref = corvane::FindParameter(context_.menus, fragment1, fragment2);
    return {ref.menu, ref.parameter};
}

void AppLiveAccess::ReadParameterValue(ParamLocation location)
{
    // An invalid menu and parameter pair is ignored here.
    if (MenuTable::ValidParameter(location.menu, location.par))
        corvane::ReadParameterValue(context_.channel, context_.menus, location.menu, location.par);
}

double AppLiveAccess::ParameterValue(ParamLocation location) const
{
    // An invalid pair, and likewise a parameter with no value yet, yields 0.0.
    if (!MenuTable::ValidParameter(location.menu, location.par))
        return 0.0;
    return context_.menus.Par(location.menu, location.par).VAL.value_or(0.0);
}

int AppLiveAccess::ModeBits() const { return context_.modes.MasterMode; }

Reidentified AppLiveAccess::Reidentify() { return ReidentifyAfterLoss(context_); }

} // namespace corvane
