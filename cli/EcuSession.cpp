#include "cli/EcuSession.h"

#include "cli/CliCommand.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/SerialPort.h"
#include "menus/MenuCache.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"

#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace corvane::cli {

void Out(const QString& line)
{
    QTextStream(stdout) << line << '\n';
}

void Err(const QString& line)
{
    QTextStream(stderr) << line << '\n';
}

void ShowProgress(double percent)
{
    // A redrawn bar only makes sense on a terminal; into a pipe or a log file it would leave a
    // hundred carriage-return fragments, so there only the end is reported.
    static const bool terminal = isatty(fileno(stderr)) != 0;
    static int lastShown = -1;
    QTextStream err(stderr);
    if (percent < 0) {
        if (terminal)
            err << '\n';
        else if (lastShown >= 0)
            err << "Reading ECU Environment: done\n";
        lastShown = -1;
        return;
    }
    constexpr int width = 40;
    const double shown = std::clamp(percent, 0.0, 100.0);
    if (int(shown) == lastShown)
        return;
    lastShown = int(shown);
    if (!terminal)
        return;
    const int filled = int(shown * width / 100);
    err << "\rReading ECU Environment [" << QString(filled, u'#') << QString(width - filled, u' ') << "] "
        << QString::number(int(shown)).rightJustified(3) << '%';
    err.flush();
}

int OpenEcuPort(AppContext& context)
{
    CommandChannel& channel = context.channel;
    if (channel.OpenPort(channel.ComPort, channel.Baudrate))
        return kOk;
    SerialPort& port = channel.Port();
    Err(QStringLiteral("cannot open COM%1: %2").arg(channel.ComPort).arg(port.LastErrorText()));
    if (port.LastError() == PortError::PermissionDenied)
        Err(QStringLiteral("  Your user may not use serial ports: add it to the dialout group "
                           "(sudo adduser $USER dialout) and log in again."));
    return kUsage;
}

int RequireEcu(AppContext& context)
{
    if (const int failed = OpenEcuPort(context))
        return failed;
    const bool found = ConnectEcu(context.channel, context.identity, context.notifier);
    if (found)
        return kOk;
    Err(context.identity.EcuFoundText());
    if (!context.channel.Port().IsOpen()) {
        const QString reason = context.channel.Port().LastErrorText();
        if (!reason.isEmpty())
            Err(reason);
        return kUsage;
    }
    return kTimeout;
}

void LoadMenusForEcu(AppContext& context)
{
    InstallMenuNames(context.menus);
    LoadMenuCache(context.settings, context.menus);
    ReadEcuIdentity(context.channel, context.identity);
    if (context.identity.EcuSerial == StoredSerial(context.settings) && !context.identity.EcuSerial.isEmpty())
        return;
    Err(QStringLiteral("The menu cache is not this ECU's: reading all menus."));
    ReadAllMenus(context.channel, context.menus, context.modes, {nullptr, ShowProgress, nullptr});
    ShowProgress(-1);
}

} // namespace corvane::cli
