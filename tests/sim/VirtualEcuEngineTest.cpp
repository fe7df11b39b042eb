// The virtual ECU's engine, live reads, menus, log blocks and service commands, driven over
// its pseudo-terminal. The engine clock is run ahead with AdvanceTime so that nothing here
// depends on wall-clock timing.
#include "sim/VirtualEcu.h"
#include "support/Printers.h"
#include "support/PtyClient.h"

#include <gtest/gtest.h>

using corvane::sim::VirtualEcu;
using corvane::test::PtyClient;

namespace {

// Each test gets a freshly started virtual ECU and a client opened on its pseudo-terminal.
class EcuEngine : public ::testing::Test {
protected:
    void SetUp() override { Connect(); }

    void Connect()
    {
        ASSERT_TRUE(ecu.Start());
        ASSERT_TRUE(client.Open(ecu.DevicePath()));
    }

    // Exchange returns the echoed command followed by the reply. Ok checks the echo and that the
    // reply starts with "1,HS,OK", then returns the reply split at commas, so index 3 is the first
    // value. For example, "1,HS,OK,35000,…" gives f[3] == "35000".
    QStringList Ok(const QString& command)
    {
        const QStringList ex = client.Exchange(command);
        EXPECT_EQ(ex[0], command);
        const QStringList f = ex[1].split(',');
        EXPECT_EQ(f.mid(0, 3), QStringList({"1", "HS", "OK"})) << command.toStdString() << " -> " << ex[1].toStdString();
        return f;
    }

    // The engine state is field 6 of the RAC reply; value() yields 0 if the reply is shorter.
    int State() { return Ok("1,RAC,1").value(6).toInt(); }

    // Runs the engine clock in steps until the state is `target`; returns the states passed.
    QList<int> RunUntil(int target, double maxSeconds = 60)
    {
        // Steps the clock by 0.25 s and records a state only when it changes, so a start can give
        // {1, 2, 3, 4, 7}. The default 60 s allows at most 240 steps, and if the target is not
        // reached the list is returned with a different last state.
        QList<int> seen{State()};
        for (double t = 0; t < maxSeconds && seen.last() != target; t += 0.25) {
            ecu.AdvanceTime(0.25);
            const int s = State();
            if (s != seen.last())
                seen << s;
        }
        return seen;
    }

