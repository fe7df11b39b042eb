// Readout, restore and compare of a configuration against the virtual ECU through a real
// serial port on its pseudo-terminal.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "config/ConfigListing.h"
#include "config/ConfigRestore.h"
#include "config/EcuFile.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "sim/VirtualEcu.h"
#include "support/EcuFixture.h"
#include "support/Printers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Tests that drive configuration readout, restore and compare against a simulated ECU over the
// fixture's channel, and check the report lines, the counters and the command lines the ECU
// received. Readout passes the fixture's channel, menu table, modes and identity to
// ReadEcuListing. Restore builds a RestoreJob and passes it with the listing text to
// RunRestoreJob. Listing wraps bare parameter lines in a short header and the data-end marker.
// Most tests fill the menu table with ReadAllMenus and pass noEnvRead = true, so the restore works
// from that table. Calling ecu.ClearReceived just before a restore makes Count see only that
// restore's commands.
class ConfigOnEcu : public test::EcuFixture {
protected:
    // The returned text, parameter count and failedReads count are what the round-trip tests save,
    // reload and write back.
    ListingRead Readout(ListingOptions options)
    {
        return ReadEcuListing(channel, menus, modes, identity, options, {});
    }

    // noEnvRead and backupFolder are passed through unchanged. The lambdas capture this, so the
    // job is only valid while the fixture lives.
    RestoreOutcome Restore(const QString& listing, ConfigRestore::Mode mode, bool noEnvRead = false,
                           const QString& backupFolder = QString())
    {
        RestoreJob job;
        job.mode = mode;
        job.noEnvRead = noEnvRead;
        job.backupFolder = backupFolder;
        // This callback reads both the menus and the identity. The test below with a
        // READ-ENVIRONMENT line shows that only readMenus is used in the middle of a restore,
        // because no RTY or RSN line is sent there.
        job.readEnvironment = [this] {
            ReadAllMenus(channel, menus, modes);
            ReadEcuIdentity(channel, identity);
        };
        job.readMenus = [this] { ReadAllMenus(channel, menus, modes); };
        return RunRestoreJob(channel, menus, modes, identity, listing, job);
    }

    // A listing of the given parameter lines under a header.
    static QString Listing(const QStringList& parameterLines)
    {
        // For example, Listing({"'A' : 1"}) gives "Date: x\n\nMenu : 3\n'A' : 1\n--- DATA END
        // ---". A complete listing therefore needs no real date or header values.
        return (QStringList{QStringLiteral("Date: x"), QString(), QStringLiteral("Menu : 3")} + parameterLines
                + QStringList{QStringLiteral("--- DATA END ---")})
            .join(u'\n');
    }
};

} // namespace

// The test runs twice: first with neither option, then with both options, so read-only values and
// system menus are also listed. Each pass must survive a save and load byte for byte, and then be
// written back cleanly.
TEST_F(ConfigOnEcu, ListingSavedAndLoadedBackUnchangedIsOkOnEveryLine)
{
    // The options are taken by value, because each pass reads a fresh listing from the ECU in its
    // current state.
    for (const ListingOptions options : {ListingOptions{false, false}, ListingOptions{true, true}}) {
        const ListingRead read = Readout(options);
        ASSERT_EQ(read.failedReads, 0);
        ASSERT_GT(read.parameters, 0);
        const QString path = dir.filePath(QStringLiteral("round.ecu"));
        QString error, loaded;
        ASSERT_TRUE(SaveEcuFile(path, read.text, &error));
        ASSERT_TRUE(LoadEcuFile(path, &loaded, &error));
        // Comparing the loaded text with the read text shows that the *.ecu encoding and line ends
        // change nothing in this listing.
        ASSERT_EQ(loaded, read.text);

        const RestoreOutcome outcome = Restore(loaded, ConfigRestore::Mode::Write);
        EXPECT_EQ(outcome.counts.errors, 0) << outcome.report.join(u'\n').toStdString();
        EXPECT_EQ(outcome.counts.parameterLines, read.parameters);
        // There is one report line per parameter line. The header, banner, Menu and end-marker
        // lines produce no report lines.
        EXPECT_EQ(outcome.report.size(), read.parameters);
        for (const QString& line : outcome.report) {
            // When read-only values are listed, the ECU refuses to change them. These lines end as
            // "read-only, not written" and are not counted as errors.
            if (options.readOnlyValues)
                EXPECT_TRUE(line.endsWith(" --> OK") || line.endsWith(" --> read-only, not written")) << line.toStdString();
            else
                EXPECT_TRUE(line.endsWith(" --> OK")) << line.toStdString();
        }
        EXPECT_EQ(ErrorSummary(outcome.counts.errors), QStringLiteral("No errors found"));
        EXPECT_TRUE(outcome.stored);
        if (options.readOnlyValues) {
            EXPECT_GT(outcome.counts.readOnly, 0);
            // The full listing starts with parameter 0 of menu 0, which must be found.
            EXPECT_TRUE(outcome.report.first().startsWith(QStringLiteral("'EGT'")));
        }
        // The last command of a successful write restore is the store command, so the written
        // values are kept in the ECU.
        EXPECT_EQ(ecu.ReceivedLines().last(), QStringLiteral("1,WEE,103"));
    }
}

