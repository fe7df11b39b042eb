// Service commands against the virtual ECU: the key-pair unlock end to end, and the CLI.
#include "support/CliRun.h"
#include "support/EcuFixture.h"
#include "config/ServiceCommands.h"
#include "support/Printers.h"

using namespace corvane;

namespace {
// The fixture's ecu, channel, settings and Where are used as they are.
class Service : public test::EcuFixture {};
} // namespace

TEST_F(Service, KeyPairUnlockReleasesTheLocksAndAWrongRuleIsRefused)
{
    // 734.6 is the operation time that UnlockKey2 takes below, so key2 depends on it.
    ecu.SetRunTimes(3, 734.6);
    // Locks the boss key first, so that the unlock has a lock to release.
    ASSERT_TRUE(SendServiceLines(channel, BossKeyLines(false)).Ok());
    ASSERT_TRUE(ecu.BossKeyLocked());

    // 0x1234 is not the settings' constant. The ECU refuses the second key with NA once, and both
    // locks stay as they were.
    ServiceResult wrong = UnlockViaKeys(channel, 4321, 0x1234);
    EXPECT_EQ(wrong.refused, 1);
    EXPECT_EQ(wrong.status, QStringLiteral("NA"));
    EXPECT_FALSE(ecu.KeysUnlocked());
    EXPECT_TRUE(ecu.BossKeyLocked());

    // Cleared so that only the right attempt's lines are compared below.
    ecu.ClearReceived();
    // key2 is computed from the same number 4321, the operation time 734.6 and the settings'
    // constant, as the ECU expects it.
    const int key2 = UnlockKey2(4321, 734.6, UnlockConstant(settings));
    const ServiceResult right = UnlockViaKeys(channel, 4321, UnlockConstant(settings));
    EXPECT_TRUE(right.Ok()) << right.Problem().toStdString();
    EXPECT_TRUE(ecu.KeysUnlocked());
    EXPECT_FALSE(ecu.BossKeyLocked());
    // RTY comes first because its reply carries the operation time. Then key 1 goes out as given
    // and key 2 as computed, each with a blank after the third field.
    EXPECT_EQ(ecu.ReceivedLines(), (QStringList{"1,RTY,1", "1,SER,7, 4321,6083",
                                                QStringLiteral("1,SER,8, %1,6083").arg(key2)}));
}

TEST_F(Service, DefaultsRestoreTheFactoryValues)
{
    // Where gives the menu and parameter indices of MaxTemp.
    const auto [m, p] = Where(QStringLiteral("MaxTemp"));
    // 640 differs from the factory value 750, so the restore shows.
    ecu.SetParameterValue(m, p, 640);
    const ServiceResult result = SendServiceLines(channel, DefaultsLines());
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(ecu.ParameterValue(m, p), 750);
}

TEST_F(Service, ASequenceStopsAtItsFirstFailedStepButOffLinesGo)
{
    struct Case {
        const char* what;
        QStringList lines;
        const char* status; // forced on the first reply
        // The lines the ECU actually receives in this case.
        QStringList wire;
    } cases[] = {
        {"boss key refused", BossKeyLines(true), "NA", {"1,SER,2,1,6083"}},
        {"access key refused", AccessKeyLines(false), "UC", {"1,SER,3,0,6083"}},
        // The glow plug goes off whatever became of the defaults.
        {"defaults refused", DefaultsLines(), "NA", {"1,WDF,1,4618", "1,SER,5,0,6083"}},
    };
    for (const Case& c : cases) {
        ecu.ClearReceived();
        // Only the first reply carries the forced status. Later replies are normal, so the off
        // line after a refused defaults step is answered.
        ecu.ForceStatus(QString::fromLatin1(c.status));
        const ServiceResult result = SendServiceLines(channel, c.lines);
        EXPECT_EQ(ecu.ReceivedLines(), c.wire) << c.what;
        EXPECT_EQ(result.refused, 1) << c.what;
        EXPECT_EQ(result.status, QString::fromLatin1(c.status)) << c.what;
        // Skipped counts the lines never sent. The boss key gives 2 - 1 = 1, its store. The
        // defaults give 2 - 2 = 0, since their off line goes out anyway.
        EXPECT_EQ(result.skipped, int(c.lines.size() - c.wire.size())) << c.what;
    }
    // In no case did the store follow the refused first step.
    EXPECT_EQ(ecu.EepromWrites(), 0);

    // No answer at all: the store does not follow either.
    ecu.ClearReceived();
    // From here on the ECU answers nothing.
    ecu.SetSilent(true);
    const ServiceResult silent = SendServiceLines(channel, BossKeyLines(false));
    EXPECT_EQ(silent.noAnswer, 1);
    // However often the first step goes out, no other line follows it.
    EXPECT_FALSE(ecu.ReceivedLines().isEmpty());
    for (const QString& line : ecu.ReceivedLines())
        EXPECT_EQ(line, "1,SER,2,0,6083");
}

TEST_F(Service, UnlockSendsNoKeysWithoutTheOperationTime)
{
    // A refused type reply gives no operation time, so neither key line goes out, and both count
    // as skipped.
    ecu.ForceStatus(QStringLiteral("NA"));
    const ServiceResult refused = UnlockViaKeys(channel, 4321, UnlockConstant(settings));
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{"1,RTY,1"});
    EXPECT_EQ(refused.refused, 1);
    EXPECT_EQ(refused.skipped, 2);
    EXPECT_FALSE(refused.Problem().isEmpty());

    // A type reply cut short of field 6 gives no operation time either.
    ecu.ClearReceived();
    // A type reply with five fields, so the sixth field, the operation time, is missing.
    ecu.ReplaceNextReply("1,HS,OK,HW1,1.2\r");
    const ServiceResult cut = UnlockViaKeys(channel, 4321, UnlockConstant(settings));
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{"1,RTY,1"});
    EXPECT_FALSE(cut.Ok());
}

