// The test-run sequencer and the data-collection procedures: cycles, abort, the set-point
// buttons, the sweep, the "reached within" rules, the give-up time and leaving at speed.
#include "support/StandFakes.h"
#include "support/Printers.h"

#include "common/Notifier.h"
#include "session/TestProtocol.h"
#include "common/NumberText.h"
#include "teststand/Correction.h"
#include "teststand/StandCycle.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;

namespace {

constexpr int kRunning = 10; // any turbine state but 0 and 8

class Sequencer : public ::testing::Test {
protected:
    void SetUp() override
    {
        cycle.Load();
        cycle.Inputs().filter = QStringLiteral("0");
        cycle.Inputs().serialNumber = QStringLiteral("SN1");
        cycle.SetTimings({100, 250, 1000, 5});
        ecu.state = kRunning;
        Tick(); // the parameter loads of the window load, and a running engine read
        ecu.sent.clear();
        QObject::connect(&cycle, &StandCycle::Notice, [this](const QString& text) { notices << text; });
    }
    void Tick()
    {
        cycle.TurbineUpdateTick();
        cycle.ProcessTick();
    }
    // Runs the test run until it is idle again, one second per tick.
    int RunTestRun(int maxTicks)
    {
        int ticks = 0;
        while (sequencer.TestStep() != 0 && ticks++ < maxTicks) {
            Tick();
            cycle.SecondTick();
        }
        return ticks;
    }
    // Starts a test run and runs it until it reaches `step`.
    void StartTestRunUntil(int step)
    {
        sequencer.StartOrAbortTestRun();
        while (sequencer.TestStep() != step)
            Tick(), cycle.SecondTick();
    }
    // Runs the procedure: collection tick, then a measurement, until it ends.
    void RunProcedure(int maxTurns)
    {
        for (int n = 0; n < maxTurns && sequencer.CollectMode() != 0; ++n) {
            sequencer.CollectionTick();
            Tick();
        }
    }

    TestProtocol protocol;
    StandProtocol stand{protocol};
    RecordingNotifier notifier;
    test::FakeStandEcu ecu;
    test::FakeInstruments meters;
    StandCycle cycle{ecu, meters, stand, notifier};
    StandSequencer& sequencer = cycle.Sequencer();
    QStringList notices; // what the window shows without waiting for the operator
};

// The engine commands among the lines sent.
QStringList EngineCommands(const QStringList& sent)
{
    QStringList engine;
    for (const QString& line : sent)
        if (QStringList({"WRP", "WPE", "TCO"}).contains(line.section(u',', 1, 1)))
            engine << line;
    return engine;
}

} // namespace

TEST_F(Sequencer, SpeedLimitsAndRatedThrustLoadedFromTheEcu)
{
    EXPECT_EQ(cycle.Inputs().idleRpm, " 33000");
    EXPECT_EQ(cycle.Inputs().maxRpm, " 120000");
    EXPECT_EQ(cycle.Inputs().ratedThrust, " 180");
    // A parameter the menus do not have is not read, and the text stays; the correction texts
    // are worked out again all the same (a test stand factor typed meanwhile counts).
    ecu.params.remove("Max-Thrust (N)");
    cycle.Inputs().testStandFactor = LocaleText(1.1);
    sequencer.StartEngine();
    Tick();
    EXPECT_EQ(cycle.Inputs().ratedThrust, " 180");
    EXPECT_TRUE(ecu.Sent("RPA").filter(",0,").isEmpty());
    const CorrectionTexts expected = stand::UpdateCorrectionFactors(true, cycle.Inputs().isaFactor, true,
                                                                    LocaleText(1.1), QStringLiteral(" 180"));
    EXPECT_EQ(cycle.Inputs().totalFactor, expected.totalFactor);
    EXPECT_EQ(cycle.Inputs().ratedThrustCor, expected.ratedCor);
    EXPECT_EQ(ecu.Sent("TCO"), QStringList{"1,TCO,1"});
}

