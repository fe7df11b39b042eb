// corvane-cli: probe, detect, identify.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/EcuProbe.h"
#include "link/SerialPort.h"
#include "session/AppContext.h"

namespace corvane::cli {

namespace {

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
    return kTimeout;
}

int Detect(AppContext& context, const QStringList& args)
{
    if (!args.isEmpty()) {
        Err(QStringLiteral("usage: detect"));
        return kUsage;
    }
    AutoDetector detector(context.channel, context.notifier);
    const DetectResult result = detector.Run([](const QString& text) { Err(text); });
    if (!result.found)
        return kTimeout;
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
    if (!ReadEcuIdentity(context.channel, identity)) {
        CommandChannel& channel = context.channel;
        Err(identity.EcuFoundText());
        Err(channel.ComFailed ? QStringLiteral("The ECU answers the probe but not the identity read (%1).")
                                    .arg(channel.InfoText())
                              : QStringLiteral("The ECU refused the identity read (status %1).").arg(channel.RecField[2]));
        return channel.ComFailed ? kTimeout : kEcuError;
    }
    ReadEcuVersionAndPilot(context.channel, identity);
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
