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

// One exchange: 0 with the reply in `reply`, else the exit code (and why on stderr).
int Exchange(AppContext& context, const QString& command, int fieldsWanted, Reply& reply)
{
    reply = context.channel.SendCommand(command);
    if (reply.ComFailed || reply.RecField(1) != QLatin1String("HS")) {
        Err(QStringLiteral("%1: no good answer from the ECU%2")
                .arg(command, reply.line.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(reply.line)));
        return kTimeout;
    }
    if (reply.RecError != 0) {
        Err(QStringLiteral("%1: refused by the ECU (%2)").arg(command, reply.RecField(2)));
        return kEcuError;
    }
    if (reply.FieldCount() < fieldsWanted) {
        Err(QStringLiteral("%1: the answer is incomplete (\"%2\")").arg(command, reply.line));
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
    Reply reply;
    if (const int failed = Exchange(context, command, 3, reply))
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
    Reply reply;
    if (const int failed = Exchange(context, QStringLiteral("1,SER,38,0,6083"), 7, reply))
        return failed;
    // A field that is no number was not read: nothing is printed in its place.
    for (int field = 3; field <= 6; ++field) {
        if (!WholeNumberText(reply.RecField(field))) {
            Err(QStringLiteral("1,SER,38,0,6083: the ECU's answer is not understood, field %1 (\"%2\") is no number")
                    .arg(field)
                    .arg(reply.RecField(field)));
            return kNoGoodAnswer;
        }
    }
    auto whole = [&reply](int field) { return QString::number(qlonglong(WholePart(reply.RecValue(field).value_or(0)))); };
    Out(QStringLiteral("Imp/L (1) %1").arg(whole(3)));
    Out(QStringLiteral("Imp/L (2) %1").arg(whole(4)));
    Out(QStringLiteral("Freq (1) %1").arg(whole(5)));
    Out(QStringLiteral("Freq (2) %1").arg(whole(6)));
    return kOk;
}

} // namespace corvane::cli
