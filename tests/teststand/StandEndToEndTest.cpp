// The test stand against the virtual ECU and the virtual instruments on their pseudo-terminals:
// a sweep through the TestRun window with its protocol rows, a silent meter, and leaving at
// speed. Pictures of the window, the report and the label go to docs/screenshots when
// CORVANE_SCREENSHOTS names that folder.
#include "bench/stand_rig.h"
#include "support/Printers.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "menus/MenuTable.h"
#include "teststand/Correction.h"
#include "teststand/StandCycle.h"
#include "teststand/StandSettings.h"
#include "teststand/ui/StandPrinter.h"
#include "teststand/ui/TestRun.h"
#include "teststand/ui/ThrustChart.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;

namespace {

QString ShotFolder() { return qEnvironmentVariable("CORVANE_SCREENSHOTS"); }

void Shot(QWidget& window, const QString& name)
{
    if (ShotFolder().isEmpty())
        return;
    window.grab().save(ShotFolder() + u'/' + name);
}

// The S_Rpm1, F(N) and P(mbar) fields of a row with every column selected.
struct Row {
    double setRpm;
    QString force, torque, pressure;
};
Row Split(const QString& row)
{
    const QStringList f = row.split(u'\t');
    return {f.value(2).trimmed().toDouble(), f.value(6).trimmed(), f.value(8).trimmed(), f.value(13).trimmed()};
}

class StandEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.StartEngine());
        window = std::make_unique<TestRun>(rig.context, rig.protocol);
        window->resize(1300, 1010);
        window->show();
        window->Load();
        window->Cycle().SetTimings(timings);
        window->Cycle().Stop();
        window->Cycle().Start();
        // The test run and the procedures start only once the window has read the engine running.
        ASSERT_TRUE(RunUntil([this] { return window->Cycle().EngineRunning(); }, 10000));
    }
    void TearDown() override
    {
        if (window)
            window->Cycle().Stop();
    }
    // Runs the event loop (timers, replies) while the engine clock is pushed on.
    bool RunUntil(const std::function<bool()>& done, int maxMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < maxMs) {
            rig.ecu.AdvanceTime(0.25);
            QTest::qWait(20);
        }
        return done();
    }

    // Runs the event loop until the cycle has finished `ticks` more process ticks.
    bool RunTicks(int ticks)
    {
        QSignalSpy finished(&window->Cycle(), &StandCycle::TickFinished);
        return RunUntil([&] { return finished.size() >= ticks; }, 10000);
    }

    const StandTimings timings{25, 60, 1000, 120};
    StandRig rig;
    std::unique_ptr<TestRun> window;
};

} // namespace

// "Export CSV" writes every measurement with its values in full: UTF-8, "." decimals, a heading
// with units, the ambient values and their source in a leading comment.
TEST_F(StandEndToEnd, ExportCsvWritesTheMeasuredValues)
{
    rig.channel.SendCommand(QStringLiteral("1,WRP,90000"));
    ASSERT_TRUE(RunUntil([&] { return window->Cycle().Measurements() >= 3; }, 10000));
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("stand-export-%1.csv").arg(QCoreApplication::applicationPid()));
    window->askCsvPath = [&](const QString& proposed) {
        EXPECT_TRUE(proposed.endsWith(".csv"));
        return path;
    };
    const int measured = window->Cycle().Measurements();
    window->findChild<QPushButton*>("ExportCsv_Command")->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.remove();
    ASSERT_EQ(lines.size(), 2 + measured);
    EXPECT_EQ(lines[0], QString::fromUtf8("# ambient: temperature 21 \u00B0C, pressure 997 mbar, humidity 40 %; source: ")
                            + window->Cycle().Display().ambientSource);
    EXPECT_TRUE(lines[1].startsWith("Time,SeqNo,S_Rpm1 (1/min),R_Rpm1 (1/min)")) << lines[1].toStdString();
    const QStringList last = lines.last().split(',');
    ASSERT_EQ(last.size(), 14);
    bool ok = false;
    EXPECT_GT(last[6].toDouble(&ok), 0.0) << lines.last().toStdString(); // F (N), "." decimals
    EXPECT_TRUE(ok);
    EXPECT_GT(last[3].toDouble(), 0.0); // R_Rpm1 of the running engine
}

