// corvane-cli: the hardware test's service commands for bench scripts: service sim on|off
// (service 18) and service flow-cal (service 38, the flow sensor's calibration).
//
// RunServiceSim and RunServiceFlowCal are the two subcommands; the "service" registration at
// the end serves them alone and answers every other subcommand with the usage.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "session/AppContext.h"

namespace corvane::cli {

namespace {

// One exchange: 0 with the reply split into the channel's fields, else the exit code (and why
// on stderr).
int Exchange(AppContext& context, const QString& command, int fieldsWanted)
{
    CommandChannel& channel = context.channel;
    const QString reply = channel.SendCommand(command);
    channel.ParseReply(reply);
    const ParsedReply parsed = SplitReply(reply);
    if (reply.isEmpty() || channel.ComFailed || parsed.fieldCount < 3 || parsed.field[1] != QLatin1String("HS")) {
        Err(QStringLiteral("%1: no good answer from the ECU%2").arg(command, reply.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(reply)));
        return kTimeout;
    }
    if (channel.RecError != 0) {
        Err(QStringLiteral("%1: refused by the ECU (%2)").arg(command, parsed.field[2]));
        return kEcuError;
    }
    if (parsed.fieldCount < fieldsWanted) {
        Err(QStringLiteral("%1: the answer is incomplete (\"%2\")").arg(command, reply));
        return kTimeout;
    }
    return kOk;
}

} // namespace

int RunServiceSim(AppContext& context, const QStringList& args)
{
    if (args.size() != 1 || (args[0] != QLatin1String("on") && args[0] != QLatin1String("off"))) {
        Err(QStringLiteral("usage: service sim on|off"));
        return kUsage;
    }
    const bool on = args[0] == QLatin1String("on");
    if (const int failed = RequireEcu(context))
        return failed;
    // The same lines as the hardware test's "Activate Sim. Mode" / "Terminate Sim. Mode".
    const QString command = on ? QStringLiteral("1,SER,18,1.0,6083") : QStringLiteral("1,SER,18,0,6083");
    if (const int failed = Exchange(context, command, 3))
        return failed;
    Out(on ? QStringLiteral("Simulation mode on") : QStringLiteral("Simulation mode off"));
    return kOk;
}

int RunServiceFlowCal(AppContext& context, const QStringList& args)
{
    if (!args.isEmpty()) {
        Err(QStringLiteral("usage: service flow-cal"));
        return kUsage;
    }
    if (const int failed = RequireEcu(context))
        return failed;
    if (const int failed = Exchange(context, QStringLiteral("1,SER,38,0,6083"), 7))
        return failed;
    // A field that is no number was not read: nothing is printed in its place.
    for (int field = 3; field <= 6; ++field) {
        if (!WholeNumberText(context.channel.RecField[field])) {
            Err(QStringLiteral("1,SER,38,0,6083: the ECU's answer is not understood, field %1 (\"%2\") is no number")
                    .arg(field)
                    .arg(context.channel.RecField[field]));
            return kNoGoodAnswer;
        }
    }
    const auto& v = context.channel.RecValue;
    auto whole = [](double value) { return QString::number(qlonglong(WholePart(value))); };
    Out(QStringLiteral("Imp/L (1) %1").arg(whole(v[3])));
    Out(QStringLiteral("Imp/L (2) %1").arg(whole(v[4])));
    Out(QStringLiteral("Freq (1) %1").arg(whole(v[5])));
    Out(QStringLiteral("Freq (2) %1").arg(whole(v[6])));
    return kOk;
}

} // namespace corvane::cli
