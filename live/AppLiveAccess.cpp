#include "live/AppLiveAccess.h"

#include "common/Modes.h"
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "shell/AppContext.h"

namespace corvane {

void AppLiveAccess::ReadIdentity() { ReadEcuIdentity(context_.channel, context_.identity); }

LiveIdentity AppLiveAccess::Identity() const
{
    const EcuIdentity& id = context_.identity;
    LiveIdentity live;
    live.EcuHardware = id.EcuHardware;
    live.EcuVersion = id.EcuVersion;
    live.LastRunTime = id.LastRunTime;
    live.TotalOpTime = id.TotalOpTime;
    live.EcuSerial = id.EcuSerial;
    live.EcuType = id.EcuType;
    live.EngineClass = id.EngineClass;
    live.AcsFlag = id.AcsFlag;
    live.CapFlag2 = id.CapFlag2;
    live.CapFlag3 = id.CapFlag3;
    return live;
}

ParamLocation AppLiveAccess::FindParameter(const QString& fragment1, const QString& fragment2) const
{
    const ParameterRef ref = corvane::FindParameter(context_.menus, fragment1, fragment2);
    return {ref.menu, ref.parameter};
}

void AppLiveAccess::ReadParameterValue(ParamLocation location)
{
    if (MenuTable::ValidParameter(location.menu, location.par))
        corvane::ReadParameterValue(context_.channel, context_.menus, location.menu, location.par);
}

double AppLiveAccess::ParameterValue(ParamLocation location) const
{
    if (!MenuTable::ValidParameter(location.menu, location.par))
        return 0.0;
    return ParameterNumber(context_.menus.Par(location.menu, location.par).VAL);
}

int AppLiveAccess::ModeBits() const { return context_.modes.MasterMode; }

} // namespace corvane