TEST_F(StandEndToEnd, SweepWritesARowPerSampleWithRealReadings)
{
    StandCycle& cycle = window->Cycle();
    EXPECT_TRUE(window->findChild<QCheckBox*>("UseForceMeter_Check")->isChecked());
    EXPECT_TRUE(window->findChild<QCheckBox*>("UseTorqueSens_Check")->isChecked());
    cycle.Inputs().serialNumber = QStringLiteral("E2E-1");
    cycle.Inputs().filter = QStringLiteral("0");
    cycle.Inputs().noOfSamples = QStringLiteral("2");
    cycle.Inputs().incrPerc = QStringLiteral("10");
    cycle.Inputs().rpmPerc = QStringLiteral("30");
    window->findChild<QPushButton*>("Sweep_Command")->click();
    EXPECT_FALSE(window->findChild<QPushButton*>("Sweep_Command")->isEnabled());
    // Half way: the picture of the window during a sweep.
    ASSERT_TRUE(RunUntil([&] { return window->Protocol().Rows().size() >= 8; }, 60000));
    Shot(*window, QStringLiteral("teststand-sweep.png"));
    ASSERT_TRUE(RunUntil([&] { return cycle.Sequencer().CollectMode() == 0; }, 90000)) << window->Protocol().Rows().size();

    // The chart holds a point of every measurement of the sweep.
    auto* chart = window->findChild<ThrustChart*>(QStringLiteral("ThrustChart"));
    ASSERT_TRUE(chart);
    EXPECT_GE(chart->Points(), 16);
    Shot(*chart, QStringLiteral("teststand-thrust-chart.png"));

    const QStringList rows = window->Protocol().Rows();
    ASSERT_EQ(rows.size(), 16); // 30, 40, ..., 100 %: 8 runs of 2 samples
    EXPECT_TRUE(window->findChild<QPushButton*>("Sweep_Command")->isEnabled());
    double lastSet = 0, lastForce = -1;
    for (int r = 0; r < rows.size(); r += 2) {
        const Row row = Split(rows[r]);
        EXPECT_GT(row.setRpm, lastSet) << rows.join("\n").toStdString();
        EXPECT_EQ(Split(rows[r + 1]).setRpm, row.setRpm) << rows.join("\n").toStdString(); // one run, one set point
        EXPECT_NEAR(rows[r].split(u'\t').value(3).toDouble(), row.setRpm, row.setRpm * 0.01); // reached
        EXPECT_NE(row.force, kNoValue);
        EXPECT_NE(row.torque, kNoValue);
        EXPECT_NE(row.pressure, kNoValue);
        EXPECT_GT(row.force.toDouble(), lastForce) << rows[r].toStdString(); // thrust rises with speed
        lastSet = row.setRpm;
        lastForce = row.force.toDouble();
    }
    // At 100 % the thrust is about the rated thrust.
    EXPECT_NEAR(Split(rows.last()).force.toDouble(), rig.ratedThrust, rig.ratedThrust * 0.05);
    // The procedure ends at 0 %, sent on the next tick.
    EXPECT_TRUE(RunUntil([&] { return rig.ecu.ReceivedLines().filter(",WPE,").last() == "1,WPE,0"; }, 5000));
    EXPECT_TRUE(rig.protocol.Text().startsWith("Aquilon Engine Testprotocol\r\n"));

    // The report and the label of this run, as pictures.
    if (!ShotFolder().isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ShotFolder() + "/teststand-report.pdf");
        ASSERT_TRUE(PrintReport(printer, window->PrintData()));
        CupsLabelAddIn label(ShotFolder() + "/teststand-label.pdf");
        RecordingNotifier notifier;
        EXPECT_EQ(PrintLabel(label, QString(), window->PrintData(), notifier), LabelOutcome::Printed);
        for (const char* name : {"teststand-report", "teststand-label"}) {
            QProcess::execute("pdftoppm", {"-png", "-r", QString::fromLatin1(name).endsWith("label") ? "300" : "110", "-singlefile", ShotFolder() + "/" + name + ".pdf",
                                           ShotFolder() + "/" + name});
            QFile::remove(ShotFolder() + "/" + name + ".pdf");
        }
    }
}

