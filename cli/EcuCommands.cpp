// corvane-cli: probe, detect, identify.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "cli/ExchangeWatch.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/EcuProbe.h"
#include "link/QtSerialPort.h"
#include "link/SerialPort.h"
#include "session/AppContext.h"

namespace corvane::cli {

namespace {

// Probe opens the port at the configured number and baud and tries the ECU only there. The
// helper's messages go to stderr and the result line to stdout. A port that cannot be opened gives
// exit 2 from OpenEcuPort, and "not found" gives exit 3.
int Probe(AppContext& context, const QStringList& args)
{
    if (!args.isEmpty()) {
        Err(QStringLiteral("usage: probe"));
        return kUsage;
    }
    if (const int failed = OpenEcuPort(context))
        return failed;
    CommandChannel& channel = context.channel;
    const bool found = TestComAtSettings(channel, context.notifier, channel.ComPort, channel.Baudrate,
                                         [](const QString& text) { Err(text); });
    if (found) {
        Out(QStringLiteral("found: COM%1 at %2 baud").arg(channel.ComPort).arg(channel.Baudrate));
        return kOk;
    }
    Out(QStringLiteral("not found: COM%1 at %2 baud").arg(channel.ComPort).arg(channel.Baudrate));
    return kNoGoodAnswer;
}

// Detect does not open the configured port. The detector gets its ports from the factory, each a
// QtSerialPort over the context's port map, and is told which instrument ports are held back when
// instrument ports are configured.
int Detect(AppContext& context, const QStringList& args)
{
    if (!args.isEmpty()) {
        Err(QStringLiteral("usage: detect"));
        return kUsage;
    }
    AutoDetector detector(context.channel, context.notifier);
    detector.SetPortFactory([&context] { return std::make_unique<QtSerialPort>(context.portMap); });
    if (context.instrumentPorts)
        detector.SetHeldBack(HeldBackPorts(context.modes, *context.instrumentPorts));
    const DetectResult result = detector.Run([](const QString& text) { Err(text); });
    // Every skipped entry is reported, whether or not an ECU was found.
    for (auto it = result.skipped.cbegin(); it != result.skipped.cend(); ++it)
        Err(QStringLiteral("Skipped ") + it.value().Summary());
    if (!result.found)
        return kNoGoodAnswer;
    // A found port and baud stay on the channel. stdout gets only the two numbers, such as "3
    // 115200", so that a script can read them.
    context.channel.ComPort = result.portNumber;
    context.channel.Baudrate = result.baud;
    Out(QStringLiteral("%1 %2").arg(result.portNumber).arg(result.baud));
    return kOk;
}

int Identify(AppContext& context, const QStringList& args)
{
    if (!args.isEmpty()) {
        Err(QStringLiteral("usage: identify"));
        return kUsage;
    }
    if (const int failed = RequireEcu(context))
        return failed;
    EcuIdentity& identity = context.identity;
    CommandChannel& channel = context.channel;
    // "1,RTY,1" and "1,RSN,1", then the version and pilot reads (RTY and RSN again).
    ExchangeWatch watch(channel);
    watch.Expect(4);
    if (!ReadEcuIdentity(channel, identity)) {
        // RSN follows RTY whatever became of it: the watch, not the channel's last outcome,
        // tells how RTY went.
        const bool noAnswer = watch.NoAnswer() > 0 || watch.Stopped() || watch.Refused() == 0;
        // The failure counts as "no good answer" when any exchange went unanswered, the watch
        // stopped, or nothing was refused. Only a read that failed purely by refusals gives exit
        // 4.
        Err(noAnswer ? QStringLiteral("The ECU answers the probe but not the identity read (%1).")
                           .arg(watch.Stopped() ? watch.StopReason() : channel.InfoText())
                     : QStringLiteral("The ECU refused the identity read."));
        return noAnswer ? kNoGoodAnswer : kEcuError;
    }
    ReadEcuVersionAndPilot(channel, identity);
    // Even after the identity read succeeded, a failed or stopped version and pilot read ends with
    // the watch's outcome and prints no identity lines.
    if (watch.Failed() > 0 || watch.Stopped()) {
        // Part of the identity is missing or stale: no "connected" line for it.
        Err(QStringLiteral("The identity read is incomplete: %1 of %2 reads failed (%3 without a good answer, %4 refused)%5.")
                .arg(watch.Failed())
                .arg(watch.Exchanges())
                .arg(watch.NoAnswer())
                .arg(watch.Refused())
                .arg(watch.Stopped() ? QStringLiteral("; ") + watch.StopReason() : QString()));
        return watch.Outcome();
    }
    identity.ApplyEngineType();
    Out(identity.EcuFoundText());
    Out(QStringLiteral("Hardware:      ") + identity.EcuHardware);
    Out(QStringLiteral("Version:       ") + GeneralNumber(identity.EcuVersion));
    Out(QStringLiteral("Last run time: ") + GeneralNumber(identity.LastRunTime));
    Out(QStringLiteral("Total op time: ") + GeneralNumber(identity.TotalOpTime));
    Out(QStringLiteral("Serial:        ") + identity.EcuSerial);
    Out(QStringLiteral("Type:          ") + identity.EcuType);
    Out(QStringLiteral("Engine class:  ") + QString::number(identity.EngineClass));
    const QStringList pictures = identity.VisiblePictures();
    Out(QStringLiteral("Pictures:      ") + (pictures.isEmpty() ? QStringLiteral("(none)") : pictures.join(u' ')));
    if (!identity.PilotNameText.isEmpty())
        Out(QStringLiteral("Pilot:         ") + identity.PilotNameText);
    const QString stored = StoredSerial(context.settings);
    // The settings' stored serial is compared with this ECU's serial, and "---" means no cache is
    // stored. A stored "1234" against an ECU reporting "5678" prints "another ECU's (SerNo 1234)".
    Out(QStringLiteral("Menu cache:    ")
        + (stored == identity.EcuSerial          ? QStringLiteral("this ECU's")
               : stored == QLatin1String("---") ? QStringLiteral("none stored")
                                                : QStringLiteral("another ECU's (SerNo ") + stored + u')'));
    Out(QStringLiteral("Info:          ") + IdentityLine(identity));
    return kOk;
}

Registrar probeCommand{{QStringLiteral("probe"), QStringLiteral("probe"),
                        QStringLiteral("Probe for an ECU on the port at the baud rate given."), Probe}};
Registrar detectCommand{{QStringLiteral("detect"), QStringLiteral("detect"),
                         QStringLiteral("Search ports 1-10 at every baud rate; print the port and baud rate found."), Detect}};
Registrar identifyCommand{{QStringLiteral("identify"), QStringLiteral("identify"),
                           QStringLiteral("Check the connection and print the ECU's identity."), Identify}};

} // namespace

} // namespace corvane::cli
