/*
 * Carries out the About window's actions on the shared AppContext. Open pauses the connection
 * check when a host exists, then reads the ECU identity into the context and returns its serial.
 * Ok applies the mode codes and passes the result on to the menu refresh, the channel's multi-mode
 * fields, the notifier and the callbacks the window layer set, and then stores the modes. The tool
 * starters report their failures only through the notifier.
 */
#include "shell/AboutSession.h"

#include "common/AppSettings.h"
#include "link/LinkSettings.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "shell/ExternalTools.h"

#include <QCoreApplication>
#include <QDir>
#include "session/AppContext.h"
#include "session/ConnectionCheck.h"
#include "session/WorkingWindowHost.h"

namespace corvane {

AboutSession::AboutSession(AppContext& context) : context_(context) {}

QString AboutSession::Open()
{
    // In a rig without a host nothing is paused, but the identity read still goes ahead on the
    // channel.
    if (context_.host)
        context_.host->StopConnectionCheck();
    ReadEcuIdentity(context_.channel, context_.identity);
    return context_.identity.EcuSerial;
}

ModeCodeResult AboutSession::Ok(const QString& codeText, const QString& numberText)
{
    const ModeCodeResult result = ApplyModeCodes(context_.modes, codeText, numberText);
    // The menu read runs at the address in use; a new address mode applies after it.
    if (result.refreshMenus && RefreshMenuSet(context_, menuReadProgress) == MenuRefresh::Busy)
        context_.notifier.Message(QStringLiteral(
            "The ECU line is in use by another window: the menus were not read. Close it and try again."));
    if (result.multiMode) {
        // Switching multi mode on or off always restarts the address at 1.
        context_.channel.MultiMode = *result.multiMode;
        context_.channel.MultiModeAdr = 1;
    }
    for (const QString& message : result.messages)
        context_.notifier.Message(message);
    // Each window callback is optional and runs only when it has been assigned.
    if (result.showAddressSelector && showAddressSelector)
        showAddressSelector();
    if (result.closeAddressSelector && closeAddressSelector)
        closeAddressSelector();
    if (applyModeVisibility)
        applyModeVisibility(context_.modes.MasterMode);
    // The modes, the channel's mode fields and the settings are written on every OK, even when
    // nothing changed.
    WriteModeSettings(context_.settings, context_.channel, context_.modes);
    return result;
}

void AboutSession::Close(bool showCom) { context_.channel.ShowProtocol = showCom; }

bool AboutSession::StartSystemInfo()
{
    if (StartDetached(FindSystemInfoTool()))
        return true;
    context_.notifier.Message(QStringLiteral("Systeminformationen sind momentan nicht verfügbar"));
    return false;
}

bool AboutSession::StartFlashTool(const QString& folder)
{
    // The default folder is resolved here, not left to FindFlashTool, so that the message names
    // the folder that was actually searched.
    const QString where = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    const QString tool = FindFlashTool(where);
    if (tool.isEmpty()) {
        context_.notifier.Message(
            QStringLiteral("The flashing tool romwriter was not found in %1.").arg(QDir::toNativeSeparators(where)));
        return false;
    }
    if (!StartDetached(tool)) {
        context_.notifier.Message(
            QStringLiteral("The flashing tool %1 could not be started.").arg(QDir::toNativeSeparators(tool)));
        return false;
    }
    return true;
}

} // namespace corvane
