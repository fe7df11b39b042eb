#pragma once
// WriteFile2ECU without the window: each parameter line of a configuration listing is found in
// the menu table by name, checked against the parameter's range or item list and written to
// the ECU (or, comparing, set beside the ECU's value), with one report line per parameter line.
#include "link/Reply.h"

#include <QDateTime>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corvane {

class CommandChannel;
class EcuIdentity;
class MenuTable;
class Modes;

// Name and value of a parameter line: a line that begins with an apostrophe, and not with
// "'-'" (separator entries). The name stands between the first two apostrophes; the value is
// the text after the first ": " up to the next ": " or the end of the line.
struct ListingEntry {
    QString name;
    QString value;
};
std::optional<ListingEntry> ParseParameterLine(const QString& line);
// Whether a listing holds at least one parameter line (a restore of one without is refused).
bool HasParameterLine(const QString& listing);

enum class LineResult {
    Ok,              // written, the ECU answered OK
    ReadOnly,        // the ECU refused a parameter the table marks as not changeable: not counted
    NotFound,        // errors from here to NoAnswer are counted
    ValueNotDefined,
    Range,
    Refused,
    NoAnswer,
    NotANumber,      // the listed value is no number by the listing's rule
    AlreadyWritten,  // a second line for a parameter written above
    ReadBackDiffers, // written, but the ECU reads back another value
    ReadEnvironment, // "READ-ENVIRONMENT": the menus were read again
    Unchanged,       // comparing: the ECU holds the listed value
    Changed,         // comparing: a write would change the value
    ReadOnlyDiffers, // comparing: differs, but the parameter is not changeable
};
bool IsCountedError(LineResult result);

struct RestoreLine {
    int index = 0;     // line index in the listing
    QString text;      // the listing line
    LineResult result = LineResult::Ok;
    QString report;    // the report line (the listing line padded to 42, then the outcome)
    int menu = -1;
    int parameter = -1;
    QString name;      // the name as listed
    QString parameterName; // the name of the parameter found
    QString fileValue; // the value as listed
    QString ecuValue;  // comparing: the ECU's value (item name for a choice)
    QString status;    // the ECU's status of a refused write or read
    bool writeSent = false;      // a WPA went out for this line
    bool readBackFailed = false; // written, but the read-back differed or got no good answer
};

struct RestoreCounts {
    int linesExamined = 0;
    int parameterLines = 0;
    int errors = 0;   // the error counter of the report
    int written = 0;  // written and read back as written
    int readOnly = 0; // refused read-only writes, or read-only values that differ
    int changed = 0;
    int unchanged = 0;
    int noAnswer = 0;
    int refused = 0;  // writes the ECU refused (counted errors)
    int readBackFailed = 0; // written values whose read-back differed or got no good answer
};

// The listing line padded with blanks to 42 characters (a longer line is kept as it is).
QString ReportPrefix(const QString& line);
// "No errors found", or "Warning:" + count with leading blank + " Errors found !".
QString ErrorSummary(int errors);

class ConfigRestore {
public:
    enum class Mode { Write, Compare };

    ConfigRestore(CommandChannel& channel, MenuTable& table, Mode mode);

    // Runs on "READ-ENVIRONMENT": the menus only (the window shows its progress window around
    // the read).
    std::function<void()> readEnvironment;
    // Names are matched loosely (by fragment) only while the table is complete.
    bool looseNames = true;

    // Examines one line; nullopt for a line that is no parameter line (no report).
    std::optional<RestoreLine> Examine(int index, const QString& line);
    // Examines every line of a listing, calling lineDone after each line (with or without a
    // report; the counts are current).
    void Run(const QStringList& lines,
             const std::function<void(const std::optional<RestoreLine>&, const RestoreCounts&)>& lineDone = {});

    const RestoreCounts& Counts() const { return counts_; }
    QStringList Report() const { return report_; }

private:
    std::optional<int> ChoiceIndex(int menu, int parameter, const QString& value, QString* items) const;
    void Write(RestoreLine& line, double value);
    void ReadBack(RestoreLine& line, double value);
    void Compare(RestoreLine& line, double value);
    // Reports an exchange about `what` ("": the value read) that got no good answer.
    void NoGoodAnswer(RestoreLine& line, const QString& what, const Reply& reply);

    CommandChannel& channel_;
    MenuTable& table_;
    Mode mode_;
    RestoreCounts counts_;
    QStringList report_;
    // Parameters written since the start or the last "READ-ENVIRONMENT" line.
    QSet<QPair<int, int>> written_;
};

// The whole "Write to ECU" / "Compare with ECU" run, as the window and the CLI do it.
struct RestoreJob {
    ConfigRestore::Mode mode = ConfigRestore::Mode::Write;
    bool noEnvRead = false;     // "supress environment reading"
    QString backupFolder;       // where a write saves the ECU's configuration first; empty: none
    QDateTime when = QDateTime::currentDateTime();
    // The environment read (all menus, with progress) and the identity read after it.
    std::function<void()> readEnvironment;
    // The menus alone, for a "READ-ENVIRONMENT" line.
    std::function<void()> readMenus;
    // Runs after the environment read and the backup, before the first line is examined.
    std::function<void(const QString& backupPath, const QString& backupError)> started;
    std::function<void(const std::optional<RestoreLine>&, const RestoreCounts&)> lineDone;
};

struct RestoreOutcome {
    RestoreCounts counts;
    QStringList report;
    QString backupPath;   // the backup written before the first write
    QString backupError;  // why no backup could be written; nothing was then written
    bool environmentRead = false;
    bool environmentIncomplete = false; // reads of the environment failed or were refused: nothing was written
    bool noParameterLine = false; // the listing holds no parameter line: nothing was sent
    bool storeSent = false; // "1,WEE,103" went out
    bool stored = false;  // "1,WEE,103" answered OK
    QString storeStatus;  // the ECU's status of a refused store; empty when it did not answer
    QString notStoredReason; // why the store was not sent (a dead line, a failed read-back)
    QString stopReason;   // why the restore ended early (a dead line), else empty
    bool Aborted() const { return !backupError.isEmpty() || noParameterLine; }
    // The store went out and was refused (an error status), not merely unanswered.
    bool StoreRefused() const { return storeSent && !stored && !storeStatus.isEmpty(); }
};

// Refuses a listing without a parameter line before anything is sent. Sets AccessCode to the
// extended sets; unless noEnvRead reads the environment (all menus and the identity); writing,
// saves a full listing of what was read as a backup (no backup: nothing is written and the
// outcome says why; so too when any read of the environment failed or was refused); examines
// every line; writing, stores with "1,WEE,103" unless the run ended early on a dead line or a
// written value failed its read-back.
RestoreOutcome RunRestoreJob(CommandChannel& channel, MenuTable& table, Modes& modes, EcuIdentity& identity,
                             const QString& listing, const RestoreJob& job);

} // namespace corvane