    VirtualEcu ecu;
    PtyClient client;
};

TEST_F(EcuEngine, TurbineControlRunsTheStartSequenceAndStops)
{
    Ok("1,WSM,1");
    Ok("1,TCO,1");
    // The states passed from the start command to state 7, each listed once in order.
    EXPECT_EQ(RunUntil(7), QList<int>({1, 2, 3, 4, 7}));
    ecu.AdvanceTime(3);
    QStringList rac = Ok("1,RAC,1");
    EXPECT_NEAR(rac[3].toDouble(), 35000, 2500);
    EXPECT_GT(rac[4].toDouble(), 300);
    EXPECT_GT(rac[5].toDouble(), 0.025);

    // Full throttle: faster, hotter, more fuel; the tank empties.
    const double restBefore = Ok("1,RFI,0")[4].toDouble();
    Ok("1,WTH,4000");
    ecu.AdvanceTime(8);
    rac = Ok("1,RAC,1");
    EXPECT_GT(rac[3].toDouble(), 110000);
    EXPECT_NEAR(rac[7].toDouble(), 100, 0.5);
    const QStringList rfi = Ok("1,RFI,0");
    EXPECT_GT(rfi[3].toDouble(), 300);
    EXPECT_LT(rfi[4].toDouble(), restBefore);
    EXPECT_EQ(rfi[5].toDouble(), 120000);

    // Field 3 of RNV counts runs, and a completed start and stop must raise it by exactly one.
    const int runsOk = Ok("1,RNV,1")[3].toInt();
    Ok("1,TCO,0");
    // The first state after the stop command is 8, which then falls to 0.
    EXPECT_EQ(RunUntil(0), QList<int>({8, 0}));
    EXPECT_EQ(Ok("1,RNV,1")[3].toInt(), runsOk + 1);
    const QStringList rty = Ok("1,RTY,1");
    EXPECT_NEAR(rty[5].toDouble(), 22, 4); // seconds from ignition to the stop
    EXPECT_GT(rty[6].toDouble(), 512);
    Ok("1,SER,1,0,6083");                  // operation counter reset
    EXPECT_EQ(Ok("1,RTY,1")[6], "0");
    EXPECT_EQ(Ok("1,RPA, 0, 2")[3], "0"); // OFF-Cond: MANUAL
}

TEST_F(EcuEngine, StickSequenceStartsAndTrimDownStops)
{
    // Pulse mode as the program drives it: PC control on, trim down, arm, trim up, full, idle.
    for (const char* c : {"1,WTH,2400", "1,WAU,3000", "1,WSM,1", "1,WTH,2000", "1,WAU,2000", "1,WAU,3000",
                          "1,WTH,2400", "1,WTH,4000"})
        Ok(c);
    // After the whole sequence the state is still 0; it is the next WTH,2400 that moves it to 1.
    EXPECT_EQ(State(), 0);
    Ok("1,WTH,2400");
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(RunUntil(7).last(), 7);
    Ok("1,WTH,2000");
    EXPECT_EQ(State(), 8);
}

// The refusal reply is not HS,OK, so Exchange is used directly instead of Ok.
TEST_F(EcuEngine, StartRefusedWithAnEmptyTank)
{
    ecu.SetFuelRest(0);
    EXPECT_EQ(client.Exchange("1,TCO,1")[1], "1,HS,NA");
    EXPECT_EQ(State(), 0);
}

TEST_F(EcuEngine, SpeedSetpointRegulatesTheRun)
{
    Ok("1,TCO,1");
    RunUntil(7);
    Ok("1,WRP,80000");
    ecu.AdvanceTime(6);
    const QStringList rac = Ok("1,RAC,1");
    // The speed setpoint switches the state to 11 and holds the speed within 2000 of 80000. A
    // setpoint of 999999 is answered with HS,PR instead of OK.
    EXPECT_EQ(rac[6], "11");
    EXPECT_NEAR(rac[3].toDouble(), 80000, 2000);
    EXPECT_EQ(Ok("1,RFI,1")[5], "80000");
    EXPECT_EQ(client.Exchange("1,WRP,999999")[1], "1,HS,PR");
    Ok("1,WPE,100");
    ecu.AdvanceTime(6);
    EXPECT_GT(Ok("1,RAC,1")[3].toDouble(), 115000);
}

TEST_F(EcuEngine, LiveReadsCarryTheirFields)
{
    ecu.AdvanceTime(8); // the GPS receiver has a fix by now
    const struct { const char* command; int fields; } cases[] = {
        {"1,RAC,1", 8}, {"1,RFI,0", 8}, {"1,RFI,1", 8}, {"1,RS1,1", 6}, {"1,RSS,0", 6}, {"1,RAI,0", 8},
        {"1,RSY,0", 9}, {"1,RI1,", 8}, {"1,RSP,0", 9}, {"1,RG1,1", 9}, {"1,RG2,1", 6}, {"1,RG3,1", 7},
        {"1,RA1,1", 10}, {"1,RNV,1", 6},
    };
    // Each expected count includes the three header fields, so RAC's 8 fields are 3 header fields
    // plus 5 values.
    for (const auto& c : cases)
        EXPECT_EQ(Ok(c.command).size(), c.fields) << c.command;

    // The battery reaches the program both as volts and as converter counts.
    const double volts = Ok("1,RFI,0")[6].toDouble();
    // The count is stored as a double, so counts / 1023 is not integer division. For example, 500
    // counts give 500/1023 × 2.51 × 5.7 ≈ 6.99 V.
    const double counts = Ok("1,RSY,0")[5].toInt();
    EXPECT_NEAR(counts / 1023 * 2.51 * 57000 / 10000, volts, 0.02);
    EXPECT_GT(volts, 6.6);

    const QStringList rsp = Ok("1,RSP,0");
    // Fields 3 to 8 of RSP must be these six values in this order.
    EXPECT_EQ(rsp.mid(3), QStringList({"2000", "2400", "4000", "2000", "3000", "4000"}));

    const QStringList g2 = Ok("1,RG2,1");
    EXPECT_EQ(g2[3], "NE");
    EXPECT_EQ(g2[4], "1");
    const QStringList g1 = Ok("1,RG1,1");
    EXPECT_TRUE(g1[3].startsWith("4808.")) << g1[3].toStdString();
    EXPECT_TRUE(g1[4].startsWith("01134.")) << g1[4].toStdString();
}

TEST_F(EcuEngine, AircraftFliesAGpsCircuitWhileRunning)
{
    Ok("1,TCO,1");
    RunUntil(7);
    Ok("1,WSM,1");
    Ok("1,WTH,3600");
    ecu.AdvanceTime(30);
    const QStringList rai = Ok("1,RAI,0");
    EXPECT_GT(rai[3].toDouble(), 100);
    EXPECT_GT(rai[5].toDouble(), 500); // metres flown
    const QStringList g3 = Ok("1,RG3,1");
    EXPECT_GT(g3[3].toDouble(), 0.5);
    EXPECT_GT(g3[4].toDouble(), 100);
    EXPECT_GT(g3[5].toDouble(), 1.0);
    EXPECT_GT(Ok("1,RG1,1")[6].toDouble(), 100);
}

// Shaft speed against the scales the live display derives from the menus.
TEST_F(EcuEngine, OutputShaftStaysWithinItsScale)
{
    // Class 0 types must report shaft 0 and have no "Turb-"/"Ratio" parameter. Class 1 must have
    // shaft ≈ core / ratio within 2. Class 2 must keep shaft / turb between 70 % and 100 % of
    // WheelRpm MaxLim / gear / turb, and rs1[3] must agree with it within 5 %.
    const struct { const char* type; int shaftClass; } cases[] = {{"TM18", 1}, {"TM22", 2}, {"TM12", 0}};
    for (const auto& c : cases) {
        ecu.SetTypeString(c.type);
        Ok("1,TCO,1");
        RunUntil(7);
        Ok("1,WPE,100");
        ecu.AdvanceTime(10);
        const double core = Ok("1,RAC,1")[3].toDouble();
        const QStringList rs1 = Ok("1,RS1,1");
        const double shaft = rs1[5].toDouble();
        int m = 0, p = 0;
        // Returns -1.0 when the parameter is not found, which the class 0 check relies on.
        auto value = [&](const char* a, const char* b) {
            return ecu.FindParameter(a, b, &m, &p) ? ecu.ParameterValue(m, p) : -1.0;
        };
        if (c.shaftClass == 0) {
            EXPECT_EQ(shaft, 0) << c.type;
            EXPECT_LT(value("Turb-", "Ratio"), 0) << c.type;
        } else if (c.shaftClass == 1) {
            EXPECT_NEAR(shaft, core / value("Turb-", "Ratio"), 2) << c.type;
        } else {
            const double turb = value("Turb-", "Ratio"), gear = value("TShaft", "GearRatio");
            const double scale = value("WheelRpm", "MaxLim") / gear / turb;
            EXPECT_GT(shaft / turb, scale * 0.7) << c.type;
            EXPECT_LT(shaft / turb, scale) << c.type;
            EXPECT_NEAR(rs1[3].toDouble() / gear / turb, shaft / turb, scale * 0.05) << c.type;
        }
        // The same ECU is reused for every type, so each engine run is stopped down to state 0
        // before the next type is set.
        Ok("1,TCO,0");
        RunUntil(0);
    }
}

// Runs the menu checks once for each type listed at the end of the file.
class EcuMenus : public EcuEngine, public ::testing::WithParamInterface<const char*> {};

// Every name the program looks parameters up by is there, read over the line.
TEST_P(EcuMenus, HoldTheParametersTheProgramLooksFor)
{
    const QString type = QString::fromLatin1(GetParam());
    ecu.SetTypeString(type);
    QStringList names;
    for (int m = 0; m <= 9; ++m) {
        const QStringList rmi = Ok(QString("1,RMI, %1").arg(m));
        // rmi[3] is the number of parameters listed with RPL. rmi[5] must exceed it, and the
        // test's message counts that difference as hidden parameters.
        const int count = rmi[3].toInt();
        EXPECT_GT(count, 3);
        EXPECT_GT(rmi[5].toInt(), count) << "hidden parameters of menu " << m;
        for (int p = 0; p < count; ++p) {
            const QStringList rpl = Ok(QString("1,RPL, %1, %2").arg(m).arg(p));
            ASSERT_EQ(rpl.size(), 9);
            const double value = rpl[3].toDouble(), min = rpl[4].toDouble(), max = rpl[5].toDouble();
            EXPECT_LE(min, max) << rpl[6].toStdString();
            // Flag 7 requires the value to lie within its range. Flag 8 requires an RPS with the
            // maximum to return a nonempty field 3.
            if (rpl[7] == "1") {
                EXPECT_TRUE(value >= min && value <= max) << rpl[6].toStdString();
            }
            if (rpl[8] == "1") {
                EXPECT_FALSE(Ok(QString("1,RPS, %1, %2, %3").arg(m).arg(p).arg(int(max))).value(3).isEmpty());
            }
            names << rpl[6];
        }
    }
    QList<QPair<QString, QString>> wanted = {{"rest", "fuel"}, {"ml/min", "fuelflow"}, {"size", "tank"},
        {"RPM", "Minimum"}, {"RPM", "Maximum"}, {"Count", "FailSafe"}, {"(s)", "FailSafeTime"},
        {"Max-Thrust", "(N)"}, {"MaxTemp", ""}, {"MaxRpm", ""}, {"MaxPump", ""}};
    // TM12 must lack every shaft parameter, and every other type must have all of them.
    const bool shaft = type != "TM12";
    const QList<QPair<QString, QString>> shaftPairs = {{"Turb-", "Ratio"}, {"TShaft", "GearRatio"},
        {"LowLimit", "MaxRPM"}, {"Limit-RPM", "Max."}, {"WheelRpm", "MaxLim"}};
    for (const auto& pair : shaftPairs) {
        bool found = false;
        for (const QString& n : names)
            found = found || (n.contains(pair.first, Qt::CaseInsensitive) && n.contains(pair.second, Qt::CaseInsensitive));
        EXPECT_EQ(found, shaft) << pair.first.toStdString() << " " << pair.second.toStdString();
    }
    for (const auto& pair : wanted) {
        bool found = false;
        for (const QString& n : names)
            found = found || (n.contains(pair.first, Qt::CaseInsensitive) && n.contains(pair.second, Qt::CaseInsensitive));
        EXPECT_TRUE(found) << pair.first.toStdString() << " " << pair.second.toStdString();
    }
    // A configuration is written back by name: the first name containing a parameter's name
    // must be that parameter itself.
    for (int i = 0; i < names.size(); ++i) {
        int first = 0;
        // The loop always stops, at i at the latest, because a name contains itself. If names[2]
        // were "MaxTemp" and names[5] were "Max", first would be 2 for i = 5, and the check would
        // fail.
        while (!names[first].contains(names[i], Qt::CaseInsensitive))
            ++first;
        EXPECT_EQ(first, i) << names[i].toStdString() << " is found as " << names[first].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Types, EcuMenus, ::testing::Values("TM12", "TM22", "TM18", "TM29"));

TEST_F(EcuEngine, ParameterWritesActOnTheEngine)
{
    int menu = 0, par = 0;
    ASSERT_TRUE(ecu.FindParameter("RPM", "Minimum", &menu, &par));
    // The written minimum is 40000, and after starting, the engine must run within 2000 of it
    // without any throttle command.
    Ok(QString("1,WPA, %1, %2,40000").arg(menu).arg(par));
    Ok("1,TCO,1");
    RunUntil(7);
    ecu.AdvanceTime(4);
    EXPECT_NEAR(Ok("1,RAC,1")[3].toDouble(), 40000, 2000);
}

TEST_F(EcuEngine, LogBlocksEndWithTheAcknowledgement)
{
    for (const char* command : {"1,XLO,1", "1,SLO,1"}) {
        // Each block is read line by line until "1,HS,OK". A null line from ReadLine also ends the
        // loop, so a missing acknowledgement does not leave the read waiting forever.
        client.SendLine(command);
        EXPECT_EQ(client.ReadLine(), command);
        QStringList lines;
        for (QString line = client.ReadLine(); !line.isNull() && line != "1,HS,OK"; line = client.ReadLine())
            lines << line;
        ASSERT_GT(lines.size(), 300) << command;
        EXPECT_LT(lines.size(), 1200);
        EXPECT_EQ(lines[2].split('\t').size(), 11);
        double maxRpm = 0, maxEgt = 0;
        for (int i = 3; i < lines.size(); ++i) {
            const QStringList cols = lines[i].split('\t');
            ASSERT_EQ(cols.size(), 11) << lines[i].toStdString();
            // Rows from index 3 onward are numbered from 1, each row with 11 tab-separated
            // columns.
            EXPECT_EQ(cols[0].toInt(), i - 2);
            maxRpm = std::max(maxRpm, cols[1].toDouble());
            maxEgt = std::max(maxEgt, cols[3].toDouble());
        }
        EXPECT_GT(maxRpm, 30000) << command;
        EXPECT_GT(maxEgt, 300) << command;
        // The third character tells XLO from SLO, which selects the flight log count or the
        // shutdown log count.
        EXPECT_EQ(lines.size(), (command[2] == 'X' ? ecu.FlightLogLineCount() : ecu.ShutdownLogLineCount()));
    }
}

TEST_F(EcuEngine, GivenLogLinesAreSentAsTheBlock)
{
    // The given lines replace the flight log verbatim, with nothing added before them or after
    // them except the echo and the acknowledgement.
    ecu.SetFlightLogLines({"a", "b", "c"});
    client.SendLine("1,XLO,1");
    QStringList got;
    for (int i = 0; i < 5; ++i)
        got << client.ReadLine();
    EXPECT_EQ(got, QStringList({"1,XLO,1", "a", "b", "c", "1,HS,OK"}));
}

TEST_F(EcuEngine, ALiveRunBecomesTheFlightLog)
{
    Ok("1,TCO,1");
    RunUntil(7);
    ecu.AdvanceTime(10);
    Ok("1,TCO,0");
    RunUntil(0);
    ecu.AdvanceTime(1);
    // The three leading lines of the log are not samples, as in the block read, so a 10 s run
    // gives between 30 and 100 samples.
    const int samples = ecu.FlightLogLineCount() - 3;
    EXPECT_GT(samples, 30);
    EXPECT_LT(samples, 100);
}

TEST_F(EcuEngine, ServiceCommands)
{
    // A wrong trailing code is refused with HS,NA, and an unknown service number gets HS,PA. Ok
    // checks only the first three fields of the reply.
    EXPECT_EQ(client.Exchange("1,SER,1,0,1234")[1], "1,HS,NA");
    EXPECT_EQ(client.Exchange("1,SER,99,0,6083")[1], "1,HS,PA");
    Ok("1,SER,51,9876,6083");
    EXPECT_EQ(ecu.Serial(), "9876");
    EXPECT_EQ(ecu.LastServiceNumber(), 51);

    // Flow measurement while the bench pump runs.
    Ok("1,SER,36,0,6083");
    Ok("1,SER,12,1.0,6083");
    ecu.AdvanceTime(2);
    const QStringList flow = Ok("1,SER,37,0,6083");
    EXPECT_GT(flow[3].toDouble(), 0);
    EXPECT_GT(flow[4].toDouble(), 0);
    Ok("1,SER,12,0,6083");

    // Simulation mode replaces the sensors by the values sent.
    Ok("1,SER,18,1.0,6083");
    Ok("1,SER,21,17500,6083");
    Ok("1,SER,19,600,6083");
    const QStringList rac = Ok("1,RAC,1");
    EXPECT_NEAR(rac[3].toDouble(), 34286, 1);
    EXPECT_GT(rac[4].toDouble(), 700);
    EXPECT_EQ(Ok("1,RSY,0")[3], "600");
    Ok("1,SER,18,0,6083");
    EXPECT_EQ(Ok("1,RAC,1")[3], "0");

    // The boss key lock refuses every parameter write until released.
    Ok("1,SER,2,0,6083");
    // While the lock is on, a parameter write gets HS,NA; after SER,2,1 the same write is
    // accepted.
    EXPECT_EQ(client.Exchange("1,WPA, 4, 1,1")[1], "1,HS,NA");
    Ok("1,SER,2,1,6083");
    Ok("1,WPA, 4, 1,1");

    // Factory defaults undo parameter writes; the code must match.
    int menu = 0, par = 0;
    ASSERT_TRUE(ecu.FindParameter("Tank", "Size", &menu, &par));
    Ok(QString("1,WPA, %1, %2,1000").arg(menu).arg(par));
    // A wrong code leaves the written 1000 in place, and the accepted code brings the value back
    // to 2500.
    EXPECT_EQ(client.Exchange("1,WDF,1,1111")[1], "1,HS,NA");
    EXPECT_EQ(ecu.ParameterValue(menu, par), 1000);
    Ok("1,WDF,1,4618");
    EXPECT_EQ(ecu.ParameterValue(menu, par), 2500);
}

TEST_F(EcuEngine, LineSpeedChangesAfterTheConfirmation)
{
    ecu.SetPacingBaud(115200);
    // Both exchanges get a 3000 ms timeout. The speed written with WBD,6 takes effect as 38400
    // only after the SER,24 confirmation. WBD,12 is answered with HS,PR and leaves the speed
    // unchanged.
    EXPECT_EQ(client.Exchange("1,WBD,6", 3000), QStringList({"1,WBD,6", "1,HS,OK"}));
    EXPECT_EQ(ecu.PacingBaud(), 115200) << "written, not yet taken";
    EXPECT_EQ(client.Exchange("1,SER,24,1,6083", 3000), QStringList({"1,SER,24,1,6083", "1,HS,OK"}));
    EXPECT_EQ(ecu.PacingBaud(), 38400);
    EXPECT_EQ(client.Exchange("1,WBD,12")[1], "1,HS,PR");
    EXPECT_EQ(ecu.PacingBaud(), 38400);
}

} // namespace
