/*
 * Adapts the program's shared context to the test stand's ECU interface. Exchanges go through the
 * context's command channel. The connection and identity checks go through the session functions.
 * Parameter look-ups and re-reads go through the menu table, and the serial number goes into the
 * settings. Exchange grades each reply as Failed, Refused or Ok, and ConnectEcu keeps the
 * identity's EcuConnected flag in step with what the re-identification found.
 */
#include "teststand/StandEcu.h"

#include "common/SettingsStore.h"
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/ConnectionCheck.h"

namespace corvane::stand {

Exchanged AppStandEcu::Exchange(const QString& command)
{
    // The outcome starts as Failed, so a failed channel or a reply whose field 1 is not "HS"
    // returns Failed with the reply still attached.
    Exchanged result;
    result.reply = context_.channel.SendCommand(command);
    // A reply has the reply form: address, "HS", status.
    if (result.reply.ComFailed || result.reply.RecField(1) != QLatin1String("HS"))
        return result;
    result.outcome = result.reply.RecError != 0 ? Exchanged::Refused : Exchanged::Ok;
    return result;
}

bool AppStandEcu::ComFailed() const { return context_.channel.LastExchangeFailed(); }

StandEcu::Connection AppStandEcu::ConnectEcu()
{
    // The result is stored in the shared identity first, so every user of the context sees a
    // failed probe as not connected.
    context_.identity.EcuConnected = corvane::ConnectEcu(context_.channel, context_.identity, context_.notifier);
    if (!context_.identity.EcuConnected)
        return Connection::None;
    // After a lost device the line carries nothing but the probe and the identity read until
    // the ECU that answers has been identified again.
    switch (ReidentifyAfterLoss(context_, false)) {
    case Reidentified::NoAnswer:
        // An ECU that answered the probe but not the re-identification is marked disconnected
        // again.
        context_.identity.EcuConnected = false;
        return Connection::None;
    case Reidentified::OtherEcu:
        // EcuConnected stays set for another ECU; only the connection kind tells the caller that
        // the window's commands were meant for the old one.
        return Connection::AnotherEcu;
    case Reidentified::SameEcu:
        break;
    }
    return Connection::Connected;
}

void AppStandEcu::CheckEcuIdentity()
{
    // The menu set is refreshed only through the identity check's callback; refusedMenus_ lets a
    // refused menu be reported once in this window.
    corvane::CheckEcuIdentity(context_.channel, context_.identity, context_.settings,
                              [this] { RefreshMenuSetUnlessRefused(context_, refusedMenus_); });
}

EcuIdentity& AppStandEcu::Identity() { return context_.identity; }

StandParam AppStandEcu::FindParameter(const QString& fragment1, const QString& fragment2) const
{
    const ParameterRef ref = corvane::FindParameter(context_.menus, fragment1, fragment2);
    return {ref.menu, ref.parameter, ref.found};
}

bool AppStandEcu::ReadParameterValue(StandParam param)
{
    // An invalid menu or parameter pair is never sent to the ECU, because && stops before the
    // read.
    return MenuTable::ValidParameter(param.menu, param.par)
        && corvane::ReadParameterValue(context_.channel, context_.menus, param.menu, param.par).Good();
}

std::optional<double> AppStandEcu::ParameterValue(StandParam param) const
{
    if (!MenuTable::ValidParameter(param.menu, param.par))
        return std::nullopt;
    return context_.menus.Par(param.menu, param.par).VAL;
}

void AppStandEcu::StoreSerial(const QString& serial) { context_.settings.WriteText(QStringLiteral("Settings"), QStringLiteral("SerNo"), serial); }

} // namespace corvane::stand
