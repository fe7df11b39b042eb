/*
 * Restores or compares an ECU configuration from a text listing. RunRestoreJob first refuses a
 * listing without parameter lines, then reads the environment under an ExchangeWatch unless told
 * not to, and when writing saves a backup listing. It then drives a ConfigRestore over every line.
 * Examine parses each line, finds the parameter in the MenuTable and turns the listed value into a
 * number, the item index for a choice parameter, before handing it to Write and ReadBack or to
 * Compare. The restorer keeps running counts, the report lines and the set of parameters written
 * since the last READ-ENVIRONMENT line; a write run sends the store command only when no line
 * stopped it early and every read-back matched.
 */
#include "config/ConfigRestore.h"

#include "link/ExchangeWatch.h"

#include "common/Modes.h"
#include "common/NumberText.h"
#include "config/ConfigListing.h"
#include "config/EcuFile.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/ExchangeWatch.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace corvane {

namespace {

// Report lines are padded to this width before the outcome is appended, so the outcomes line up in
// one column.
constexpr int kReportWidth = 42;

bool SameNumber(double a, double b)
{
    // The tolerance is relative to the larger magnitude but never below 1, so near zero it acts as
    // an absolute 1e-9. Example: 1000 and 1000.0000005 differ by 5e-7, under the limit of 1e-6, so
    // they count as the same.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

QString ShownValue(const MenuParameter& par)
{
    // A choice shows its item name only when the held value, rounded with RoundEven, is a valid
    // item index. A missing value becomes -1 and fails the check, so ValueText is shown instead.
    if (par.ITSEL) {
        const long long item = par.VAL ? RoundEven(*par.VAL) : -1;
        if (item >= 0 && item <= par.LastItem())
            return par.ITNAM[item];
    }
    return par.ValueText;
}

} // namespace

std::optional<ListingEntry> ParseParameterLine(const QString& line)
{
    // Lines not starting with an apostrophe, and "'-'" separators, are not parameter lines.
    if (!line.startsWith(u'\'') || line.startsWith(QLatin1String("'-'")))
        return std::nullopt;
    ListingEntry entry;
    const qsizetype close = line.indexOf(u'\'', 1);
    // Without a closing apostrophe the name runs to the end of the line.
    entry.name = close < 0 ? line.mid(1) : line.mid(1, close - 1);
    // The search starts at the line's beginning. Example: "'Idle' : 35000 : rpm" has ": " at 7, so
    // the value is "35000 " (the blank before the second ": " is kept). A line without ": " keeps
    // an empty value.
    const qsizetype start = line.indexOf(QLatin1String(": "));
    if (start >= 0) {
        const qsizetype end = line.indexOf(QLatin1String(": "), start + 2);
        entry.value = end < 0 ? line.mid(start + 2) : line.mid(start + 2, end - start - 2);
    }
    return entry;
}

bool HasParameterLine(const QString& listing)
{
    for (const QString& line : ListingLines(listing))
        if (ParseParameterLine(line))
            return true;
    return false;
}

// Ok, ReadOnly, ReadEnvironment, Unchanged, Changed and ReadOnlyDiffers fall to the default and
// are not counted.
bool IsCountedError(LineResult result)
{
    switch (result) {
    case LineResult::NotFound:
    case LineResult::ValueNotDefined:
    case LineResult::Range:
    case LineResult::Refused:
    case LineResult::NoAnswer:
    case LineResult::NotANumber:
    case LineResult::AlreadyWritten:
    case LineResult::ReadBackDiffers:
        return true;
    default:
        return false;
    }
}

QString ReportPrefix(const QString& line)
{
    // Example: a 30-character line gets 12 blanks.
    return line.size() >= kReportWidth ? line : line + QString(kReportWidth - line.size(), u' ');
}

QString ErrorSummary(int errors)
{
    return errors == 0 ? QStringLiteral("No errors found")
                       : QStringLiteral("Warning:") + NumText(errors) + QStringLiteral(" Errors found !");
}

ConfigRestore::ConfigRestore(CommandChannel& channel, MenuTable& table, Mode mode)
    : channel_(channel), table_(table), mode_(mode)
{
}

// items must be non-null. It is filled only when nothing matches, as "'A', 'B', " with the
// trailing comma, for the report's list of defined values.
std::optional<int> ConfigRestore::ChoiceIndex(int menu, int parameter, const QString& value, QString* items) const
{
    const MenuParameter& par = table_.Par(menu, parameter);
    const int last = par.LastItem();
    // A whole item name first, so that "ON" never lands on an earlier "MONITOR"; then, as the
    // listing format always allowed, the first item containing the text (letter case counts).
    for (int i = 0; i <= last; ++i)
        if (par.ITNAM[i] == value)
            return i;
    for (int i = 0; i <= last; ++i)
        if (par.ITNAM[i].contains(value))
            return i;
    for (int i = 0; i <= last; ++i)
        *items += u'\'' + par.ITNAM[i] + QStringLiteral("', ");
    return std::nullopt;
}

// Every line is counted as examined, but only parameter lines get a RestoreLine and a report line.
std::optional<RestoreLine> ConfigRestore::Examine(int index, const QString& text)
{
    ++counts_.linesExamined;
    const auto entry = ParseParameterLine(text);
    if (!entry)
        return std::nullopt;
    ++counts_.parameterLines;
    RestoreLine line;
    line.index = index;
    line.text = text;
    line.name = entry->name;
    line.fileValue = entry->value;
    line.report = ReportPrefix(text);

    // A READ-ENVIRONMENT line ignores its value. Clearing written_ lets parameters be written
    // again after the menus were reread.
    if (entry->name == QLatin1String("READ-ENVIRONMENT")) {
        if (readEnvironment)
            readEnvironment();
        written_.clear();
        line.result = LineResult::ReadEnvironment;
        report_ << line.report;
        return line;
    }

    // looseNames lets the lookup match by fragment; RunRestoreJob enables it only when the
    // environment read was complete.
    const ParameterRef ref = FindParameterByName(table_, entry->name, looseNames);
    if (!ref.found) {
        line.result = LineResult::NotFound;
        line.report += QStringLiteral(" --> ERROR: parameter name not found");
    } else if (mode_ == Mode::Write && written_.contains({ref.menu, ref.parameter})) {
        line.menu = ref.menu;
        line.parameter = ref.parameter;
        line.parameterName = table_.Par(ref.menu, ref.parameter).NAM;
        line.result = LineResult::AlreadyWritten;
        line.report += QStringLiteral(" --> ERROR: already written above");
    } else {
        line.menu = ref.menu;
        line.parameter = ref.parameter;
        const MenuParameter& par = table_.Par(ref.menu, ref.parameter);
        line.parameterName = par.NAM;
        std::optional<double> value;
        if (par.ITSEL) {
            QString items;
            // A choice value is sent as its item index.
            if (const auto item = ChoiceIndex(ref.menu, ref.parameter, entry->value, &items)) {
                value = *item;
            } else {
                line.result = LineResult::ValueNotDefined;
                line.report += QStringLiteral(" --> ERROR: value not defined (") + items + u')';
            }
        } else if (const std::optional<double> listed = ListedNumber(entry->value); !listed) {
            line.result = LineResult::NotANumber;
            line.report += QStringLiteral(" --> ERROR: not a number");
        } else {
            const double number = *listed;
            // Both limits are inclusive.
            if (number < par.MIN || number > par.MAX) {
                line.result = LineResult::Range;
                line.report += QStringLiteral(" --> ERROR: Range (") + NumText(par.MIN) + QStringLiteral("... ")
                    + NumText(par.MAX) + u')';
            } else {
                value = number;
            }
        }
        // An empty value means an error is already set on the line, so no exchange is made for it.
        if (value) {
            if (mode_ == Mode::Write)
                Write(line, *value);
            else
                Compare(line, *value);
        }
    }
    // Counted once per line, whether the error came from parsing or from the write, read-back or
    // compare.
    if (IsCountedError(line.result))
        ++counts_.errors;
    report_ << line.report;
    return line;
}

void ConfigRestore::NoGoodAnswer(RestoreLine& line, const QString& what, const Reply& reply)
{
    // A reply that was not refused is treated as no answer; only a refusal carries a status, taken
    // from field 2.
    const bool silent = !reply.Refused();
    line.status = silent ? QString() : reply.RecField(2);
    line.result = silent ? LineResult::NoAnswer : LineResult::Refused;
    if (silent)
        line.report += QStringLiteral(" --> ERROR: no answer") + (what.isEmpty() ? QString() : QStringLiteral(" to ") + what);
    else
        line.report += QStringLiteral(" --> ERROR: ECU refused") + (what.isEmpty() ? QString() : u' ' + what)
            + QStringLiteral(" (") + line.status + u')';
    ++(silent ? counts_.noAnswer : counts_.refused);
}

void ConfigRestore::Write(RestoreLine& line, double value)
{
    const MenuParameter& par = table_.Par(line.menu, line.parameter);
    // Marked before sending, so even a write that fails blocks a later line for the same parameter
    // until READ-ENVIRONMENT.
    written_.insert({line.menu, line.parameter});
    const std::optional<Reply> reply = WriteParameterValue(channel_, table_, line.menu, line.parameter, value);
    // writeSent stays false when WriteParameterValue gave no reply at all.
    line.writeSent = reply.has_value();
    if (!reply || reply->ComFailed) {
        line.result = LineResult::NoAnswer;
        line.report += QStringLiteral(" --> ERROR: no answer");
        ++counts_.noAnswer;
        return;
    }
    // A refusal of a parameter the table marks as not changeable is reported as read-only and not
    // counted as an error; any other refusal is.
    if (reply->RecError != 0) {
        line.status = reply->RecField(2);
        if (!par.CHEN) {
            line.result = LineResult::ReadOnly;
            line.report += QStringLiteral(" --> read-only, not written");
            ++counts_.readOnly;
        } else {
            line.result = LineResult::Refused;
            line.report += QStringLiteral(" --> ERROR: ECU refused (") + line.status + u')';
            ++counts_.refused;
        }
        return;
    }
    ReadBack(line, value);
}

// An answer of OK is not yet the value held: the ECU may keep its old value or take another.
void ConfigRestore::ReadBack(RestoreLine& line, double value)
{
    // A read-back without a good answer is both a counted error, Refused or NoAnswer, and a failed
    // read-back, which keeps the store from being sent.
    if (const Reply read = ReadParameterValue(channel_, table_, line.menu, line.parameter); !read.Good()) {
        NoGoodAnswer(line, QStringLiteral("the read-back"), read);
        line.readBackFailed = true;
        ++counts_.readBackFailed;
        return;
    }
    const MenuParameter& par = table_.Par(line.menu, line.parameter);
    const double held = par.VAL.value_or(0.0); // a good read always gives a number
    line.ecuValue = par.ValueText.trimmed();
    // Choices compare rounded item indexes; plain numbers use the relative tolerance.
    const bool same = par.ITSEL ? RoundEven(held) == RoundEven(value) : SameNumber(held, value);
    if (!same) {
        line.result = LineResult::ReadBackDiffers;
        line.report += QStringLiteral(" --> ERROR: the ECU holds ") + line.ecuValue;
        line.readBackFailed = true;
        ++counts_.readBackFailed;
        return;
    }
    line.result = LineResult::Ok;
    line.report += QStringLiteral(" --> OK");
    ++counts_.written;
}

void ConfigRestore::Compare(RestoreLine& line, double value)
{
    if (const Reply read = ReadParameterValue(channel_, table_, line.menu, line.parameter); !read.Good()) {
        NoGoodAnswer(line, QString(), read);
        return;
    }
    const MenuParameter& par = table_.Par(line.menu, line.parameter);
    line.ecuValue = ShownValue(par);
    // Compare uses SameNumber for choices too, where the listed value is already an exact item
    // index.
    const bool same = SameNumber(par.VAL.value_or(0.0), value);
    if (same) {
        line.result = LineResult::Unchanged;
        line.report += QStringLiteral(" --> unchanged");
        ++counts_.unchanged;
    } else if (!par.CHEN) {
        line.result = LineResult::ReadOnlyDiffers;
        line.report += QStringLiteral(" --> read-only, differs (ECU: ") + line.ecuValue + u')';
        ++counts_.readOnly;
    } else {
        line.result = LineResult::Changed;
        line.report += QStringLiteral(" --> changes (ECU: ") + line.ecuValue + u')';
        ++counts_.changed;
    }
}

void ConfigRestore::Run(const QStringList& lines,
                        const std::function<void(const std::optional<RestoreLine>&, const RestoreCounts&)>& lineDone)
{
    // k is passed as the line's index in the listing, non-parameter lines included.
    for (int k = 0; k < lines.size(); ++k) {
        const auto line = Examine(k, lines[k]);
        if (lineDone)
            lineDone(line, counts_);
    }
}

RestoreOutcome RunRestoreJob(CommandChannel& channel, MenuTable& table, Modes& modes, EcuIdentity& identity,
                             const QString& listing, const RestoreJob& job)
{
    RestoreOutcome outcome;
    // Returning here sets noParameterLine, which Aborted reports; started is not called.
    if (!HasParameterLine(listing)) {
        // Nothing to write: no environment read, no write, no store.
        outcome.noParameterLine = true;
        return outcome;
    }
    // The extended access code is set before any exchange, so the environment read and the writes
    // use it.
    modes.AccessCode = modes.access.extendedCode;
    QString readProblem;
    bool tableComplete = true;
    if (!job.noEnvRead) {
        ExchangeWatch watch(channel);
        watch.ReopenLineAtEnd(true);
        if (job.readEnvironment)
            job.readEnvironment();
        outcome.environmentRead = true;
        // An incomplete read turns loose name matching off for the restore below.
        tableComplete = watch.Complete();
        // A refused read leaves a description unknown as surely as a read without answer: the
        // backup would be incomplete and names could meet the wrong parameter.
        if (watch.Failed() > 0 || watch.Stopped())
            readProblem = QStringLiteral("the ECU's configuration could not be read: %1").arg(watch.FailureText());
    }
    const bool writing = job.mode == ConfigRestore::Mode::Write;
    // A failed environment read only aborts a write run; a compare run goes on and reports what it
    // can.
    if (writing && !readProblem.isEmpty()) {
        // A backup of values that were never read would be a lie, and writing on a line that
        // just failed is not safe: nothing is saved and nothing is written.
        outcome.backupError = readProblem;
        outcome.environmentIncomplete = true;
    } else if (writing && outcome.environmentRead && !job.backupFolder.isEmpty()) {
        const QString path = BackupFilePath(job.backupFolder, identity.EcuSerial, job.when);
        const QString text = BuildListing(table, HeaderOf(identity, job.when), {true, true});
        QString error;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            error = QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
        else if (!SaveEcuFile(path, text, &error) && error.isEmpty())
            error = QStringLiteral("cannot write %1").arg(path);
        if (error.isEmpty())
            outcome.backupPath = path;
        else
            outcome.backupError = error;
    }
    // started runs even when the backup failed, so the caller learns the backup path or error
    // before the abort below.
    if (job.started)
        job.started(outcome.backupPath, outcome.backupError);
    if (outcome.Aborted())
        return outcome;

    // Three exchanges in a row without a good answer end the restore on a dead line; what is
    // left fails at once and is counted.
    ExchangeWatch watch(channel);
    watch.ReopenLineAtEnd(true);
    watch.GiveUpAfterFailuresInARow(3);
    ConfigRestore restore(channel, table, job.mode);
    restore.looseNames = tableComplete;
    // The lambda holds job by reference; restore is local, so it cannot outlive job.
    restore.readEnvironment = [&] {
        if (job.readMenus)
            job.readMenus();
    };
    restore.Run(ListingLines(listing), job.lineDone);
    outcome.counts = restore.Counts();
    outcome.report = restore.Report();
    outcome.stopReason = watch.StopReason();
    // Checked in order: an early stop wins over failed read-backs, and only a run free of both
    // sends the store.
    if (writing && !outcome.stopReason.isEmpty()) {
        outcome.notStoredReason = QStringLiteral("the restore ended early");
    } else if (writing && outcome.counts.readBackFailed > 0) {
        outcome.notStoredReason = QStringLiteral("%1 written values did not read back as written")
                                      .arg(outcome.counts.readBackFailed);
    } else if (writing) {
        const Reply reply = channel.SendCommand(QStringLiteral("1,WEE,103"));
        outcome.storeSent = true;
        outcome.stored = reply.Good();
        if (reply.Refused())
            outcome.storeStatus = reply.RecField(2);
        // Read again because the store exchange itself may end the watch.
        outcome.stopReason = watch.StopReason();
    }
    return outcome;
}

} // namespace corvane
