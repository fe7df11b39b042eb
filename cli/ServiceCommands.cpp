// corvane-cli: service commands of the ECU System Control window.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "config/ServiceCommands.h"
#include "session/AppContext.h"

namespace corvane::cli {

// Service hands this the words after "sim", so it sees only what follows the subcommand, such as
// on or off.
int RunServiceSim(AppContext& context, const QStringList& args);
int RunServiceFlowCal(AppContext& context, const QStringList& args);

namespace {

const QString kUsageText = QStringLiteral(
    "usage: service calibrate TEMP | reset-opcount | boss-key lock|unlock | access-key lock|unlock | learn-rc | "
    "unlock-keys | defaults --yes | sim on|off | flow-cal");

// The lines a service command sends; empty (with *usage set) when the arguments do not fit.
QStringList LinesFor(const QStringList& args, bool* usage, bool* unlockKeys)
{
    *usage = false;
    *unlockKeys = false;
    const QString what = args.value(0);
    // Accepts exactly one more word, lock or unlock, and sets *unlock to true only for unlock. Any
    // other shape returns false, so that branch is skipped and the arguments end as a usage error.
    auto lockArgument = [&](bool* unlock) {
        if (args.size() != 2 || (args[1] != QLatin1String("lock") && args[1] != QLatin1String("unlock")))
            return false;
        *unlock = args[1] == QLatin1String("unlock");
        return true;
    };
    bool unlock = false;
    // A temperature text that ValidCalibrationText refuses falls through to usage, and Service
    // then prints the number-format hint before the usage text.
    if (what == QLatin1String("calibrate") && args.size() == 2 && ValidCalibrationText(args[1]))
        return CalibrateLines(args[1]);
    if (what == QLatin1String("reset-opcount") && args.size() == 1)
        return ResetOpCountLines();
    if (what == QLatin1String("boss-key") && lockArgument(&unlock))
        return BossKeyLines(unlock);
    if (what == QLatin1String("access-key") && lockArgument(&unlock))
        return AccessKeyLines(unlock);
    if (what == QLatin1String("learn-rc") && args.size() == 1)
        return LearnRcLines();
    // unlock-keys has no fixed lines: the empty list together with *unlockKeys tells Service to
    // run the key-pair exchange. Service tells this case apart from a usage error by the two
    // flags, not by the list.
    if (what == QLatin1String("unlock-keys") && args.size() == 1) {
        *unlockKeys = true;
        return {};
    }
    // Only "defaults --yes" sends anything; "defaults" alone, or with any other second word,
    // becomes a usage error with the factory-reset warning.
    if (what == QLatin1String("defaults") && args.size() == 2 && args[1] == QLatin1String("--yes"))
        return DefaultsLines();
    *usage = true;
    return {};
}

int Service(AppContext& context, const QStringList& args)
{
    // The hardware test bench's two service functions.
    if (args.value(0) == QLatin1String("sim"))
        return RunServiceSim(context, args.mid(1));
    if (args.value(0) == QLatin1String("flow-cal"))
        return RunServiceFlowCal(context, args.mid(1));
    bool usage = false;
    bool unlockKeys = false;
    const QStringList lines = LinesFor(args, &usage, &unlockKeys);
    // The two hints are printed only for the commands they concern, and always before the general
    // usage text.
    if (usage) {
        if (args.value(0) == QLatin1String("calibrate") && args.size() == 2)
            Err(QStringLiteral("service calibrate: the temperature must be a number: an optional sign, digits and "
                               "at most one decimal point or comma, nothing else (e.g. 21,5 or -3.5)."));
        if (args.value(0) == QLatin1String("defaults"))
            Err(QStringLiteral("\"service defaults\" erases the ECU's whole configuration and restores the factory "
                               "values; add --yes to do it."));
        Err(kUsageText);
        return kUsage;
    }
    // The ECU is required only after the arguments are accepted, so a bad command line fails
    // without any exchange.
    if (const int failed = RequireEcu(context))
        return failed;
    const ServiceResult result = unlockKeys
        ? UnlockViaKeys(context.channel, RandomKey1(), UnlockConstant(context.settings))
        : SendServiceLines(context.channel, lines);
    // Silence outranks refusal, and both outrank a stop. For example, a result with one unanswered
    // line and one refused line returns kTimeout.
    if (result.noAnswer > 0) {
        Err(result.Problem());
        return kTimeout;
    }
    if (result.refused > 0) {
        Err(result.Problem());
        return kEcuError;
    }
    if (result.stopped) {
        Err(result.Problem());
        return kTimeout;
    }
    // On success the count of lines sent goes to stdout.
    Out(QStringLiteral("Done: %1 lines sent and answered.").arg(result.sent));
    return kOk;
}

Registrar serviceCommand{
    {QStringLiteral("service"),
     QStringLiteral("service calibrate TEMP | reset-opcount | boss-key lock|unlock | access-key lock|unlock | "
                    "learn-rc | unlock-keys | defaults --yes | sim on|off | flow-cal"),
     QStringLiteral("Service functions: calibration, counter reset, the two lock keys, the key-pair unlock, the "
                    "radio learning request, factory defaults (only with --yes); for hardware test benches "
                    "simulation mode on or off (service 18) and the flow sensor's calibration (service 38)."),
     Service}};

} // namespace

} // namespace corvane::cli
