#include "cli/EcuSession.h"

#include "cli/CliCommand.h"
#include "cli/ExchangeWatch.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortDiagnosis.h"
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

namespace {

const bool kTerminal = isatty(fileno(stderr)) != 0;
int g_lastShown = -1;

} // namespace

void EndProgress(bool complete)
{
    QTextStream err(stderr);
    if (kTerminal)
        err << '\n';
    else if (g_lastShown >= 0 && complete)
        err << "Reading ECU Environment: done\n";
    g_lastShown = -1;
}

void ShowProgress(double percent)
{
    // A redrawn bar only makes sense on a terminal; into a pipe or a log file it would leave a
    // hundred carriage-return fragments, so there only the end is reported.
    const bool terminal = kTerminal;
    int& lastShown = g_lastShown;
    QTextStream err(stderr);
    if (percent < 0) {
        EndProgress(true);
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

void ReportOpenFailure(const PortDiagnosis& diagnosis)
{
    Err(QStringLiteral("cannot open ") + diagnosis.Summary());
    const QString advice = diagnosis.Advice();
    if (!advice.isEmpty())
        Err(QStringLiteral("  ") + advice);
}

int OpenEcuPort(AppContext& context)
{
    CommandChannel& channel = context.channel;
    if (channel.OpenPort(channel.ComPort, channel.Baudrate))
        return kOk;
    ReportOpenFailure(DiagnoseOpen(channel.Port()));
    return kUsage;
}

int RequireEcu(AppContext& context)
{
    if (const int failed = OpenEcuPort(context))
        return failed;
    ExchangeWatch watch(context.channel);
    const bool found = ConnectEcu(context.channel, context.identity, context.notifier);
    if (found && !watch.Stopped())
        return kOk;
    Err(context.identity.EcuFoundText());
    if (watch.Stopped()) {
        // The line went away during the probe (or the run was stopped): no answer, not a port
        // that cannot be opened.
        Err(watch.StopReason());
        return kNoGoodAnswer;
    }
    if (!context.channel.Port().IsOpen()) {
        const PortDiagnosis diagnosis = DiagnoseOpen(context.channel.Port());
        if (diagnosis.Failed())
            ReportOpenFailure(diagnosis);
        return kUsage;
    }
    return kNoGoodAnswer;
}

int ReadIdentityChecked(AppContext& context)
{
    ExchangeWatch watch(context.channel);
    watch.Expect(2);
    const bool read = ReadEcuIdentity(context.channel, context.identity);
    if (read && watch.Failed() == 0 && !watch.Stopped())
        return kOk;
    // RSN follows RTY whatever became of it, so the channel's last outcome says nothing about
    // RTY: the watch counted both.
    const int code = watch.Outcome() == kOk ? kNoGoodAnswer : watch.Outcome();
    Err(QStringLiteral("The ECU did not give its identity: %1")
            .arg(watch.Stopped() ? watch.StopReason()
                                 : QStringLiteral("%1 of %2 reads got no good answer, %3 were refused.")
                                       .arg(watch.NoAnswer())
                                       .arg(watch.Exchanges())
                                       .arg(watch.Refused())));
    return code;
}

int ReadMenusAndKeep(AppContext& context)
{
    // A dead or babbling line is not read to the end: after three exchanges in a row without a
    // good answer the read stops (each exchange is bounded by the channel, so the read is too).
    ExchangeWatch watch(context.channel);
    watch.GiveUpAfterFailuresInARow(3);
    ReadAllMenus(context.channel, context.menus, context.modes, {nullptr, ShowProgress, nullptr});
    const bool complete = watch.Failed() == 0 && !watch.Stopped();
    EndProgress(complete);
    if (!complete) {
        QString text = QStringLiteral("Reading ECU Environment failed: %1 of %2 reads failed (%3 without a good answer, %4 refused)")
                           .arg(watch.Failed())
                           .arg(watch.Exchanges())
                           .arg(watch.NoAnswer())
                           .arg(watch.Refused());
        if (watch.Stopped())
            text += QStringLiteral("; ") + watch.StopReason() + QStringLiteral(", the rest was not read");
        Err(text + QStringLiteral(". The menus are incomplete and are not kept."));
        return watch.Outcome();
    }
    // Kept under the serial number the ECU reports; nothing is written to the ECU.
    if (!context.identity.EcuSerial.isEmpty())
        SaveMenuCache(context.settings, context.menus, context.identity.EcuSerial);
    return kOk;
}

int LoadMenusForEcu(AppContext& context)
{
    InstallMenuNames(context.menus);
    LoadMenuCache(context.settings, context.menus);
    if (const int failed = ReadIdentityChecked(context))
        return failed;
    if (context.identity.EcuSerial == StoredSerial(context.settings) && !context.identity.EcuSerial.isEmpty())
        return kOk;
    Err(QStringLiteral("The menu cache is not this ECU's: reading all menus."));
    return ReadMenusAndKeep(context);
}

} // namespace corvane::cli