TEST_F(Service, AStopEndsTheStepsAndStillSendsTheOffLine)
{
    // The owner stops after the first step (a window closing while it runs).
    int asked = 0;
    // The stop callback is asked before each step. It returns true on its second call, so exactly
    // the first step goes out and its store is skipped.
    const ServiceResult stopped = SendServiceLines(channel, BossKeyLines(true), [&] { return ++asked > 1; });
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{"1,SER,2,1,6083"});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.skipped, 1);

    // A stop signal stopped the channel's exchanges before the defaults began: only the glow
    // plug's off line goes out, and the line stays stopped afterwards.
    ecu.ClearReceived();
    // Stops the channel before the sequence starts. SendServiceLines still sends the off line.
    channel.StopExchanges();
    const ServiceResult signalled = SendServiceLines(channel, DefaultsLines());
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{"1,SER,5,0,6083"});
    EXPECT_TRUE(signalled.stopped);
    EXPECT_TRUE(channel.ExchangesStopped());
    // The stop persists on the channel, so exchanges are allowed again for whatever the fixture
    // does afterwards.
    channel.AllowExchanges();
}

TEST(ServiceText, CalibrationTemperatureAndOffLines)
{
    // Accepted: an optional sign, then digits with at most one point or comma, which may stand at
    // either end.
    for (const char* good : {"21", "21,5", "-3.5", "+40", "0", "21.", ".5"})
        EXPECT_TRUE(ValidCalibrationText(QString::fromLatin1(good))) << good;
    // Rejected: blanks, a lone sign, two separators, exponents, hex, nan, control characters, and
    // a CR followed by a further command.
    for (const char* bad : {"", " 21", "21 ", "+", "-", "21,5,0", "2.5.1", "1e3", "0x10", "nan", "21\r", "2\t1",
                            "25\r1,WDF,1,4618", "1-2"})
        EXPECT_FALSE(ValidCalibrationText(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(ValidCalibrationText(QStringLiteral("2") + QChar(0x0663))) << "digits of another script";

    // The listed SER lines with a value field of exactly 0 are off lines. SER 2 with 0 is not one,
    // and neither are value fields of 1 or 1.0, nor the WEE and WDF lines.
    for (const char* off : {"1,SER,5,0,6083", "1,SER,11,0,6083", "1,SER,12,0,6083", "1,SER,18,0,6083"})
        EXPECT_TRUE(IsOffLine(QString::fromLatin1(off))) << off;
    for (const char* on : {"1,SER,5,1,6083", "1,SER,2,0,6083", "1,WEE,103", "1,WDF,1,4618", "1,SER,18,1.0,6083"})
        EXPECT_FALSE(IsOffLine(QString::fromLatin1(on))) << on;
}

TEST(ServiceCli, ACalibrationTextThatIsNoNumberSendsNothing)
{
    QTemporaryDir dir;
    // Each bad text must end in exit 2 before any service line reaches the trace.
    for (const char* bad : {"25\r1,WDF,1,4618", "25\r", "21;5", "1e3", ""}) {
        const test::CliRun run = test::RunCli(dir, {"service", "calibrate", QString::fromLatin1(bad)});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_TRUE(run.err.contains("must be a number")) << run.err.toStdString();
        // The trace holds the run's exchanged lines, so a missing SER and WDF there means nothing
        // was sent.
        EXPECT_FALSE(run.trace.contains("SER") || run.trace.contains("WDF")) << run.trace.toStdString();
    }
}

// The first two cases exit 2 and send no service line. The rest exit 0 with their lines in order.
TEST(ServiceCli, EveryCommandItsLinesAndDefaultsOnlyWithYes)
{
    QTemporaryDir dir;
    struct Case {
        QStringList args;
        int exitCode;
        QStringList sent; // lines the trace must hold, in this order
    } cases[] = {
        {{"service", "defaults"}, 2, {}},
        {{"service", "boss-key", "open"}, 2, {}},
        {{"service", "defaults", "--yes"}, 0, {"1,WDF,1,4618", "1,SER,5,0,6083"}},
        {{"service", "calibrate", "21,5"}, 0, {"1,SER,0,21,5,6083"}},
        {{"service", "access-key", "lock"}, 0, {"1,SER,3,0,6083", "1,WEE,103"}},
        {{"service", "reset-opcount"}, 0, {"1,SER,1,0,6083"}},
        {{"service", "learn-rc"}, 0, {"1,SER,10,0,6083"}},
        {{"service", "unlock-keys"}, 0, {"1,RTY,1", "1,SER,7,", "1,SER,8,"}},
    };
    for (const Case& c : cases) {
        const test::CliRun run = test::RunCli(dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << run.err.toStdString();
        if (c.sent.isEmpty()) {
            EXPECT_FALSE(run.trace.contains("SER") || run.trace.contains("WDF")) << c.args.join(' ').toStdString();
        }
        // at moves to each found line, so every next line is searched from there on, which checks
        // their order. A missing line leaves at where it was, so the lines after it are still
        // looked for.
        qsizetype at = 0;
        for (const QString& line : c.sent) {
            const qsizetype found = run.trace.indexOf(line, at);
            EXPECT_GE(found, 0) << line.toStdString() << " in " << run.trace.toStdString();
            at = found < 0 ? at : found;
        }
    }
}
