#include "session/ConnectionCheck.h"

#include "link/CommandChannel.h"
#include "common/Notifier.h"
#include "link/EcuIdentity.h"
#include "link/EcuProbe.h"
#include "menus/MenuCache.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/LeaveQueue.h"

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

Reidentified ReidentifyAfterLoss(AppContext& context, bool probe)
{
    CommandChannel& channel = context.channel;
    if (!channel.Quarantined())
        return Reidentified::SameEcu;
    if (probe && ProbeEcuChecked(channel, channel.ComPort, channel.Baudrate) != ProbeResult::Found)
        return Reidentified::NoAnswer;
    const QString before = context.identity.EcuSerial;
    if (!ReadEcuIdentity(channel, context.identity))
        return Reidentified::NoAnswer;
    channel.Trust();
    if (before.isEmpty() || context.identity.EcuSerial == before) {
        if (context.leaveQueue)
            context.leaveQueue->Flush();
        return Reidentified::SameEcu;
    }
    const QStringList dropped = context.leaveQueue ? context.leaveQueue->Drop() : QStringList();
    QString text = QStringLiteral("Another ECU (serial number %1) now answers on COM%2 in place of ECU %3.")
                       .arg(context.identity.EcuSerial)
                       .arg(channel.ComPort)
                       .arg(before);
    if (!dropped.isEmpty())
        text += QStringLiteral(" These commands meant for ECU %1 were not sent: %2.").arg(before, dropped.join(QStringLiteral("; ")));
    context.notifier.Message(text);
    return Reidentified::OtherEcu;
}

bool RunConnectionCheck(AppContext& context, const ReadProgress& progress)
{
    context.identity.EcuConnected = ConnectEcu(context.channel, context.identity, context.notifier);
    if (context.identity.EcuConnected && ReidentifyAfterLoss(context, false) == Reidentified::NoAnswer)
        context.identity.EcuConnected = false;
    // Lines a window left behind while the line was down go out before anything else.
    if (context.identity.EcuConnected && context.leaveQueue)
        context.leaveQueue->Flush();
    if (context.identity.EcuConnected)
        CheckEcuIdentity(context.channel, context.identity, context.settings,
                         [&] { RefreshMenuSet(context, progress); });
    return context.identity.EcuConnected;
}

} // namespace corvane
