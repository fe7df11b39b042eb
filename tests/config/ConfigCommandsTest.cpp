// corvane-cli config save / load / diff against its in-process virtual ECU.
#include "support/CliRun.h"
#include "config/EcuFile.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class ConfigCommands : public ::testing::Test {
protected:
    // Every run goes through RunCli with this test's own temporary directory, so files and backups
    // from one test never reach another.
    corvane::test::CliRun Cli(const QStringList& args) { return corvane::test::RunCli(dir, args); }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // The load error is discarded, and text starts out empty. A listing that cannot be read then
    // shows up through the content checks that follow.
    QString Read(const QString& path) const
    {
        QString text, error;
        corvane::LoadEcuFile(path, &text, &error);
        return text;
    }
    void Write(const QString& path, const QString& text) const
    {
        QString error;
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test keeps
        // running after a failed save.
        ASSERT_TRUE(corvane::SaveEcuFile(path, text, &error));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ConfigCommands, SaveThenLoadAndDiffTheSameEcu)
{
    // With --read-only and --system, the saved listing includes the read-only Run Menu. It starts
    // with a "Date: " header and ends with the "--- DATA END ---" marker.
    const corvane::test::CliRun save = Cli({"config", "save", Path("full.ecu"), "--read-only", "--system"});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    const QString listing = Read(Path("full.ecu"));
    EXPECT_TRUE(listing.startsWith("Date: ")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("\n----------Run Menu ----------\nMenu : 0\n'EGT'"));
    EXPECT_TRUE(listing.contains("----------Basic Menu ----------"));
    EXPECT_TRUE(listing.endsWith("--- DATA END ---"));

    // A file just saved from the same ECU must compare equal, giving exit code 0, and the trace
    // must contain no "1,WPA," command.
    const corvane::test::CliRun diff = Cli({"config", "diff", Path("full.ecu")});
    EXPECT_EQ(diff.exitCode, 0) << diff.out.toStdString() << diff.err.toStdString();
    EXPECT_FALSE(diff.trace.contains("1,WPA,"));

    // A load first saves a backup. Exactly one backup file is expected in the temporary data
    // directory, and the error stream names where it went.
    const corvane::test::CliRun load = Cli({"config", "load", Path("full.ecu")});
    EXPECT_EQ(load.exitCode, 0) << load.out.toStdString() << load.err.toStdString();
    EXPECT_TRUE(load.out.contains("No errors found"));
    EXPECT_FALSE(load.out.contains("ERROR"));
    EXPECT_TRUE(load.trace.contains("1,WEE,103"));
    EXPECT_TRUE(load.err.contains("saved in " + dir.filePath("data/Corvane/backups/")));
    EXPECT_EQ(QDir(dir.filePath("data/Corvane/backups")).entryList(QDir::Files).size(), 1);
}

TEST_F(ConfigCommands, ExitCodesTellDifferencesFromErrors)
{
    // Exit code 0 means the file matches and 1 means values differ, which includes a difference
    // only in read-only Menu 0. Exit code 4 means an out-of-range value, which stops both diff and
    // load. Only the valid load row is expected to send "1,WPA,".
    const QString head = "Date: x\n\nMenu : 3\n";
    struct Case {
        const char* name;
        QString text;
        QStringList command;
        int exitCode;
        bool writes;
    } cases[] = {
        {"differs.ecu", head + "'MaxTemp(C)'          : 700\n--- DATA END ---", {"diff"}, 1, false},
        {"same.ecu", head + "'MaxTemp(C)'          : 750\n--- DATA END ---", {"diff"}, 0, false},
        {"readonly.ecu", "Date: x\n\nMenu : 0\n'FailSafe-Count'      : 5\n--- DATA END ---", {"diff"}, 1, false},
        {"range.ecu", head + "'MaxTemp(C)'          : 9999\n--- DATA END ---", {"diff"}, 4, false},
        {"range.ecu", head + "'MaxTemp(C)'          : 9999\n--- DATA END ---", {"load"}, 4, false},
        {"good.ecu", head + "'MaxTemp(C)'          : 700\n--- DATA END ---", {"load", "--no-env-read"}, 0, true},
    };
    for (const Case& c : cases) {
        Write(Path(c.name), c.text);
        // The arguments are built as config, then the command, then the file, then any extra
        // options from the case.
        QStringList args{"config", c.command.first(), Path(c.name)};
        args += c.command.mid(1);
        const corvane::test::CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << run.out.toStdString() << run.err.toStdString();
        EXPECT_EQ(run.trace.contains("1,WPA,"), c.writes) << c.name;
    }
}

TEST_F(ConfigCommands, DiffListsReadOnlyDifferencesApart)
{
    // The file holds one read-only difference in Menu 0 and one writable difference in Menu 3.
    Write(Path("both.ecu"), "Date: x\n\nMenu : 0\n'FailSafe-Count'      : 5\nMenu : 3\n'MaxTemp(C)'          : 700\n"
                            "--- DATA END ---");
    const corvane::test::CliRun run = Cli({"config", "diff", Path("both.ecu")});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    const qsizetype heading = lines.indexOf("----- READ-ONLY VALUES THAT DIFFER (a load does not write them) -----");
    ASSERT_GE(heading, 0) << run.out.toStdString();
    // Returns the index of the first output line that starts with the name, or -1 when no line
    // does.
    const auto at = [&](const char* name) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String(name)))
                return i;
        return qsizetype(-1);
    };
    EXPECT_GE(at("'MaxTemp(C)'"), 0);
    EXPECT_LT(at("'MaxTemp(C)'"), heading) << "a writable difference comes first";
    EXPECT_GT(at("'FailSafe-Count'"), heading) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("1 would change, 0 unchanged, 1 read-only values differ")) << run.out.toStdString();
}

TEST_F(ConfigCommands, UsageErrorsSendNothing)
{
    // Each of these is a usage error: a missing command, a missing file, a file that does not
    // exist, and one argument too many. Each must exit with 2 and send no "1," command at all.
    for (const QStringList& args : {QStringList{"config"}, QStringList{"config", "load"},
                                     QStringList{"config", "load", Path("missing.ecu")},
                                     QStringList{"config", "save", "a", "b"}}) {
        const corvane::test::CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.trace.contains("1,")) << args.join(' ').toStdString();
    }
}

TEST_F(ConfigCommands, SaveAndLoadListTheCachedNumberOfMenus)
{
    {
        // The closing brace destroys the QFile, so the settings are flushed to disk before the CLI
        // reads them.
        QFile settings(dir.filePath("s.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Settings]\nAnzMenus=3\n");
    }
    const corvane::test::CliRun save = Cli({"config", "save", Path("three.ecu"), "--read-only", "--system"});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    const QString listing = Read(Path("three.ecu"));
    EXPECT_TRUE(listing.contains("----------Limits Menu ----------")) << listing.toStdString();
    EXPECT_FALSE(listing.contains("----------Basic Menu ----------")) << listing.toStdString();
    // With AnzMenus=3 cached, save lists only the first menus and never sends "1,RMI, 4".
    EXPECT_FALSE(save.trace.contains("1,RMI, 4"));

    const corvane::test::CliRun load = Cli({"config", "load", Path("three.ecu")});
    EXPECT_EQ(load.exitCode, 0) << load.out.toStdString() << load.err.toStdString();
    // The load sends "1,RMI, 3" and, like the save, never "1,RMI, 4".
    EXPECT_TRUE(load.trace.contains("1,RMI, 3"));
    EXPECT_FALSE(load.trace.contains("1,RMI, 4"));
}
