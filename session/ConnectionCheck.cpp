#include "session/ConnectionCheck.h"

#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "menus/MenuCache.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"

#include <QRandomGenerator>

namespace corvane {

bool RefreshMenuSet(AppContext& context, const ReadProgress& progress)
{
    if (context.channel.Busy())
        return false;
    if (progress.started)
        progress.started();
    ReadAllMenus(context.channel, context.menus, context.modes, progress);
    const QString stamp = QString::number(QRandomGenerator::global()->bounded(10000));
    ReadEcuIdentity(context.channel, context.identity);
    WriteEcuSerial(context.channel, context.identity, stamp);
    SaveMenuCache(context.settings, context.menus, stamp);
    if (progress.finished)
        progress.finished();
    return true;
}

bool RunConnectionCheck(AppContext& context, const ReadProgress& progress)
{
    context.identity.EcuConnected = ConnectEcu(context.channel, context.identity, context.notifier);
    if (context.identity.EcuConnected)
        CheckEcuIdentity(context.channel, context.identity, context.settings,
                         [&] { RefreshMenuSet(context, progress); });
    return context.identity.EcuConnected;
}

} // namespace corvane
