// Service commands against the virtual ECU: the key-pair unlock end to end, and the CLI.
#include "support/CliRun.h"
#include "support/EcuFixture.h"
#include "config/ServiceCommands.h"
#include "support/Printers.h"

using namespace corvane;

namespace {
class Service : public test::EcuFixture {};
} // namespace

TEST_F(Service, KeyPairUnlockReleasesTheLocksAndAWrongRuleIsRefused)
{
    ecu.SetRunTimes(3, 734.6);
    ASSERT_TRUE(SendServiceLines(channel, BossKeyLines(false)).Ok());
    ASSERT_TRUE(ecu.BossKeyLocked());

    ServiceResult wrong = UnlockViaKeys(channel, 4321, 0x1234);
    EXPECT_EQ(wrong.refused, 1);
    EXPECT_EQ(wrong.status, QStringLiteral("NA"));
    EXPECT_FALSE(ecu.KeysUnlocked());
    EXPECT_TRUE(ecu.BossKeyLocked());

    ecu.ClearReceived();
    const int key2 = UnlockKey2(4321, 734.6, UnlockConstant(settings));
    const ServiceResult right = UnlockViaKeys(channel, 4321, UnlockConstant(settings));
    EXPECT_TRUE(right.Ok()) << right.Problem().toStdString();
    EXPECT_TRUE(ecu.KeysUnlocked());
    EXPECT_FALSE(ecu.BossKeyLocked());
    EXPECT_EQ(ecu.ReceivedLines(), (QStringList{"1,RTY,1", "1,SER,7, 4321,6083",
                                                QStringLiteral("1,SER,8, %1,6083").arg(key2)}));
}

TEST_F(Service, DefaultsRestoreTheFactoryValues)
{
    const auto [m, p] = Where(QStringLiteral("MaxTemp"));
    ecu.SetParameterValue(m, p, 640);
    const ServiceResult result = SendServiceLines(channel, DefaultsLines());
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(ecu.ParameterValue(m, p), 750);
}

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
        qsizetype at = 0;
        for (const QString& line : c.sent) {
            const qsizetype found = run.trace.indexOf(line, at);
            EXPECT_GE(found, 0) << line.toStdString() << " in " << run.trace.toStdString();
            at = found < 0 ? at : found;
        }
    }
}
