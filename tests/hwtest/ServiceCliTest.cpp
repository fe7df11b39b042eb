// corvane-cli service sim on|off and service flow-cal against its in-process virtual ECU.
#include "support/CliRun.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using corvane::test::CliRun;

// Each run executes the CLI in process against its virtual ECU and returns the exit code, standard
// output, error text and a trace of the lines sent.
TEST(BenchServiceCli, SimulationModeAndFlowCalibration)
{
    corvane::test::CliRunner cli;
    CliRun run = cli.Run({"service", "sim", "on"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Simulation on goes out as a SER line carrying 1.0, and off as the same line carrying 0.
    EXPECT_TRUE(run.trace.contains("1,SER,18,1.0,6083")) << run.trace.toStdString();
    EXPECT_TRUE(run.out.contains("Simulation mode on"));

    run = cli.Run({"service", "sim", "off"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.trace.contains("1,SER,18,0,6083"));

    run = cli.Run({"service", "flow-cal"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Imp/L (1) 5200\nImp/L (2) 4900\nFreq (1) 38\nFreq (2) 152\n"));

    // Usage errors cover a missing on/off word, an unknown word and an extra argument; each exits
    // with 2 before anything is sent.
    for (const QStringList& bad : {QStringList{"service", "sim"}, QStringList{"service", "sim", "maybe"},
                                   QStringList{"service", "flow-cal", "x"}}) {
        run = cli.Run(bad);
        EXPECT_EQ(run.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_FALSE(run.trace.contains("SER")) << "nothing sent for a usage error";
    }
}
