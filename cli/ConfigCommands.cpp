// corvane-cli: config save, config load, config diff.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "cli/ExchangeWatch.h"
#include "common/Modes.h"
#include "common/WholeFile.h"
#include "config/ConfigListing.h"
#include "config/ConfigRestore.h"
#include "config/EcuFile.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "menus/MenuCache.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"

namespace corvane::cli {

namespace {

// The bar; its end line ("done" only for a complete read) is the caller's.
ReadProgress CliProgress() { return {nullptr, ShowProgress, nullptr}; }

// Save reads the whole listing from the ECU before it touches the file, so a failed or partial
// read leaves an existing file as it was. Bad arguments or a file that cannot be written give exit
// 2; an incomplete read gives exit 3.
int Save(AppContext& context, const QStringList& arguments)
{
    QStringList args = arguments;
    ListingOptions options;
    // removeAll strips every copy of a flag wherever it stands, so the flags may come before or
    // after FILE and a repeated flag counts once; what remains must be exactly the file name.
    options.readOnlyValues = args.removeAll(QStringLiteral("--read-only")) > 0;
    options.systemSettings = args.removeAll(QStringLiteral("--system")) > 0;
    // A leftover word starting with "--" is taken as an unknown option, not as a file name:
    // "config save --sys a.ecu" keeps two words and is refused.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        Err(QStringLiteral("usage: config save FILE [--read-only] [--system]"));
        return kUsage;
    }
    // A non-empty text from NotReplaceable is the reason the target may not be written. The check
    // comes before RequireEcu, so a refused name opens no port and sends nothing.
    if (const QString refused = NotReplaceable(args.first()); !refused.isEmpty()) {
        Err(QStringLiteral("config save: ") + refused + u'.');
        return kUsage;
    }
    if (const int failed = RequireEcu(context))
        return failed;
    // The outcome of the version and pilot read is not checked here; the listing read's own
    // identified flag decides whether the read is complete.
    ReadEcuVersionAndPilot(context.channel, context.identity);
    InstallMenuNames(context.menus);
    context.menus.AnzMenus = CachedMenuCount(context.settings); // the count the window lists
    const ListingRead read = ReadEcuListing(context.channel, context.menus, context.modes, context.identity, options,
                                            CliProgress());
    EndProgress(read.Complete());
    if (!read.Complete()) {
        // A listing with anything the ECU did not give must not take the place of a good file.
        QStringList what;
        if (!read.failures.isEmpty())
            what << read.failures;
        if (!read.identified)
            what << QStringLiteral("the identity read failed");
        // All reasons are joined with "; ", so failed reads and a failed identity read are
        // reported together in one line.
        Err(QStringLiteral("Incomplete: %1. Nothing was saved; %2 is unchanged.").arg(what.join(QStringLiteral("; ")), args.first()));
        return kNoGoodAnswer;
    }
    QString error;
    // A file that cannot be written gives exit 2, the same as a file that cannot be opened, not an
    // ECU code.
    if (!SaveEcuFile(args.first(), read.text, &error)) {
        Err(QStringLiteral("Could not save %1: %2").arg(args.first(), error));
        return kUsage;
    }
    Out(QStringLiteral("Saved %1 parameters to %2.").arg(read.parameters).arg(args.first()));
    return kOk;
}

// Runs a load or a diff and prints the report. Returns the outcome, or an exit code in *exit.
int Restore(AppContext& context, const QStringList& arguments, ConfigRestore::Mode mode)
{
    // Load and diff share this path. Writing alone gets the parameter-line check, a backup folder
    // and the store report, while comparing alone holds back the read-only differences.
    const bool writing = mode == ConfigRestore::Mode::Write;
    QStringList args = arguments;
    // --no-env-read is removed before the argument count is checked, so it may stand on either
    // side of FILE.
    const bool noEnvRead = args.removeAll(QStringLiteral("--no-env-read")) > 0;
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        Err(writing ? QStringLiteral("usage: config load FILE [--no-env-read]")
                    : QStringLiteral("usage: config diff FILE [--no-env-read]"));
        return kUsage;
    }
    QString listing, error;
    if (!LoadEcuFile(args.first(), &listing, &error)) {
        Err(QStringLiteral("Could not read %1: %2").arg(args.first(), error));
        return kUsage;
    }
    // This check runs before RequireEcu, so a refused load never opens the port; a diff of the
    // same file goes on.
    if (writing && !HasParameterLine(listing)) {
        Err(QStringLiteral("%1 holds no parameter line: nothing was sent to the ECU.").arg(args.first()));
        return kUsage;
    }
    if (const int failed = RequireEcu(context))
        return failed;
    ReadEcuVersionAndPilot(context.channel, context.identity);
    // With --no-env-read the menus come from the cache if it is this ECU's; otherwise all menus
    // are read and kept, and any failure ends the run here. Without the flag, only the names and
    // the cached count are set, and the read callbacks below are handed to the job.
    if (noEnvRead) {
        if (const int failed = LoadMenusForEcu(context))
            return failed;
    } else {
        InstallMenuNames(context.menus);
        context.menus.AnzMenus = CachedMenuCount(context.settings);
    }