// A re-read the ECU does not answer, or refuses, takes the value the menu table holds for this
// ECU, not the window's defaults; a good one takes the ECU's value.
TEST_F(Sequencer, ParameterLoadsTakeTheTablesValueWhenTheReadFails)
{
    const struct {
        const char* what;
        bool silent;
        bool refuse;
        const char* idle;
        const char* max;
        const char* thrust;
    } cases[] = {
        {"no answer", true, false, " 31000", " 118000", " 150"},
        {"refused", false, true, " 31000", " 118000", " 150"},
        {"answered", false, false, " 35000", " 119000", " 160"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeStandEcu table;
        table.params = {{"Minimum RPM", 31000}, {"Maximum RPM", 118000}, {"Max-Thrust (N)", 150}};
        table.ecuValues = {{"Minimum RPM", 35000}, {"Maximum RPM", 119000}, {"Max-Thrust (N)", 160}};
        table.refused = c.refuse ? QStringList{"RPA"} : QStringList{};
        StandCycle window(table, meters, stand, notifier);
        window.Load();
        table.silent = c.silent;
        window.ProcessTick();
        EXPECT_EQ(table.Sent("RPA").size(), 3);
        EXPECT_EQ(window.Inputs().idleRpm, c.idle);
        EXPECT_EQ(window.Inputs().maxRpm, c.max);
        EXPECT_EQ(window.Inputs().ratedThrust, c.thrust);
        EXPECT_FLOAT_EQ(window.Sequencer().RatedThrust(), LeadingNumber(c.thrust));
        const CorrectionTexts expected = stand::UpdateCorrectionFactors(
            true, window.Inputs().isaFactor, true, window.Inputs().testStandFactor, QLatin1String(c.thrust));
        EXPECT_EQ(window.Inputs().ratedThrustIsa, expected.ratedIsa);
        EXPECT_EQ(window.Inputs().ratedThrustCor, expected.ratedCor);
    }

    // The engine limits for the printout, loaded at the end of the idle/maximum procedure.
    ecu.refused = {"RPA"};
    cycle.Inputs().noOfSamples = QStringLiteral("1");
    sequencer.CollectIdleMax();
    RunProcedure(200);
    ASSERT_EQ(sequencer.CollectMode(), 0);
    Tick();
    EXPECT_FLOAT_EQ(sequencer.EcuMaxTemp(), 750);
    EXPECT_FLOAT_EQ(sequencer.EcuMaxRpm(), 121000);
    EXPECT_FLOAT_EQ(sequencer.EcuMaxPump(), 3.2f);
}

TEST_F(Sequencer, OneCycleIsTwoPairsAndFourRows)
{
    cycle.Inputs().cycles = QStringLiteral("1");
    sequencer.StartOrAbortTestRun();
    EXPECT_EQ(cycle.Display().testRunCaption, "Abort Test-Run");
    RunTestRun(100);
    EXPECT_EQ(sequencer.TestStep(), 0);
    EXPECT_EQ(stand.Rows().size(), 4);
    EXPECT_EQ(ecu.Sent("WRP"), (QStringList{"1,WRP,33000", "1,WRP,120000", "1,WRP,33000", "1,WRP,120000",
                                            "1,WRP,33000"}));
    EXPECT_EQ(cycle.Display().testRunCaption, "Start Test-Run");
    EXPECT_EQ(cycle.Inputs().testCycles, "0");
    EXPECT_FALSE(cycle.EngineAtSpeed());
}

TEST_F(Sequencer, NoCyclesRepeatsUntilAborted)
{
    cycle.Inputs().cycles = QStringLiteral("0");
    sequencer.StartOrAbortTestRun();
    EXPECT_EQ(RunTestRun(40), 41); // still running
    EXPECT_GE(stand.Rows().size(), 12);
    // Abort while at speed (step 3): the next tick sends idle and writes no row.
    while (sequencer.TestStep() != 3)
        Tick(), cycle.SecondTick();
    const int rows = stand.Rows().size();
    sequencer.StartOrAbortTestRun();
    EXPECT_EQ(sequencer.TestStep(), 100);
    EXPECT_TRUE(cycle.EngineAtSpeed());
    Tick();
    EXPECT_EQ(sequencer.TestStep(), 0);
    EXPECT_EQ(ecu.Sent("WRP").last(), "1,WRP,33000");
    EXPECT_EQ(stand.Rows().size(), rows);
}

TEST_F(Sequencer, AbortDuringIdleStepWritesNoRow)
{
    cycle.Inputs().idleTime = QStringLiteral("5");
    sequencer.StartOrAbortTestRun();
    Tick();
    EXPECT_EQ(sequencer.TestStep(), 2);
    sequencer.StartOrAbortTestRun();
    Tick();
    EXPECT_EQ(sequencer.TestStep(), 0);
    EXPECT_TRUE(stand.Rows().isEmpty());
    EXPECT_EQ(ecu.Sent("WRP"), (QStringList{"1,WRP,33000", "1,WRP,33000"}));
}

// Through an outage: the set point a test run or procedure was to send is dropped and it ends
// as at its give-up, with a protocol line; an abort ends as always. The stop and the idle
// request are kept and go out first when the ECU answers again; nothing else of the outage does.
TEST_F(Sequencer, AnOutageEndsTheTestRunOrProcedureAndKeepsOnlyTheStopAndIdle)
{
    const struct {
        const char* what;
        std::function<void()> start;    // runs until the moment the line goes
        std::function<void()> inOutage; // the operator's part, if any
        const char* why;                // the protocol line; empty: none
        const char* idle;
    } cases[] = {
        {"test run, idle step", [this] { sequencer.StartOrAbortTestRun(); }, nullptr,
         "Test run stopped: step 1: 33000 rpm not sent, the ECU does not answer; idle speed requested", "1,WRP,33000"},
        {"test run, maximum step", [this] { StartTestRunUntil(2); },
         [this] { cycle.SecondTick(), cycle.SecondTick(); },
         "Test run stopped: step 2: 120000 rpm not sent, the ECU does not answer; idle speed requested", "1,WRP,33000"},
        {"test run, aborted", [this] { StartTestRunUntil(3); },
         [this] { sequencer.StartOrAbortTestRun(); }, "", "1,WRP,33000"},
        {"procedure",
         [this] {
             cycle.Inputs().rpmPerc = QStringLiteral("60");
             sequencer.CollectAndIncrement();
         },
         [this] { sequencer.CollectionTick(); },
         "Procedure stopped: 60 % not sent, the ECU does not answer; 0 % requested", "1,WPE,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        protocol.Clear();
        notices.clear();
        c.start();
        const int rows = stand.Rows().size();
        ecu.silent = true;
        ecu.sent.clear();
        Tick(); // the outage begins
        if (c.inOutage)
            c.inOutage();
        for (int n = 0; n < 3; ++n)
            Tick(), cycle.SecondTick(), sequencer.CollectionTick();
        cycle.Inputs().rpmSet = QStringLiteral("90000");
        sequencer.SetRpm(); // the operator's, in the outage: dropped
        sequencer.StopEngine();
        Tick();
        EXPECT_EQ(cycle.Display().sequencerStatus, "Not sent, the ECU does not answer: 90000 rpm.");
        EXPECT_EQ(sequencer.TestStep(), 0);
        EXPECT_EQ(sequencer.CollectMode(), 0);
        EXPECT_EQ(cycle.Display().testRunCaption, "Start Test-Run");
        EXPECT_TRUE(cycle.Display().collectIncrEnabled);
        EXPECT_TRUE(cycle.IdleRequestPending());
        EXPECT_TRUE(cycle.EngineAtSpeed());
        EXPECT_EQ(cycle.LeaveCommands(), (QStringList{c.idle, "1,TCO,0"}));
        const QString why = QLatin1String(c.why);
        if (why.isEmpty()) {
            EXPECT_TRUE(notices.isEmpty()) << notices.join('|').toStdString();
        } else {
            EXPECT_TRUE(protocol.Text().contains(why)) << protocol.Text().toStdString();
            const QString givenUp = why.section(" stopped: ", 0, 0) + " given up: " + why.section(" stopped: ", 1);
            EXPECT_EQ(notices, QStringList{givenUp});
        }
        EXPECT_LE(stand.Rows().size(), rows + 1); // at most the row of the step that ended

        ecu.silent = false;
        ecu.sent.clear();
        Tick();
        EXPECT_EQ(EngineCommands(ecu.sent), (QStringList{"1,TCO,0", c.idle}));
        for (int n = 0; n < 3; ++n)
            Tick(), cycle.SecondTick(), sequencer.CollectionTick();
        EXPECT_EQ(EngineCommands(ecu.sent), (QStringList{"1,TCO,0", c.idle}));
        EXPECT_FALSE(cycle.IdleRequestPending());
        EXPECT_FALSE(cycle.EngineAtSpeed());
        ecu.state = kRunning;
        Tick();
    }
}

TEST_F(Sequencer, PlusAndMinusLimits)
{
    struct Case {
        const char* perc;
        bool up;
        const char* result;
    } cases[] = {{"98", true, " 100"}, {"30", true, " 35"}, {"4", false, " 0"}, {"30", false, " 20"}, {"30.7", true, " 35"}};
    for (const auto& c : cases) {
        cycle.Inputs().rpmPerc = QLatin1String(c.perc);
        c.up ? sequencer.PercentUp() : sequencer.PercentDown();
        EXPECT_EQ(cycle.Inputs().rpmPerc, QLatin1String(c.result)) << c.perc;
        EXPECT_TRUE(cycle.PercentRequestPending());
    }
    Tick();
    EXPECT_EQ(ecu.Sent("WPE").last(), "1,WPE,35");
}

TEST_F(Sequencer, SweepSamplesEveryStepUpTo100AndEndsAtZero)
{
    cycle.Inputs().rpmPerc = QStringLiteral("30");
    cycle.Inputs().noOfSamples = QStringLiteral("2");
    sequencer.Sweep();
    EXPECT_FALSE(cycle.Display().sweepEnabled);
    EXPECT_TRUE(sequencer.CollectionTimerOn());
    RunProcedure(2000);
    EXPECT_EQ(sequencer.CollectMode(), 0);
    EXPECT_TRUE(cycle.Display().sweepEnabled);
    EXPECT_FALSE(sequencer.CollectionTimerOn());
    EXPECT_EQ(cycle.Inputs().rpmPerc, " 0");
    ASSERT_EQ(stand.Rows().size(), 30); // 15 runs of 2 samples
    QSet<QString> setPoints;
    for (const QString& row : stand.Rows())
        setPoints.insert(row.split(u'\t')[2].trimmed());
    EXPECT_EQ(setPoints.size(), 15);
    QStringList sent = ecu.Sent("WPE");
    sent.removeDuplicates();
    EXPECT_EQ(sent.first(), "1,WPE,30");
    EXPECT_EQ(sent.value(14), "1,WPE,100");
    EXPECT_EQ(sent.last(), "1,WPE,0");
    Tick();
    EXPECT_FALSE(cycle.EngineAtSpeed());
}

TEST_F(Sequencer, TwoPointNeedsOnePercentAtMaximumAndThreeAtIdle)
{
    ecu.follows = false;
    cycle.Inputs().noOfSamples = QStringLiteral("1");
    sequencer.CollectIdleMax();
    sequencer.CollectionTick(); // phase 0: idle requested
    EXPECT_EQ(sequencer.CollectionIntervalMs(), 1000);
    ecu.rpm = 33000 * 0.975; // 2.5 % off
    Tick();
    sequencer.CollectionTick();
    EXPECT_EQ(sequencer.CollectPhase(), 1); // one engine read after the set point: not trusted yet
    Tick();
    sequencer.CollectionTick();
    EXPECT_EQ(sequencer.CollectPhase(), 2); // sampling at idle
    while (sequencer.CollectPhase() < 4) {
        Tick();
        sequencer.CollectionTick();
    }
    ecu.rpm = 120000 * 0.985; // 1.5 % off: not yet
    for (int n = 0; n < 3; ++n) {
        Tick();
        sequencer.CollectionTick();
    }
    EXPECT_EQ(sequencer.CollectPhase(), 4);
    ecu.rpm = 120000 * 0.995;
    Tick();
    Tick();
    sequencer.CollectionTick();
    EXPECT_EQ(sequencer.CollectPhase(), 5);
    RunProcedure(20);
    EXPECT_EQ(stand.Rows().size(), 2);
    EXPECT_TRUE(cycle.Display().collect2PointEnabled);
    EXPECT_EQ(cycle.Inputs().rpmSet, " 33000");
}

TEST_F(Sequencer, SpeedIsNotReachedBeforeTheSetPointIsReadBack)
{
    // The collection tick comes while the percentage goes out and after it, before the engine
    // read that follows it, as when its timer fires while the tick waits: the old set speed,
    // which the engine holds, must not count as reached.
    ecu.follows = false;
    ecu.rpm = ecu.setRpm = 33000;
    Tick();
    cycle.Inputs().rpmPerc = QStringLiteral("50");
    sequencer.CollectAndIncrement();
    sequencer.CollectionTick(); // phase 0: percentage requested, phase 1 waits
    ecu.beforeReply = [this](const QString& command) {
        if (command.startsWith("1,WPE,") || (command == "1,RAC,1" && ecu.Sent("WPE").size() == 1))
            sequencer.CollectionTick();
    };
    Tick();
    ecu.beforeReply = nullptr;
    EXPECT_FALSE(cycle.PercentRequestPending());
    EXPECT_EQ(sequencer.CollectPhase(), 1);
    EXPECT_FALSE(cycle.Inputs().takeSamples);
    sequencer.CollectionTick(); // now with the new set speed read back: 33000 is far off
    EXPECT_EQ(sequencer.CollectPhase(), 1);
}

TEST_F(Sequencer, ProcedureGivesUpWhenTheSpeedIsNeverReached)
{
    ecu.follows = false;
    cycle.Inputs().rpmPerc = QStringLiteral("60");
    sequencer.CollectAndIncrement();
    sequencer.CollectionTick();
    Tick();
    for (int s = 0; s < 4; ++s) {
        cycle.SecondTick();
        sequencer.CollectionTick();
    }
    EXPECT_EQ(sequencer.CollectMode(), 2); // still waiting
    cycle.SecondTick();                // 5 s: given up
    EXPECT_EQ(sequencer.CollectMode(), 0);
    EXPECT_TRUE(cycle.Display().collectIncrEnabled);
    EXPECT_FALSE(sequencer.CollectionTimerOn());
    EXPECT_EQ(cycle.Inputs().rpmPerc, " 0");
    EXPECT_TRUE(protocol.Text().contains("Procedure stopped: 60 % not reached within 5 s; 0 % requested"));
    Tick();
    EXPECT_EQ(ecu.Sent("WPE").last(), "1,WPE,0");
    EXPECT_TRUE(stand.Rows().isEmpty());
}

TEST_F(Sequencer, LeavingAtSpeedQueuesTheIdleRequestFirst)
{
    EXPECT_FALSE(cycle.EngineAtSpeed());
    EXPECT_TRUE(cycle.LeaveCommands().isEmpty());
    cycle.Inputs().rpmSet = QStringLiteral("90000");
    sequencer.SetRpm();
    Tick();
    EXPECT_TRUE(cycle.EngineAtSpeed());
    EXPECT_EQ(cycle.LeaveCommands(), QStringList{"1,WRP,33000"});
    // A running procedure at a percentage; a stop that never got an answer goes after it.
    sequencer.Sweep();
    sequencer.CollectionTick();
    Tick();
    ecu.silent = true;
    sequencer.StopEngine();
    Tick();
    EXPECT_EQ(cycle.LeaveCommands(), (QStringList{"1,WPE,0", "1,TCO,0"}));
    // Back at idle, nothing running: nothing to send.
    ecu.silent = false;
    sequencer.Percent0();
    Tick();
    EXPECT_FALSE(cycle.EngineAtSpeed());
}

// After a lost line another ECU answers: the test run, the procedure, the set points and the
// lines left behind were all meant for the ECU before, so none of them goes to this one; its
// values are still read and shown.
TEST_F(Sequencer, AnotherEcuAfterALostLineGetsNoEngineCommands)
{
    cycle.Inputs().cycles = QStringLiteral("0");
    sequencer.StartOrAbortTestRun();
    for (int n = 0; n < 3; ++n)
        Tick(), cycle.SecondTick();
    ASSERT_FALSE(ecu.Sent("WRP").isEmpty());
    sequencer.StopEngine(); // given while the line was down: never answered
    ecu.silent = true;
    Tick();
    ASSERT_TRUE(cycle.EngineAtSpeed());

    ecu.silent = false;
    ecu.nextSerial = QStringLiteral("815");
    ecu.sent.clear();
    Tick();
    EXPECT_TRUE(cycle.Display().anotherEcu);
    EXPECT_EQ(sequencer.TestStep(), 0);
    EXPECT_EQ(cycle.Display().testRunCaption, "Start Test-Run");
    EXPECT_TRUE(cycle.Display().sequencerStatus.contains("Another ECU answers on this line"));
    EXPECT_TRUE(protocol.Text().contains("Test stopped: another ECU (serial number 815) answers on the line"))
        << protocol.Text().toStdString();
    EXPECT_FALSE(cycle.EngineAtSpeed());
    EXPECT_TRUE(cycle.LeaveCommands().isEmpty());

    // The buttons change nothing on the line; the engine is still read.
    sequencer.StartOrAbortTestRun();
    sequencer.StartEngine();
    sequencer.SetRpm();
    sequencer.PercentUp();
    sequencer.StopEngine();
    sequencer.Sweep();
    for (int n = 0; n < 5; ++n)
        Tick(), cycle.SecondTick(), sequencer.CollectionTick();
    EXPECT_EQ(sequencer.TestStep(), 0);
    EXPECT_EQ(sequencer.CollectMode(), 0);
    for (const char* command : {"WRP", "WPE", "TCO"})
        EXPECT_TRUE(ecu.Sent(command).isEmpty()) << command << ": " << ecu.sent.join(' ').toStdString();
    EXPECT_FALSE(ecu.Sent("RAC").isEmpty());
    EXPECT_TRUE(cycle.LeaveCommands().isEmpty());
}

// The emergency-stop key ends a running test run or procedure with a protocol line, and its
// stop goes out before anything else at every tick until the ECU has answered it.
TEST_F(Sequencer, TheEmergencyStopKeyEndsTheRunAndItsStopGoesFirstUntilAnswered)
{
    const QList<std::pair<const char*, std::function<void()>>> runs = {
        {"test run", [this] { cycle.Inputs().cycles = QStringLiteral("0"); sequencer.StartOrAbortTestRun(); }},
        {"procedure", [this] { cycle.Inputs().rpmPerc = QStringLiteral("60"); sequencer.CollectAndIncrement(); sequencer.CollectionTick(); }},
    };
    for (const auto& [what, start] : runs) {
        SCOPED_TRACE(what);
        protocol.Clear();
        start();
        Tick();
        cycle.SecondTick();
        ecu.silent = true; // the line is down when the key is pressed
        sequencer.EmergencyStop();
        EXPECT_EQ(sequencer.TestStep(), 0);
        EXPECT_EQ(sequencer.CollectMode(), 0);
        EXPECT_EQ(cycle.Display().testRunCaption, "Start Test-Run");
        EXPECT_TRUE(cycle.Display().collectIncrEnabled);
        EXPECT_TRUE(protocol.Text().contains("Test stopped: emergency stop (F12)")) << protocol.Text().toStdString();
        Tick();
        Tick();

        ecu.silent = false;
        ecu.sent.clear();
        cycle.Inputs().rpmSet = QStringLiteral("90000");
        sequencer.SetRpm(); // given after the key: it follows the stop
        Tick();
        QStringList engine;
        for (const QString& line : ecu.sent)
            if (QStringList({"WRP", "WPE", "TCO"}).contains(line.section(u',', 1, 1)))
                engine << line;
        EXPECT_EQ(engine, (QStringList{"1,TCO,0", "1,WRP,90000"}));
        ecu.sent.clear();
        Tick();
        EXPECT_TRUE(ecu.Sent("TCO").isEmpty()) << "answered: not sent again";
        sequencer.Percent0();
        Tick();
    }
}

// With the engine off (state 0 or 8) or not read yet, the test run and the procedures do not
// start and say why under the sequencer; nothing goes to the engine.
TEST_F(Sequencer, NothingStartsWhileTheEngineIsNotRunning)
{
    const std::function<void(StandSequencer&)> starts[] = {
        [](StandSequencer& s) { s.StartOrAbortTestRun(); }, [](StandSequencer& s) { s.CollectIdleMax(); },
        [](StandSequencer& s) { s.CollectAndIncrement(); }, [](StandSequencer& s) { s.Sweep(); }};
    for (const int state : {0, 8}) {
        ecu.state = state;
        Tick();
        for (size_t k = 0; k < std::size(starts); ++k) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", start " << k);
            starts[k](sequencer);
            for (int n = 0; n < 3; ++n)
                Tick(), cycle.SecondTick(), sequencer.CollectionTick();
            EXPECT_EQ(sequencer.TestStep(), 0);
            EXPECT_EQ(sequencer.CollectMode(), 0);
            EXPECT_EQ(cycle.Display().testRunCaption, "Start TestRun"); // as it opened
            EXPECT_TRUE(cycle.Display().collect2PointEnabled && cycle.Display().collectIncrEnabled
                        && cycle.Display().sweepEnabled);
            EXPECT_TRUE(cycle.Display().sequencerStatus.startsWith(
                QStringLiteral("Not started: the engine is not running (turbine state (%1)= ").arg(state)))
                << cycle.Display().sequencerStatus.toStdString();
        }
    }
    EXPECT_TRUE(ecu.Sent("WRP").isEmpty() && ecu.Sent("WPE").isEmpty()) << ecu.sent.join(' ').toStdString();
    EXPECT_TRUE(stand.Rows().isEmpty());

    // No engine read yet: the same.
    test::FakeStandEcu fresh;
    fresh.state = kRunning;
    StandCycle unread(fresh, meters, stand, notifier);
    unread.Sequencer().StartOrAbortTestRun();
    EXPECT_EQ(unread.Sequencer().TestStep(), 0);
    EXPECT_EQ(unread.Display().sequencerStatus,
              "Not started: the engine is not running (no engine reading yet). Start the engine first.");

    // Running again: it starts, and the refusal goes.
    ecu.state = kRunning;
    Tick();
    sequencer.StartOrAbortTestRun();
    EXPECT_EQ(sequencer.TestStep(), 1);
    EXPECT_EQ(cycle.Display().sequencerStatus, "");
}

