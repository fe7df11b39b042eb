/*
 * Carries out the main window's start-up and each connection check over the shared AppContext. The
 * constructor ties each timeout of the host's Timer1 to Check, and Run also calls Check once
 * itself before starting the connection check. Every completed check reports its result to
 * LinkStatus and then emits CheckFinished.
 */
#include "shell/StartupSequence.h"

#include "common/AppSettings.h"
#include "link/LinkSettings.h"
#include "common/Modes.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "menus/MenuCache.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/ConnectionCheck.h"
#include "shell/LinkStatus.h"
#include "session/WorkingWindowHost.h"

#include <QTimer>

namespace corvane {

StartupSequence::StartupSequence(AppContext& context, LinkStatus& status, QObject* parent)
    : QObject(parent), context_(context), status_(status)
{
    Q_ASSERT(context_.host);
    connect(&context_.host->Timer1(), &QTimer::timeout, this, [this] { Check(); });
}

void StartupSequence::Run(const RunOptions& options)
{
    CommandChannel& channel = context_.channel;
    // Multi-address state and protocol display are reset before the stored modes are loaded over
    // them.
    channel.MultiMode = 0;
    channel.MultiModeAdr = 1;
    channel.ShowProtocol = false;

    LoadModeSettings(context_.settings, channel, context_.modes);
    if (channel.MultiMode != 0 && showAddressSelector)
        showAddressSelector();
    if (applyModeVisibility)
        applyModeVisibility(context_.modes.MasterMode);

    InstrumentPorts fallback;
    // Without instrument ports in the context, a local fallback takes what LoadPortSettings fills
    // in and is dropped afterwards.
    LoadPortSettings(context_.settings, channel, context_.instrumentPorts ? *context_.instrumentPorts : fallback);
    // A command-line port replaces the stored one after loading, and the device override is bound
    // to the port in effect at that point.
    if (options.comPort >= 1)
        channel.ComPort = options.comPort;
    if (!options.device.isEmpty())
        context_.portMap.SetOverride(channel.ComPort, options.device);
    status_.Refresh();

    InstallMenuNames(context_.menus);

    context_.identity.EcuConnected = false;
    LoadMenuCache(context_.settings, context_.menus);
    Check();

    if (channel.MultiMode != 0)
        channel.SendLine(QStringLiteral("0,WSA,1"));

    context_.host->StartConnectionCheck();
}

bool StartupSequence::Check(EcuProbing probing)
{
    // A nested call or a busy channel returns the last known result instead of probing again.
    if (checking_ || context_.channel.Busy())
        return context_.identity.EcuConnected;
    checking_ = true;
    context_.host->SetChecking(true);
    const bool connected = RunConnectionCheck(context_, menuReadProgress, &refusedMenus_, probing);
    // The status is reported while checking_ is still set; CheckFinished goes out last, when
    // Checking() already returns false.
    status_.ReportCheck(connected);
    checking_ = false;
    context_.host->SetChecking(false);
    Q_EMIT CheckFinished(connected);
    return connected;
}

} // namespace corvane