TEST_F(StandEndToEnd, SilentMeterLogsNothingAndShowsItsFault)
{
    StandCycle& cycle = window->Cycle();
    cycle.Inputs().serialNumber = QStringLiteral("E2E-2");
    cycle.Inputs().filter = QStringLiteral("0");
    cycle.Inputs().autoLog = true;
    ASSERT_TRUE(RunUntil([&] { return window->Protocol().Rows().size() >= 2; }, 10000));
    rig.instruments.SetSilent(sim::Instrument::Force, true);
    ASSERT_TRUE(RunUntil([&] { return cycle.Display().forceFault; }, 10000));
    const int rows = window->Protocol().Rows().size();
    // Two engine updates, each followed by a measurement that waits out the silent meter.
    const int lineTimeoutMs = StandSettings::Load(rig.context.settings).lineTimeoutMs;
    RunUntil([] { return false; }, 2 * (timings.turbineUpdateMs + lineTimeoutMs));
    EXPECT_LE(window->Protocol().Rows().size(), rows + 1); // at most a row already under way
    EXPECT_TRUE(cycle.Display().forceFault);
    EXPECT_EQ(cycle.Display().force, kNoFigure);
    EXPECT_TRUE(cycle.Display().instrumentFault.contains("force meter"));
    for (const QString& row : window->Protocol().Rows())
        EXPECT_NE(Split(row).force, "0.00");
}

// A re-read the ECU refuses takes the value the menu table holds for this ECU (here one that
// differs from the ECU's own), not the window's defaults.
TEST_F(StandEndToEnd, RefusedParameterReadsTakeTheMenuTablesValues)
{
    StandCycle& cycle = window->Cycle();
    const ParameterRef minimum = FindParameter(rig.menus, QStringLiteral("Minimum"), QStringLiteral("RPM"));
    const ParameterRef thrust = FindParameter(rig.menus, QStringLiteral("Max-Thrust"), QStringLiteral("(N)"));
    ASSERT_TRUE(minimum.found && thrust.found);
    rig.menus.Par(minimum.menu, minimum.parameter).VAL = 31000.0;
    rig.menus.Par(thrust.menu, thrust.parameter).VAL = 150.0;
    rig.ecu.RefuseLines(QStringLiteral("1,RPA"));
    cycle.Inputs().idleRpm = QStringLiteral("50000");
    cycle.Inputs().ratedThrust = QStringLiteral("1,0");
    rig.ecu.ClearReceived();
    window->findChild<QPushButton*>("Command15")->click(); // Start Engine: the loads follow
    ASSERT_TRUE(RunUntil([&] { return cycle.Inputs().ratedThrust != "1,0"; }, 5000));
    EXPECT_FALSE(rig.ecu.ReceivedLines().filter(",RPA,").isEmpty());
    EXPECT_EQ(cycle.Inputs().idleRpm, " 31000");
    EXPECT_EQ(cycle.Inputs().maxRpm, NumText(rig.fullRpm));
    EXPECT_EQ(cycle.Inputs().ratedThrust, " 150");
    EXPECT_EQ(cycle.Inputs().ratedThrustCor,
              stand::UpdateCorrectionFactors(cycle.Inputs().useIsa, cycle.Inputs().isaFactor, cycle.Inputs().useTestStand,
                                             cycle.Inputs().testStandFactor, QStringLiteral(" 150"))
                  .ratedCor);
}