// The cases cover three rejections and two accepted writes. "on" fails where "ON" passes, which
// shows that item values must match the item name exactly, including case. The two accepted lines
// explain the expected count of two WPA lines.
TEST_F(ConfigOnEcu, ErrorsAreReportedCountedAndNotWritten)
{
    ReadAllMenus(channel, menus, modes);
    struct Case {
        QString line;
        QString suffix;
        bool written;
    } cases[] = {
        {QStringLiteral("'Starter-Test(%)'     : 150"), QStringLiteral(" --> ERROR: Range ( 0...  100)"), false},
        {QStringLiteral("'Glow-Test'           : on"), QStringLiteral(" --> ERROR: value not defined ('OFF', 'ON', )"), false},
        {QStringLiteral("'No-Such-Name'        : 1"), QStringLiteral(" --> ERROR: parameter name not found"), false},
        {QStringLiteral("'Glow-Test'           : ON"), QStringLiteral(" --> OK"), true},
        {QStringLiteral("'MaxTemp(C)'          : 760"), QStringLiteral(" --> OK"), true},
    };
    QStringList lines;
    for (const Case& c : cases)
        lines << c.line;
    // Clearing the received lines here ensures the RMI and WPA counts below see only the restore's
    // own traffic.
    ecu.ClearReceived();
    const RestoreOutcome outcome = Restore(Listing(lines), ConfigRestore::Mode::Write, true);
    // Report lines come in listing order. Each is ReportPrefix of the listed line followed by its
    // verdict.
    ASSERT_EQ(outcome.report.size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(outcome.report[i], ReportPrefix(cases[i].line) + cases[i].suffix);
    EXPECT_EQ(outcome.counts.errors, 3);
    EXPECT_EQ(ErrorSummary(outcome.counts.errors), QStringLiteral("Warning: 3 Errors found !"));
    EXPECT_EQ(Count(ecu.ReceivedLines(), QStringLiteral("1,WPA,")), 2);
    // Because noEnvRead is set, the environment is not read: no flag is set and no RMI line is
    // sent.
    EXPECT_FALSE(outcome.environmentRead);
    EXPECT_EQ(Count(ecu.ReceivedLines(), QStringLiteral("1,RMI,")), 0);
}

TEST_F(ConfigOnEcu, RefusedWritesAreErrorsButReadOnlyRefusalsAreNot)
{
    ReadAllMenus(channel, menus, modes);
    const QString line = QStringLiteral("'MaxTemp(C)'          : 700");
    // The forced status makes the ECU answer the write with PR. This is reported with the status
    // in brackets and counted both as an error and as a refusal.
    ecu.ForceStatus(QStringLiteral("PR"));
    RestoreOutcome outcome = Restore(Listing({line}), ConfigRestore::Mode::Write, true);
    EXPECT_EQ(outcome.report, QStringList{ReportPrefix(line) + QStringLiteral(" --> ERROR: ECU refused (PR)")});
    EXPECT_EQ(outcome.counts.errors, 1);
    EXPECT_EQ(outcome.counts.refused, 1);

    // The boss key lock refuses every write.
    channel.SendCommand(QStringLiteral("1,SER,2,0,6083"));
    // Both lines are refused while the lock is on, so both count as errors.
    outcome = Restore(Listing({line, QStringLiteral("'Uacc1'               : 0.30")}), ConfigRestore::Mode::Write, true);
    EXPECT_EQ(outcome.counts.errors, 2) << outcome.report.join(u'\n').toStdString();
    // The unlock line is sent so that the read-only case below is not refused by the lock.
    channel.SendCommand(QStringLiteral("1,SER,2,1,6083"));

    // A value the ECU does not let anyone change: noted, not counted.
    const QString readOnly = QStringLiteral("'Max-Thrust(N)'       : 150");
    // This refusal is reported but leaves the error count at zero, unlike the refusals above.
    outcome = Restore(Listing({readOnly}), ConfigRestore::Mode::Write, true);
    EXPECT_EQ(outcome.report, QStringList{ReportPrefix(readOnly) + QStringLiteral(" --> read-only, not written")});
    EXPECT_EQ(outcome.counts.errors, 0);
}

// 598 comment lines, one parameter line and the end marker make 600 lines, with no header or Menu
// line. The restore must still reach the parameter line at the end.
TEST_F(ConfigOnEcu, EveryLineOfALongListingIsExamined)
{
    ReadAllMenus(channel, menus, modes);
    QStringList lines;
    for (int i = 0; i < 598; ++i)
        lines << QStringLiteral("comment line %1").arg(i);
    lines << QStringLiteral("'MaxTemp(C)'          : 777");
    lines << QStringLiteral("--- DATA END ---");
    ASSERT_EQ(lines.size(), 600);
    const RestoreOutcome outcome = Restore(lines.join(u'\n'), ConfigRestore::Mode::Write, true);
    // linesExamined counts every line up to and including the end marker. The comment lines
    // produce no report lines.
    EXPECT_EQ(outcome.counts.linesExamined, 600);
    EXPECT_EQ(outcome.report.size(), 1);
    int m = 0, p = 0;
    ASSERT_TRUE(ecu.FindParameter(QStringLiteral("MaxTemp"), QString(), &m, &p));
    EXPECT_EQ(ecu.ParameterValue(m, p), 777);
}

TEST_F(ConfigOnEcu, CompareWritesNothingAndTellsWhatWouldChange)
{
    // This reads only the system-settings menus. The ECU value is then changed behind the
    // listing's back, so that exactly one line differs.
    const ListingRead read = Readout({false, true});
    int m = 0, p = 0;
    ASSERT_TRUE(ecu.FindParameter(QStringLiteral("MaxTemp"), QString(), &m, &p));
    ecu.SetParameterValue(m, p, 800);
    ecu.ClearReceived();
    const RestoreOutcome outcome = Restore(read.text, ConfigRestore::Mode::Compare);
    // Compare mode sends neither parameter writes nor the store command.
    EXPECT_EQ(Count(ecu.ReceivedLines(), QStringLiteral("1,WPA,")), 0);
    EXPECT_EQ(Count(ecu.ReceivedLines(), QStringLiteral("1,WEE,")), 0);
    EXPECT_EQ(outcome.counts.changed, 1);
    EXPECT_EQ(outcome.counts.errors, 0);
    // Every other parameter line counts as unchanged. For example, 40 parameters would give 1
    // changed and 39 unchanged.
    EXPECT_EQ(outcome.counts.unchanged, read.parameters - 1);
    bool seen = false;
    for (const QString& line : outcome.report)
        if (line.startsWith(QStringLiteral("'MaxTemp(C)'"))) {
            // The verdict for a differing line quotes the value the ECU now holds, not the listed
            // one.
            EXPECT_TRUE(line.endsWith(QStringLiteral(" --> changes (ECU: 800)"))) << line.toStdString();
            seen = true;
        }
    EXPECT_TRUE(seen);
    // No backup file is reported for a compare.
    EXPECT_TRUE(outcome.backupPath.isEmpty());
}

// No ReadAllMenus call comes first: with noEnvRead false, the restore reads the menus and identity
// itself. It then takes the backup before writing 612.
TEST_F(ConfigOnEcu, BackupBeforeWritingLoadsBackToTheSameValues)
{
    const QString backups = dir.filePath(QStringLiteral("data"));
    int m = 0, p = 0;
    ASSERT_TRUE(ecu.FindParameter(QStringLiteral("MaxTemp"), QString(), &m, &p));
    const double before = ecu.ParameterValue(m, p);
    const RestoreOutcome outcome = Restore(Listing({QStringLiteral("'MaxTemp(C)'          : 612")}),
                                           ConfigRestore::Mode::Write, false, backups);
    ASSERT_FALSE(outcome.backupPath.isEmpty()) << outcome.backupError.toStdString();
    // Backups go to <folder>/backups/ under a name starting with the ECU serial and an underscore.
    EXPECT_TRUE(outcome.backupPath.startsWith(backups + QStringLiteral("/backups/") + identity.EcuSerial + u'_'));
    EXPECT_EQ(ecu.ParameterValue(m, p), 612);

    QString text, error;
    ASSERT_TRUE(LoadEcuFile(outcome.backupPath, &text, &error));
    // The backup was taken before the write, so it must still hold the old value in listing
    // format.
    EXPECT_TRUE(text.contains(QStringLiteral("'MaxTemp(C)'          : %1").arg(before)));
    // Writing the backup back restores the old value. A compare afterwards then finds nothing to
    // change.
    const RestoreOutcome back = Restore(text, ConfigRestore::Mode::Write, false, QString());
    EXPECT_EQ(back.counts.errors, 0) << back.report.join(u'\n').toStdString();
    EXPECT_EQ(ecu.ParameterValue(m, p), before);
    const RestoreOutcome compared = Restore(text, ConfigRestore::Mode::Compare, true);
    EXPECT_EQ(compared.counts.changed, 0);
}

TEST_F(ConfigOnEcu, ReadEnvironmentLineReadsTheMenusInTheMiddle)
{
    ReadAllMenus(channel, menus, modes);
    ecu.ClearReceived();
    // A READ-ENVIRONMENT line in the listing triggers a fresh menu read at that point in the
    // restore.
    const QString line = QStringLiteral("'READ-ENVIRONMENT'    : 0");
    const QString first = QStringLiteral("'MaxTemp(C)'          : 700");
    const QString again = QStringLiteral("'MaxTemp(C)'          : 710");
    const RestoreOutcome outcome = Restore(Listing({first, line, again}), ConfigRestore::Mode::Write, true);
    // The READ-ENVIRONMENT line is reported with its prefix only and no verdict.
    EXPECT_EQ(outcome.report, (QStringList{ReportPrefix(first) + QStringLiteral(" --> OK"), ReportPrefix(line),
                                           ReportPrefix(again) + QStringLiteral(" --> OK")}));
    EXPECT_EQ(outcome.counts.errors, 0);
    const QStringList sent = ecu.ReceivedLines();
    // One RMI line is sent per menu from 0 to LastMenu. For example, a LastMenu of 10 gives 11 RMI
    // lines.
    EXPECT_EQ(Count(sent, QStringLiteral("1,RMI,")), menus.LastMenu() + 1);
    // The menus only: the ECU is not identified again in the middle of a restore.
    EXPECT_EQ(Count(sent, QStringLiteral("1,RTY,")), 0);
    EXPECT_EQ(Count(sent, QStringLiteral("1,RSN,")), 0);
    // Written once before the read and once after it.
    EXPECT_EQ(Count(sent, QStringLiteral("1,WPA,")), 2);
}

TEST_F(ConfigOnEcu, UnknownDescriptionsAreNeverWritten)
{
    // Short timings make the refused and unanswered exchanges below finish quickly.
    channel.SetTimings(Timings::Short());
    const QString listed = QStringLiteral("'MaxTemp(C)'          : 700");
    // A refused read of the environment: nothing is saved, written or stored.
    {
        sim::VirtualEcu refusing;
        ASSERT_TRUE(refusing.Start());
        // A second simulated ECU answers NA to RPS, so the environment read before writing cannot
        // complete.
        refusing.FailCommand(QStringLiteral("RPS"), QStringLiteral("NA"));
        // Port 1 is mapped to the refusing ECU's device. The port is closed so the channel does
        // not keep using the fixture's device.
        portMap.SetOverride(1, refusing.DevicePath());
        channel.ClosePort();
        const RestoreOutcome outcome = Restore(Listing({listed}), ConfigRestore::Mode::Write, false, dir.path());
        // With the environment incomplete, the restore stops before the backup and before any
        // write or store.
        EXPECT_TRUE(outcome.environmentIncomplete);
        EXPECT_TRUE(outcome.backupPath.isEmpty());
        EXPECT_EQ(Count(refusing.ReceivedLines(), QStringLiteral("1,WPA,")), 0);
        EXPECT_EQ(Count(refusing.ReceivedLines(), QStringLiteral("1,WEE,")), 0);
        // The port is closed and mapped back to the fixture's ECU, so the rest of the test talks
        // to it again.
        channel.ClosePort();
        portMap.SetOverride(1, ecu.DevicePath());
    }
    // A parameter whose description read was refused keeps no name: the start-up placeholder
    // "PumpStart" must not meet menu 1, parameter 0 of this ECU.
    ecu.FailCommand(QStringLiteral("RPL"), QStringLiteral("NA"));
    ReadAllMenus(channel, menus, modes);
    ecu.ClearReceived();
    const QString placeholder = QStringLiteral("'PumpStart'           : 0.5");
    const RestoreOutcome outcome = Restore(Listing({placeholder}), ConfigRestore::Mode::Write, true);
    // Because the name is not found, the value is not written.
    EXPECT_EQ(outcome.report, QStringList{ReportPrefix(placeholder) + QStringLiteral(" --> ERROR: parameter name not found")});
    EXPECT_EQ(Count(ecu.ReceivedLines(), QStringLiteral("1,WPA,")), 0);
}

TEST_F(ConfigOnEcu, ValuesOutsideTheirRangeAreListedAsTheNearerLimit)
{
    int m = 0, p = 0;
    ASSERT_TRUE(ecu.FindParameter(QStringLiteral("MaxTemp"), QString(), &m, &p));
    // The value is set directly in the simulated ECU, outside the range the ECU reports.
    ecu.SetParameterValue(m, p, 1000); // the range is 500 to 900
    const ListingRead read = Readout({});
    // The listing shows the upper limit with its leading blank instead of 1000.
    EXPECT_TRUE(read.text.contains(QStringLiteral("\n'MaxTemp(C)'          :  900\n"))) << read.text.toStdString();
    EXPECT_EQ(ecu.ParameterValue(m, p), 1000); // the ECU itself is not changed
    const RestoreOutcome outcome = Restore(read.text, ConfigRestore::Mode::Write, true);
    EXPECT_EQ(outcome.counts.errors, 0);
    // Writing the listing back stores the limit, 900, so a readout and restore can move an
    // out-of-range value into range.
    EXPECT_EQ(ecu.ParameterValue(m, p), 900);
}

TEST_F(ConfigOnEcu, AWriteWithoutAnswerIsAnErrorNotOk)
{
    ReadAllMenus(channel, menus, modes);
    const QString line = QStringLiteral("'MaxTemp(C)'          : 700");
    channel.SetTimings(Timings::Short());
    // A silent ECU answers nothing. Silence is switched off again straight after the restore,
    // before the checks.
    ecu.SetSilent(true);
    const RestoreOutcome outcome = Restore(Listing({line}), ConfigRestore::Mode::Write, true);
    ecu.SetSilent(false);
    EXPECT_EQ(outcome.report, QStringList{ReportPrefix(line) + QStringLiteral(" --> ERROR: no answer")});
    EXPECT_EQ(outcome.counts.errors, 1);
    // With no answer, the line counts as an error and as a no-answer. The values are also reported
    // as not stored.
    EXPECT_EQ(outcome.counts.noAnswer, 1);
    EXPECT_FALSE(outcome.stored);
}