    RestoreJob job;
    job.mode = mode;
    job.noEnvRead = noEnvRead;
    // A diff gets no backup folder.
    job.backupFolder = writing ? DefaultDataFolder() : QString();
    // Each read callback counts its own exchanges with an ExchangeWatch, so the closing "done"
    // line appears only when every exchange of that read got a good answer. The environment read
    // also needs the identity read to succeed.
    job.readEnvironment = [&context] {
        ExchangeWatch watch(context.channel);
        ReadAllMenus(context.channel, context.menus, context.modes, CliProgress());
        const bool identified = ReadEcuIdentity(context.channel, context.identity);
        EndProgress(identified && watch.Complete());
    };
    job.readMenus = [&context] {
        ExchangeWatch watch(context.channel);
        ReadAllMenus(context.channel, context.menus, context.modes, CliProgress());
        EndProgress(watch.Complete());
    };
    // started reports the backup in this order: an error means nothing was written, a path names
    // the saved file, and an empty path on a load means the environment reading was suppressed.
    job.started = [writing](const QString& backup, const QString& backupError) {
        if (!backupError.isEmpty())
            Err(QStringLiteral("The ECU's configuration could not be saved before writing (%1): nothing was written.")
                    .arg(backupError));
        else if (!backup.isEmpty())
            Err(QStringLiteral("The ECU's configuration before writing is saved in %1").arg(backup));
        else if (writing)
            Err(QStringLiteral("No backup: the environment reading was suppressed."));
    };
    // Comparing: read-only values that differ are listed apart, after the writable ones.
    QStringList readOnlyDiffers;
    // An empty optional prints nothing. On a diff, read-only differences are collected for the
    // separate block after the other lines; every other line report is printed as it arrives.
    job.lineDone = [&readOnlyDiffers, writing](const std::optional<RestoreLine>& line, const RestoreCounts&) {
        if (line && !writing && line->result == LineResult::ReadOnlyDiffers)
            readOnlyDiffers << line->report;
        else if (line)
            Out(line->report);
    };
    const RestoreOutcome outcome = RunRestoreJob(context.channel, context.menus, context.modes, context.identity,
                                                 listing, job);
    // This comes first: an incomplete environment read outranks an abort and all counts.
    if (outcome.environmentIncomplete)
        return kNoGoodAnswer; // `started` has said why nothing was written
    // An aborted job ends with exit 2, after the environment check and before any report is
    // printed.
    if (outcome.Aborted())
        return kUsage;
    const RestoreCounts& counts = outcome.counts;
    if (writing) {
        Out(QStringLiteral("----- DONE ------"));
        Out(ErrorSummary(counts.errors));
        Out(QStringLiteral("%1 lines examined, %2 parameter lines: %3 written, %4 read-only not written, %5 errors.")
                .arg(counts.linesExamined).arg(counts.parameterLines).arg(counts.written).arg(counts.readOnly)
                .arg(counts.errors));
        if (outcome.stored)
            Out(QStringLiteral("The values are stored (1,WEE,103)."));
        else if (outcome.StoreRefused())
            Err(QStringLiteral("The ECU refused storing the values (1,WEE,103): %1.").arg(outcome.storeStatus));
        else if (outcome.storeSent)
            Err(QStringLiteral("The ECU did not confirm storing the values (1,WEE,103)."));
        else
            Err(QStringLiteral("The values were not stored: %1.").arg(outcome.notStoredReason));
    } else {
        if (!readOnlyDiffers.isEmpty()) {
            Out(QStringLiteral("----- READ-ONLY VALUES THAT DIFFER (a load does not write them) -----"));
            for (const QString& report : readOnlyDiffers)
                Out(report);
        }
        Out(QStringLiteral("%1 parameter lines: %2 would change, %3 unchanged, %4 read-only values differ, %5 errors.")
                .arg(counts.parameterLines).arg(counts.changed).arg(counts.unchanged).arg(counts.readOnly)
                .arg(counts.errors));
    }
    if (!outcome.stopReason.isEmpty())
        Err(QStringLiteral("The restore ended early: %1.").arg(outcome.stopReason));
    // A store that was sent but neither confirmed nor refused counts as no answer, not as a
    // refusal.
    const bool storeUnanswered = writing && outcome.storeSent && !outcome.stored && !outcome.StoreRefused();
    // Missing answers win over refusals, as in Combine: 2 unanswered lines and 5 errors give exit
    // 3, not 4. An early stop forces exit 3 only while writing; on a diff it is reported but adds
    // no code of its own.
    if (counts.noAnswer > 0 || storeUnanswered || (writing && !outcome.stopReason.isEmpty())) {
        if (counts.noAnswer > 0)
            Err(QStringLiteral("%1 lines got no answer from the ECU.").arg(counts.noAnswer));
        return kTimeout;
    }
    // A refused store makes a load exit 4 even when no line had an error.
    if (counts.errors > 0 || (writing && outcome.StoreRefused()))
        return kEcuError;
    // Read-only values that differ count too: the ECU does not hold every listed value.
    return !writing && (counts.changed > 0 || counts.readOnly > 0) ? kDiffers : kOk;
}

