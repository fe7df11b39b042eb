// corvane-cli: modem get, modem set NET MODULE (the wireless modem on the ECU port).
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "link/CommandChannel.h"
#include "session/AppContext.h"
#include "wireless/WirelessAddressing.h"

namespace corvane::cli {

namespace {

const QString kUsageText = QStringLiteral("usage: modem get | modem set NET MODULE");

int Get(AppContext& context, WirelessAddressing& modem)
{
    if (const int failed = OpenEcuPort(context))
        return failed;
    if (modem.Read() != WirelessAddressing::Outcome::Done)
        return kTimeout; // "Skyrelay not found !" is on stderr
    // Only addresses the modem can hold are shown; anything else was not read.
    if (!WirelessAddressing::ValidNetwork(modem.WirelessAdrText) || !WirelessAddressing::ValidModule(modem.ModuleAdressText)) {
        Err(QStringLiteral("Skyrelay answer not understood (ATHP: \"%1\", ATDT: \"%2\")")
                .arg(modem.WirelessAdrText, modem.ModuleAdressText));
        return kNoGoodAnswer;
    }
    Out(QStringLiteral("network %1").arg(modem.WirelessAdrText));
    Out(QStringLiteral("module %1").arg(modem.ModuleAdressText));
    return kOk;
}

int Set(AppContext& context, WirelessAddressing& modem, const QString& network, const QString& module)
{
    // Checked before the port is even opened: nothing goes on the line for a refused value.
    if (!WirelessAddressing::ValidNetwork(network) || !WirelessAddressing::ValidModule(module)) {
        modem.WirelessAdrText = network;
        modem.ModuleAdressText = module;
        modem.Write(); // prints the validation message, sends nothing
        return kUsage;
    }
    if (const int failed = OpenEcuPort(context))
        return failed;
    modem.WirelessAdrText = network;
    modem.ModuleAdressText = module;
    if (modem.Write() == WirelessAddressing::Outcome::Done)
        return kOk;
    // Which steps went wrong: silence is no answer (3), anything else a refusal (4). The write
    // ends at its first failed step, so nothing was stored.
    int silent = 0;
    for (int i = 0; i < modem.Answers().size(); ++i) {
        const QString& answer = modem.Answers()[i];
        if (answer == QLatin1String("OK"))
            continue;
        silent += answer.isEmpty() ? 1 : 0;
        Err(QStringLiteral("  %1: %2").arg(modem.Steps().value(i), answer.isEmpty() ? QStringLiteral("no answer") : answer));
    }
    if (modem.Answers().size() < 6)
        Err(QStringLiteral("  the later steps were not sent; nothing was stored"));
    return silent > 0 ? kTimeout : kEcuError;
}

int Modem(AppContext& context, const QStringList& args)
{
    WirelessAddressing modem(context.channel, context.notifier);
    if (args.size() == 1 && args[0] == QLatin1String("get"))
        return Get(context, modem);
    if (args.size() == 3 && args[0] == QLatin1String("set"))
        return Set(context, modem, args[1], args[2]);
    Err(kUsageText);
    return kUsage;
}

Registrar modemCommand{{QStringLiteral("modem"), QStringLiteral("modem get | modem set NET MODULE"),
                        QStringLiteral("Read or set the wireless modem's network (0..6) and module address "
                                       "(0..65535) on the ECU port."),
                        Modem}};

} // namespace

} // namespace corvane::cli