// A meter that goes silent while a procedure samples at speed: the give-up time ends the
// sampling too, asks for idle, and says why in the protocol and to the operator.
TEST_F(Sequencer, GiveUpCoversSamplingAtSpeed)
{
    cycle.Inputs().useForce = true;
    cycle.Inputs().rpmPerc = QStringLiteral("60");
    sequencer.CollectAndIncrement();
    for (int n = 0; n < 10 && sequencer.CollectPhase() != 2; ++n)
        Tick(), sequencer.CollectionTick();
    ASSERT_EQ(sequencer.CollectPhase(), 2);
    ASSERT_TRUE(cycle.Inputs().takeSamples);
    meters.force.reset(); // silent from now on: no steady measurement
    for (int s = 0; s < 4; ++s)
        cycle.SecondTick(), sequencer.CollectionTick(), Tick();
    EXPECT_EQ(sequencer.CollectMode(), 2); // still sampling
    EXPECT_TRUE(notices.isEmpty());
    cycle.SecondTick(); // 5 s
    EXPECT_EQ(sequencer.CollectMode(), 0);
    EXPECT_FALSE(cycle.Inputs().takeSamples);
    EXPECT_TRUE(cycle.Display().collectIncrEnabled);
    const QString why = "sampling at 60 % not finished within 5 s (no steady measurement); 0 % requested";
    EXPECT_TRUE(protocol.Text().contains("Procedure stopped: " + why)) << protocol.Text().toStdString();
    EXPECT_EQ(cycle.Display().sequencerStatus, "Procedure given up: " + why);
    EXPECT_EQ(notices, QStringList{"Procedure given up: " + why});
    EXPECT_TRUE(notifier.messages.isEmpty()) << "no box the cycle would wait for";
    Tick();
    EXPECT_EQ(ecu.Sent("WPE").last(), "1,WPE,0");
    EXPECT_TRUE(stand.Rows().isEmpty());
}