TEST_F(StandEndToEnd, LeavingAtSpeedQueuesIdleBehindTheWindow)
{
    StandCycle& cycle = window->Cycle();
    cycle.Inputs().rpmSet = QStringLiteral("100000");
    window->findChild<QPushButton*>("Command14")->click();
    ASSERT_TRUE(RunUntil([&] { return !cycle.SpeedRequestPending(); }, 5000));
    ASSERT_TRUE(cycle.EngineAtSpeed());
    rig.ecu.ClearReceived();
    // Confirm the question that comes up.
    QTimer::singleShot(200, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "LeaveAtSpeedBox") {
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text().contains("Yes"))
                        b->click();
            }
    });
    QPointer<TestRun> gone = window.release();
    gone->close();
    EXPECT_FALSE(gone && gone->isVisible()); // the window goes at once
    const int before = rig.ecu.ReceivedLines().size();
    ASSERT_TRUE(RunUntil([&] { return rig.ecu.ReceivedLines().size() > before; }, 5000));
    const QString first = rig.ecu.ReceivedLines().value(before);
    EXPECT_EQ(first.section(u',', 1, 1), "WRP"); // the idle request first
    EXPECT_LT(first.section(u',', 2).toDouble(), 100000);
    RunUntil([&] { return gone.isNull(); }, 3000);
    EXPECT_TRUE(gone.isNull());
}

// A test run is going when the line is lost, and another ECU comes back on the port: the window
// says so, greys its engine buttons and sends that ECU no set point, start or stop, nor the
// idle request on closing; it goes on showing that ECU's values.
TEST_F(StandEndToEnd, AnotherEcuAfterALostLineGetsNoSetPoints)
{
    StandCycle& cycle = window->Cycle();
    cycle.Inputs().cycles = QStringLiteral("0");
    window->findChild<QPushButton*>("Command8")->click();
    ASSERT_TRUE(RunUntil([&] { return !rig.ecu.ReceivedLines().filter(",WRP,").isEmpty(); }, 10000));

    rig.ecu.HangUp();
    rig.ecu.SetSerial(QStringLiteral("9999"));
    QString error;
    ASSERT_FALSE(rig.ecu.Restart(&error).isEmpty()) << error.toStdString();
    rig.ecu.ClearReceived();
    ASSERT_TRUE(RunUntil([&] { return cycle.Display().anotherEcu; }, 15000));
    EXPECT_EQ(cycle.Sequencer().TestStep(), 0);
    EXPECT_FALSE(window->findChild<QPushButton*>("Command8")->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>("Command15")->isEnabled());
    EXPECT_TRUE(window->findChild<QLabel*>("SequencerStatus_Label")->text().contains("Another ECU answers"));
    EXPECT_TRUE(cycle.Display().ecuInfo.endsWith("SN:9999")) << cycle.Display().ecuInfo.toStdString();
    ASSERT_TRUE(RunUntil([&] { return !cycle.Display().engineStale; }, 5000)) << "the new ECU's values are read";
    Shot(*window, QStringLiteral("teststand-another-ecu.png"));

    cycle.Sequencer().StartOrAbortTestRun(); // what a click on a greyed button would have done
    cycle.Sequencer().SetRpm();
    ASSERT_TRUE(RunTicks(2)); // where a set point or a start would go out
    QPointer<TestRun> gone = window.release();
    gone->close(); // nothing at speed for this ECU: no question
    RunUntil([&] { return gone.isNull(); }, 3000);
    EXPECT_TRUE(gone.isNull());
    // Whatever the window left behind has been written.
    ASSERT_TRUE(RunUntil([&] { return !rig.leaveQueue.HasPending() && !rig.channel.Busy(); }, 3000));
    for (const QString& line : rig.ecu.ReceivedLines())
        for (const char* command : {",WRP,", ",WPE,", ",TCO,"})
            EXPECT_FALSE(line.contains(QLatin1String(command))) << line.toStdString();
}
