// corvane-cli's parameter commands against its in-process virtual ECU, as a script would use them.
#include "support/CliRun.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using corvane::test::CliRun;
using corvane::test::RunCli;

// Each test gets its own temporary directory, which is passed to every RunCli call the test makes;
// the directory is removed when the fixture is destroyed.
class MenuCommands : public ::testing::Test {
protected:
    // corvane-cli against its in-process virtual ECU, or on the given device.
    CliRun Cli(const QStringList& args, const QString& device = QString()) { return RunCli(dir, args, device); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MenuCommands, SetWritesAValueInsideTheRange)
{
    // The name is given in upper case here and in lower case in the next test, so both spellings
    // must reach the same parameter.
    const CliRun run = Cli({"set", "TANK-SIZE", "3000"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The write goes out as menu 0, parameter 6, with a blank before each index and the value in
    // plain digits.
    EXPECT_TRUE(run.trace.contains("1,WPA, 0, 6,3000")) << run.trace.toStdString();
    EXPECT_TRUE(run.out.contains("Tank-Size(ml)")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(" 3000 ")) << run.out.toStdString(); // read back from the ECU
}

TEST_F(MenuCommands, SetRefusesAValueOutsideTheRangeAndSendsNothing)
{
    const CliRun run = Cli({"set", "tank-size", "99999"});
    // A number that parses but lies outside the range exits with 4, while malformed input exits
    // with 2.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.err.contains("outside the range 100 .. 9999")) << run.err.toStdString();
    // The range check comes before any traffic, so no write command appears in the trace.
    EXPECT_FALSE(run.trace.contains("1,WPA,"));
}

TEST_F(MenuCommands, SetTakesOnlyThePointFormAndNeverPartOfAValue)
{
    // Each value breaks the point form in a different way: a comma separator, two points, an
    // exponent, no number at all, and trailing letters; "2500abc" must not be read as its leading
    // 2500.
    for (const char* value : {"2,500", "2.500.0", "2e3", "nan", "2500abc"}) {
        const CliRun run = Cli({"set", "tank-size", value});
        EXPECT_EQ(run.exitCode, 2) << value;
        EXPECT_TRUE(run.err.contains("\".\" as the decimal separator")) << run.err.toStdString();
        EXPECT_FALSE(run.trace.contains("1,WPA,")) << value << " " << run.trace.toStdString();
    }
}

TEST_F(MenuCommands, GetFindsByFragmentsOrSaysThereIsNoMatch)
{
    // Both fragments must occur in the name, in either order.
    const CliRun found = Cli({"get", "size", "tank"});
    ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
    EXPECT_TRUE(found.out.contains("Tank-Size(ml)"));
    const CliRun missing = Cli({"get", "no-such-name"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("No parameter name contains \"no-such-name\""));
}

TEST_F(MenuCommands, FullReadIntoAPipeReportsProgressInAFewLinesWithoutBarRedraws)
{
    const CliRun run = Cli({"get", "tank", "size"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("reading all menus")) << run.err.toStdString();
    // A carriage return would mean a bar redrawn in place, which a pipe shows as clutter.
    EXPECT_FALSE(run.err.contains(u'\r')) << run.err.toStdString();
    EXPECT_LT(run.err.split(u'\n', Qt::SkipEmptyParts).size(), 5) << run.err.toStdString();
}

TEST_F(MenuCommands, EveryEcuCommandReportsAPortThatCannotBeOpenedAsAPortError)
{
    // One of each command that talks to the ECU, so none of them can handle an unopenable port
    // differently.
    const QStringList commands[] = {
        {"identify"}, {"probe"}, {"send", "1,RTY,1"}, {"block", "1,XLO,1"}, {"menus"},
        {"get", "tank"}, {"set", "tank", "3000"}, {"live", "--count", "1"},
    };
    for (const QStringList& command : commands) {
        // The error names the port as COM1, not the device path that was given.
        const CliRun run = Cli(command, QStringLiteral("/dev/corvane-no-such-device"));
        EXPECT_EQ(run.exitCode, 2) << command.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("cannot open COM1")) << command.join(' ').toStdString() << ": "
                                                          << run.err.toStdString();
    }
}
