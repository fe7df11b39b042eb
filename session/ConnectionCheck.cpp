/*
 * Runs the main window's connection check: ConnectEcu, then re-identification if the channel is
 * quarantined, then a flush of the leave queue, then CheckEcuIdentity, whose callback starts the
 * full menu re-read. RefreshMenuSet reads every menu under an ExchangeWatch. Only when the watch
 * reports the read complete does it read the identity, write a random stamp as the ECU serial and
 * save the menu cache under that stamp. RefreshMenuSetUnlessRefused records a Refused result in
 * the caller's RefusedMenuRead, so the same serial and stored stamp are not read again.
 */
#include "session/ConnectionCheck.h"

#include "link/CommandChannel.h"
#include "common/Notifier.h"
#include "link/EcuIdentity.h"
#include "link/EcuProbe.h"
#include "link/ExchangeWatch.h"
#include "menus/MenuCache.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/LeaveQueue.h"

#include <QRandomGenerator>

namespace corvane {

MenuRefresh RefreshMenuSet(AppContext& context, const ReadProgress& progress)
{
    // Returns before progress.started, so nothing signals the start of a read on a busy line.
    if (context.channel.Busy())
        return MenuRefresh::Busy;
    if (progress.started)
        progress.started();
    {
        // The block closes the watch before the identity read and serial write, so those exchanges
        // run after it has ended.
        ExchangeWatch watch(context.channel);
        watch.ReopenLineAtEnd(true);
        watch.GiveUpAfterFailuresInARow(3);
        // Every menu's info and parameter reads; item lists come on top, and the give-up rule ends a
        // dead line long before the bound.
        watch.Expect(MenuTable::kMenus * (MenuTable::kParameters + 1));
        ReadAllMenus(context.channel, context.menus, context.modes, progress);
        if (!watch.Complete()) {
            if (progress.finished)
                progress.finished();
            context.notifier.Message(QStringLiteral("Reading ECU Environment failed: %1. The menus are incomplete "
                                                    "and were not kept; the ECU's serial number was not changed.")
                                         .arg(watch.FailureText()));
            // Refused needs every exchange answered and the watch not stopped; any missing answer
            // or stop makes the result Incomplete.
            const bool refusedOnly = watch.NoAnswer() == 0 && !watch.Stopped();
            return refusedOnly ? MenuRefresh::Refused : MenuRefresh::Incomplete;
        }
    }
    // The same stamp string is written to the ECU and keys the saved cache, which ties the cache
    // to that serial.
    const QString stamp = QString::number(QRandomGenerator::global()->bounded(10000));
    ReadEcuIdentity(context.channel, context.identity);
    WriteEcuSerial(context.channel, context.identity, stamp);
    SaveMenuCache(context.settings, context.menus, stamp);
    if (progress.finished)
        progress.finished();
    return MenuRefresh::Done;
}

Reidentified ReidentifyAfterLoss(AppContext& context, bool probe)
{
    CommandChannel& channel = context.channel;
    if (!channel.Quarantined())
        return Reidentified::SameEcu;
    if (probe && ProbeEcuChecked(channel, channel.ComPort, channel.Baudrate) != ProbeResult::Found)
        return Reidentified::NoAnswer;
    // The old serial is kept before the identity read, since that read can replace it.
    const QString before = context.identity.EcuSerial;
    if (!ReadEcuIdentity(channel, context.identity))
        return Reidentified::NoAnswer;
    channel.Trust();
    // An empty earlier serial counts as the same ECU: with nothing to compare, the pending lines
    // are flushed rather than dropped.
    if (before.isEmpty() || context.identity.EcuSerial == before) {
        if (context.leaveQueue)
            context.leaveQueue->Flush();
        return Reidentified::SameEcu;
    }
    // The dropped lines are collected only so the message can name them.
    const QStringList dropped = context.leaveQueue ? context.leaveQueue->Drop() : QStringList();
    // The main window names the ECU that answers now, not the one before.
    context.identity.SetEcuInfoText(IdentityLine(context.identity));
    context.identity.ApplyEngineType();
    QString text = QStringLiteral("Another ECU (serial number %1) now answers on COM%2 in place of ECU %3.")
                       .arg(context.identity.EcuSerial)
                       .arg(channel.ComPort)
                       .arg(before);
    if (!dropped.isEmpty())
        text += QStringLiteral(" These commands meant for ECU %1 were not sent: %2.").arg(before, dropped.join(QStringLiteral("; ")));
    context.notifier.Message(text);
    return Reidentified::OtherEcu;
}

void RefreshMenuSetUnlessRefused(AppContext& context, RefusedMenuRead& refused, const ReadProgress& progress)
{
    const QString serial = context.identity.EcuSerial;
    const QString stamp = StoredSerial(context.settings);
    if (refused.Holds(serial, stamp))
        return; // said once already; the operator can ask for a re-read
    const MenuRefresh result = RefreshMenuSet(context, progress);
    // Every refresh overwrites `refused`; any result but Refused (Busy, Incomplete, Done) leaves
    // it inactive, so the next check reads again.
    refused = RefusedMenuRead{serial, stamp, result == MenuRefresh::Refused};
}

bool RunConnectionCheck(AppContext& context, const ReadProgress& progress, RefusedMenuRead* refused,
                        EcuProbing probing)
{
    context.identity.EcuConnected = ConnectEcu(context.channel, context.identity, context.notifier, probing);
    // Passes probe false because ConnectEcu has just connected; a quarantined channel whose
    // identity read gets no answer is reported as not connected.
    if (context.identity.EcuConnected && ReidentifyAfterLoss(context, false) == Reidentified::NoAnswer)
        context.identity.EcuConnected = false;
    // Lines a window left behind while the line was down go out before anything else.
    if (context.identity.EcuConnected && context.leaveQueue)
        context.leaveQueue->Flush();
    if (context.identity.EcuConnected)
        CheckEcuIdentity(context.channel, context.identity, context.settings, [&] {
            if (refused)
                RefreshMenuSetUnlessRefused(context, *refused, progress);
            else
                RefreshMenuSet(context, progress);
        });
    return context.identity.EcuConnected;
}

} // namespace corvane