// Config dispatches on the first word and passes the remaining words on; an empty or unknown
// subcommand prints the combined usage and exits 2.
int Config(AppContext& context, const QStringList& args)
{
    const QString sub = args.value(0);
    if (sub == QLatin1String("save"))
        return Save(context, args.mid(1));
    if (sub == QLatin1String("load"))
        return Restore(context, args.mid(1), ConfigRestore::Mode::Write);
    if (sub == QLatin1String("diff"))
        return Restore(context, args.mid(1), ConfigRestore::Mode::Compare);
    Err(QStringLiteral("usage: config save FILE [--read-only] [--system] | config load FILE [--no-env-read] | "
                       "config diff FILE [--no-env-read]"));
    return kUsage;
}

// Being a namespace-scope object, the registrar adds the command to Registry() during static
// initialization.
Registrar configCommand{
    {QStringLiteral("config"),
     QStringLiteral("config save FILE [--read-only] [--system] | load FILE [--no-env-read] | diff FILE [--no-env-read]"),
     QStringLiteral("Save the ECU's configuration as a listing (*.ecu), write a listing to the ECU with a report "
                    "(a backup is saved first), or compare one with the ECU without writing (exit 1: values differ, read-only "
                    "ones included, which are listed apart after the others)."),
     Config}};

} // namespace

} // namespace corvane::cli
