// corvane-cli modem get / modem set against its in-process virtual ECU and its modem.
#include "sim/VirtualEcu.h"
#include "support/CliRun.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using corvane::test::CliRun;

// The set run is judged by its exit code, its stderr text and the trace of lines sent; the trace
// check only asks that each of the four lines appears somewhere, not their order.
TEST(ModemCli, SetSendsTheAddressLinesAndGetPrintsBoth)
{
    corvane::test::CliRunner cli;
    // Each Run without a device path gets its own in-process virtual ECU and modem, so nothing set
    // here is seen by the get below.
    const CliRun set = cli.Run({"modem", "set", "3", "1200"});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.err.contains("Adress is set !")) << set.err.toStdString();
    for (const char* line : {"+++", "ATSY A", "ATWR", "ATCN"})
        EXPECT_TRUE(set.trace.contains(QLatin1String(line))) << line;

    // A new run has a new virtual modem, at its factory addresses.
    const CliRun get = cli.Run({"modem", "get"});
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    // The expected stdout is the factory pair: network 0 and module 65535, one per line with a
    // trailing newline.
    EXPECT_EQ(get.out, QStringLiteral("network 0\nmodule 65535\n"));
}

TEST(ModemCli, RefusedValuesSendNothing)
{
    corvane::test::CliRunner cli;
    const struct { const char* net; const char* module; const char* message; } cases[] = {
        {"7", "1200", "Value for network adress not valid !"},
        {"3", "70000", "Value for module-adress not valid !"},
    };
    for (const auto& c : cases) {
        // Exit code 2 covers both an out-of-range network and an out-of-range module; a trace
        // without "+++" shows that the refusal came before the escape was sent.
        const CliRun run = cli.Run({"modem", "set", c.net, c.module});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_FALSE(run.trace.contains("+++")) << run.trace.toStdString();
    }
    // A missing module argument also ends with exit code 2.
    EXPECT_EQ(cli.Run({"modem", "set", "3"}).exitCode, 2);
}

TEST(ModemCli, SilentModemIsExit3AndRefusedStoreExit4)
{
    corvane::sim::VirtualEcu ecu;
    QString error;
    ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
    corvane::test::CliRunner cli;

    ecu.SetModemAttached(false);
    // Passing the started ECU's device path lets both runs share this ecu, so its modem switches
    // take effect.
    CliRun run = cli.Run({"modem", "get"}, ecu.DevicePath());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("Skyrelay not found !")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    ecu.SetModemAttached(true);
    // When the modem refuses the store, stderr carries both the summary and the failing step with
    // the modem's answer, and the exit code is 4.
    ecu.SetModemWriteFails(true);
    run = cli.Run({"modem", "set", "2", "500"}, ecu.DevicePath());
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.err.contains("Adress could not be set !")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("ATWR: ERROR")) << run.err.toStdString();
    // ATHP was answered OK before ATWR failed, so the modem's network already reads 2 even though
    // the run reports failure.
    EXPECT_EQ(ecu.ModemNetwork(), 2) << "the modem took the values it answered OK to";
}
