// The TestRun window in the program: opened by the main window's TestRun button through the
// take-over, every control by its name, instruments that cannot be opened, and the line given
// back when it closes.
#include "support/Answer.h"
#include "support/ShellFixture.h"
#include "support/StubPrintSystem.h"

#include "session/TestProtocol.h"
#include "teststand/ui/TestRun.h"

#include "common/NumberText.h"
#include "teststand/Correction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace corvane {
using test::ShellFixture;

using test::Answer;

namespace {

class TestRunWindow : public ShellFixture {
protected:
    // The TestRun window of a program in test mode.
    TestRun* Open()
    {
        Preset("Modes", "MasterMode", " 2");
        Start();
        opened = Main().OpenWorkingWindow("Command5");
        return qobject_cast<TestRun*>(opened.data());
    }
    // Starts the engine from the window and, once the window reads it running, a test run.
    void StartTestRun(TestRun* window)
    {
        window->findChild<QPushButton*>("Command15")->click(); // Start Engine
        ASSERT_TRUE(QTest::qWaitFor([&] { return ecu_.ReceivedLines().contains(QStringLiteral("1,TCO,1")); }, 5000));
        for (int i = 0; i < 120 && ecu_.TurbineState() != 7 && ecu_.TurbineState() != 11; ++i)
            ecu_.AdvanceTime(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Cycle().EngineRunning(); }, 5000));
        auto* testRun = window->findChild<QPushButton*>("Command8");
        testRun->click();
        ASSERT_EQ(testRun->text(), QStringLiteral("Abort Test-Run"));
    }

    QPointer<QWidget> opened;
};

// The TestRun window of a program in test mode, with the instruments on ports without a device.
class TestRunClose : public ShellFixture {
protected:
    TestRun* Open()
    {
        Preset("Modes", "MasterMode", " 2");
        for (const char* key : {"ForceComPort", "PressureComPort", "TorqueComPort"})
            Preset("RS232", key, " 9");
        Preset("RS232", "Device9", "/nonexistent/meter");
        Start();
        Main().endProgram = [this] { ++ended; };
        return Reopen();
    }
    // Opens the window as its button does (once a running connection check has finished).
    TestRun* Reopen()
    {
        Main().OpenWorkingWindow("Command5");
        (void)QTest::qWaitFor([this] { return Main().WorkingWindow("Command5") && Main().WorkingWindow("Command5")->isVisible(); }, 5000);
        window = qobject_cast<TestRun*>(Main().WorkingWindow("Command5"));
        if (window)
            window->askProtocolPath = [this](const QString&) { return savePath; };
        return window;
    }
    // "Log Data now" `n` times: rows in the protocol that were never saved.
    void LogRows(int n)
    {
        for (int i = 0; i < n; ++i)
            window->findChild<QPushButton*>("Command19")->click();
    }
    QString Rows() const { return window->findChild<QPlainTextEdit*>("ProtocolRows_Text")->toPlainText(); }
    bool RunUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    QPointer<TestRun> window;
    QString savePath;
    int ended = 0;
};

} // namespace

TEST_F(TestRunClose, ExitWithUnsavedRowsAsksSaveDiscardOrCancel)
{
    ASSERT_TRUE(Open());
    LogRows(2);
    ASSERT_EQ(runtime_->Protocol().UnsavedRows(), 2);
    const QString rows = Rows();
    ASSERT_FALSE(rows.isEmpty());

    // Cancel: the window, its rows and the line stay.
    QStringList asked;
    Answer(window, QStringLiteral("LeaveUnsavedBox"), QMessageBox::Cancel, &asked);
    window->findChild<QPushButton*>("Command1")->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("2 protocol rows have not been saved")) << asked[0].toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Rows(), rows);
    EXPECT_TRUE(Host().IsTakenOver());

    // Save with no file chosen asks again; a file that cannot be written is said and asked again;
    // then the protocol is saved whole and the window goes.
    int offers = 0;
    window->askProtocolPath = [&](const QString& proposed) {
        EXPECT_TRUE(proposed.endsWith(".log")) << proposed.toStdString();
        ++offers;
        return offers == 1 ? QString()
               : offers == 2 ? dir_.filePath(QStringLiteral("no-such-folder/p.log"))
                             : dir_.filePath(QStringLiteral("p.log"));
    };
    const QString text = runtime_->Protocol().Text();
    Answer(window, QStringLiteral("LeaveUnsavedBox"), {QMessageBox::Save, QMessageBox::Save, QMessageBox::Save}, &asked);
    window->findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(offers, 3);
    EXPECT_EQ(asked.size(), 4);
    ASSERT_EQ(notifier_.messages.filter("could not be saved").size(), 1) << notifier_.messages.join('|').toStdString();
    QFile saved(dir_.filePath(QStringLiteral("p.log")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(saved.readAll()), text + "\r\n");
    EXPECT_EQ(runtime_->Protocol().UnsavedRows(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver(); }));

    // Saved protocol, no new rows: the next Exit asks nothing (a box would be cancelled).
    ASSERT_TRUE(Reopen());
    asked.clear();
    Answer(window, QStringLiteral("LeaveUnsavedBox"), QMessageBox::Cancel, &asked);
    window->findChild<QPushButton*>("Command1")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TestRunClose, AtSpeedWithUnsavedRowsIsOneQuestion)
{
    ASSERT_TRUE(Open());
    LogRows(1);
    window->findChild<QLineEdit*>("RpmSetText")->setText(QStringLiteral("100000"));
    window->Cycle().Inputs().rpmSet = QStringLiteral("100000");
    window->findChild<QPushButton*>("Command14")->click();
    ASSERT_TRUE(RunUntil([&] { return !window->Cycle().SpeedRequestPending(); }));
    ASSERT_TRUE(window->Cycle().EngineAtSpeed());

    QStringList asked, atSpeedAsked;
    Answer(window, QStringLiteral("LeaveAtSpeedBox"), QMessageBox::No, &atSpeedAsked);
    Answer(window, QStringLiteral("LeaveUnsavedBox"), QMessageBox::Cancel, &asked);
    window->close();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("engine was set above idle")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains("1 protocol row has not been saved")) << asked[0].toStdString();
    EXPECT_TRUE(window->isVisible());

    ecu_.ClearReceived();
    Answer(window, QStringLiteral("LeaveUnsavedBox"), QMessageBox::Discard, &asked);
    window->close();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(atSpeedAsked.isEmpty()); // never a second question
    // Discarded rows, yet the engine is still brought to idle behind the window.
    ASSERT_TRUE(RunUntil([&] { return !ecu_.ReceivedLines().filter(",WRP,").isEmpty(); }));
    EXPECT_LT(ecu_.ReceivedLines().filter(",WRP,").first().section(u',', 2).toDouble(), 100000);
}

TEST_F(TestRunClose, MainWindowExitAsksTheSameAndASignalDoesNot)
{
    // EXIT with unsaved rows: Cancel keeps the program and the window; Discard ends it.
    ASSERT_TRUE(Open());
    LogRows(1);
    QStringList asked;
    Answer(window, QStringLiteral("LeaveUnsavedBox"), QMessageBox::Cancel, &asked);
    Main().findChild<QAction*>("EXIT")->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(Main().isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(Host().Ending());
    const QString rows = Rows();

    Answer(window, QStringLiteral("LeaveUnsavedBox"), QMessageBox::Discard, &asked);
    Main().close();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(rows.isEmpty());

    // A stop signal ends without a question (one would be cancelled and keep the program).
    ui_.reset();
    runtime_.reset();
    Build();
    ended = 0;
    ASSERT_TRUE(Open());
    LogRows(1);
    asked.clear();
    Answer(window, QStringLiteral("LeaveUnsavedBox"), QMessageBox::Cancel, &asked);
    Main().CloseWithoutAsking();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TestRunWindow, OpensFromTheTestRunButtonWithEveryNamedControl)
{
    Preset("Modes", "MasterMode", " 2");
    Preset("RS232", "ForceComPort", " 7"); // no device behind ports 7..9 here
    Preset("RS232", "PressureComPort", " 8");
    Preset("RS232", "TorqueComPort", " 9");
    Preset("RS232", "Device7", "/nonexistent/force");
    Preset("RS232", "Device8", "/nonexistent/pressure");
    Preset("RS232", "Device9", "/nonexistent/torque");
    Start();
    ASSERT_TRUE(Find<QPushButton>("Command5")->isVisibleTo(&Main()));
    QPointer<QWidget> opened = Main().OpenWorkingWindow("Command5");
    ASSERT_TRUE(opened);
    auto* window = qobject_cast<TestRun*>(opened.data());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Host().IsTakenOver());
    EXPECT_FALSE(Host().ConnectionCheckRunning());

    const char* names[] = {
        "UseForceMeter_Check", "UseNewForceMeter_Check", "UsePressureMeter_Check", "UseTorqueSens_Check", "ForceCom_Text",
        "PressureCom_Text", "TorqueCom_Text", "ComPortSetupForce", "l_Text", "i_Text", "Filter_Text", "Tolerance_Text",
        "NoOfSamples_Text", "Samples_Text", "TakeSamples_Check", "AveragingCheck", "AutoLog_Check", "SerialNumberText",
        "RpmSetText", "RpmPercText", "RPMNumLED", "EGTNumLED", "FlowNumLED", "PumpNumLED", "PropNumLED", "PressureNumLED",
        "ForceNumLED", "TorqueNumLED", "TPow2NumLED", "FPow2NumLED", "MaxThrustNumLED", "MaxRpmNumLED", "MaxEGTNumLED",
        "MaxPumpNumLED", "MaxFlowNumLED", "MaxPressureNumLED", "TurbineStateLabel", "ECUInfo", "EngineType_Label",
        "DateLabel", "Stable_LED", "ForceLED_0", "ForceLED_1", "Command19", "Command23", "Command22", "Command2", "Command3",
        "Command4", "Command9", "Command5", "Command7", "Command6", "Command1", "Command18", "AmbientTempText",
        "AmbientPressureText", "AmbientHumidityText", "ISA_CorrFakt_Text", "Use_ISA_CorrFakt_Check",
        "TestStand_CorrFakt_Text", "Use_TestStand_CorrFakt_Check", "TotalFaktor_Text", "RatedThrust_Text",
        "RatedThrustISA_Text", "RatedThrustCor_Text", "TimeStampCheck", "SeqNoCheck", "Rpm1Check", "EgtCheck", "PumpCheck",
        "ForceCheck", "ForceISACheck", "TorqueCheck", "Rpm2Check", "TP2Check", "FP2Check", "FlowCheck", "PressureCheck",
        "Command20", "Command21", "IdleRpmText", "MaxRpmText", "IdleTimeText", "MaxRpmTimeText", "CyclesText",
        "TestCyclesText", "IncrPerc_Text", "DecrPerc_Text", "Command8", "Command15", "Command13", "Command14", "Command12",
        "Command10", "Command11", "Command17", "Command16", "Collect2PointData_Command", "CollDataIncr_Command",
        "Sweep_Command", "ForceFault_LED", "PressureFault_LED", "TorqueFault_LED", "InstrumentFault_Label"};
    for (const char* name : names)
        EXPECT_NE(window->findChild<QObject*>(QLatin1String(name)), nullptr) << name;

    // Captions as designed: the test-run button before any run, and the humidity row with its
    // unit beside the box.
    EXPECT_EQ(window->findChild<QPushButton*>("Command8")->text(), "Start TestRun");
    auto* humidity = window->findChild<QLineEdit*>("AmbientHumidityText");
    auto* grid = qobject_cast<QGridLayout*>(humidity->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(humidity), &row, &column, &rows, &columns);
    const auto textAt = [&](int at) {
        QLayoutItem* item = grid->itemAtPosition(row, at);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(textAt(column - 1), "Humidity");
    EXPECT_EQ(textAt(column + 1), "%");

    // Ports without a device: the boxes are cleared again, with a beep each, and nothing is
    // stored for them when they fail.
    EXPECT_FALSE(window->findChild<QCheckBox*>("UseForceMeter_Check")->isChecked());
    EXPECT_FALSE(window->findChild<QCheckBox*>("UseTorqueSens_Check")->isChecked());
    EXPECT_GE(notifier_.beeps, 3);
    EXPECT_EQ(window->findChild<QLineEdit*>("ForceCom_Text")->text(), " 7");
    EXPECT_EQ(window->findChild<QLineEdit*>("SerialNumberText")->text(), runtime_->Identity().EcuSerial);

    // The window is never larger than the screen.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->frameGeometry().height(), screen.height());

    // The force port window is on the screen before the ports are tried, and every port that
    // cannot be opened beeps (port 7 has no device).
    const int beepsBefore = notifier_.beeps;
    int beepsAtShow = -1;
    const auto showForceSetup = window->showForceSetup;
    window->showForceSetup = [&] {
        beepsAtShow = notifier_.beeps;
        return showForceSetup();
    };
    window->ForcePortSetup();
    EXPECT_EQ(beepsAtShow, beepsBefore);
    EXPECT_GE(notifier_.beeps, beepsBefore + 2) << "port 7 in the scan and again when it is reopened";

    window->findChild<QPushButton*>("Command1")->click(); // Exit: the engine is not at speed
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isNull(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver(); }));
    // The unload stored the port texts.
    EXPECT_EQ(Stored("RS232", "ForceComPort"), " 7");
}

// The emergency-stop key in the test stand window: the running test run ends, its button comes
// back, the protocol says why, and the engine stop request reaches the ECU.
TEST_F(TestRunWindow, TheEmergencyStopKeyEndsTheTestRunAndSendsTheStop)
{
    TestRun* window = Open();
    ASSERT_NE(window, nullptr);
    // A test run starts only with the engine running.
    StartTestRun(window);
    auto* testRun = window->findChild<QPushButton*>("Command8");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ecu_.ReceivedLines().join(' ').contains(QLatin1String(",WRP,")); }, 5000));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F12);
    EXPECT_EQ(testRun->text(), QStringLiteral("Start Test-Run"));
    EXPECT_TRUE(testRun->isEnabled());
    EXPECT_TRUE(runtime_->Protocol().Text().contains(QLatin1String("Test stopped: emergency stop (F12)")))
        << runtime_->Protocol().Text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ecu_.ReceivedLines().contains(QStringLiteral("1,TCO,0")); }, 5000));
}

// With no place set nothing is fetched and nothing says a fetch failed; the source of the
// ambient values is shown beside them, and its button sets the place (kept in the settings)
// or takes values typed by hand. With the engine off a test run does not start and says so.
TEST_F(TestRunWindow, AmbientSourceAndItsDialog)
{
    Preset("Modes", "MasterMode", " 2");
    Preset("TestStand", "WeatherUrl", "http://127.0.0.1:9/v1/forecast"); // nothing answers there
    Start();
    QPointer<QWidget> opened = Main().OpenWorkingWindow("Command5");
    auto* window = qobject_cast<TestRun*>(opened.data());
    ASSERT_NE(window, nullptr);
    auto* source = window->findChild<QLabel*>("AmbientSource_Label");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(), "none: no place set");
    EXPECT_FALSE(notifier_.messages.contains("Wetterdaten nicht abgerufen!"));

    // Fills the dialog once it is up and presses one of its buttons.
    const auto answer = [](const QMap<QString, QString>& fields, const QString& button) {
        QTimer::singleShot(0, [fields, button] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != "AmbientDialog" || !w->isVisible())
                    continue;
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    w->findChild<QLineEdit*>(it.key())->setText(it.value());
                w->findChild<QPushButton*>(button)->click();
            }
        });
    };
    auto* button = window->findChild<QPushButton*>("AmbientSource_Command");
    // A humidity past 100 % is refused; the dialog stays until Cancel.
    answer({{"TypedHumidity_Text", "900"}}, "UseTyped_Command");
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "AmbientDialog" && w->isVisible()) {
                EXPECT_TRUE(w->findChild<QLabel*>("AmbientDialogStatus_Label")->text().contains("humidity 0 to 100"));
                qobject_cast<QDialog*>(w)->reject();
            }
    });
    button->click();
    EXPECT_EQ(source->text(), "none: no place set");

    answer({{"TypedTemp_Text", "15"}, {"TypedPressure_Text", "1013.25"}, {"TypedHumidity_Text", "55"}}, "UseTyped_Command");
    button->click();
    EXPECT_EQ(source->text(), "typed by hand");
    EXPECT_EQ(stand::LocaleNumber(window->findChild<QLineEdit*>("AmbientPressureText")->text()), 1013.25);
    EXPECT_EQ(window->PrintData().ambientSource, "typed by hand");
    EXPECT_EQ(Stored("TestStand", "Latitude"), "<missing>");

    answer({{"Latitude_Text", "48.1"}, {"Longitude_Text", "11.58"}}, "FetchPlace_Command");
    button->click();
    EXPECT_EQ(LeadingNumber(Stored("TestStand", "Latitude")), 48.1);
    EXPECT_EQ(LeadingNumber(Stored("TestStand", "Longitude")), 11.58);

    // The engine of the virtual ECU is off.
    window->findChild<QPushButton*>("Command8")->click();
    EXPECT_EQ(window->Cycle().Sequencer().TestStep(), 0);
    EXPECT_TRUE(window->findChild<QLabel*>("SequencerStatus_Label")->text().startsWith("Not started: the engine is not running"));

    window->findChild<QPushButton*>("Command1")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isNull(); }));
}

// Cancel on "ECU-Disconnected" during a test run asks whether to leave at speed; answered No,
// the window stays and the question does not come back with the ticks that follow.
TEST_F(TestRunWindow, NoToTheLeaveQuestionAfterALostEcuHolds)
{
    TestRun* window = Open();
    ASSERT_NE(window, nullptr);
    window->Cycle().Inputs().idleTime = QStringLiteral("600"); // no row yet: the question is the one about speed
    StartTestRun(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Cycle().Sequencer().TestStep() == 2; }, 5000)); // at idle
    QStringList disconnected, leave;
    Answer(window, QStringLiteral("EcuDisconnectedBox"), QMessageBox::Cancel, &disconnected);
    // A question that came back is answered Yes, so that the window goes and the test ends.
    Answer(window, QStringLiteral("LeaveAtSpeedBox"), {QMessageBox::No, QMessageBox::Yes}, &leave);
    ecu_.SetSilent(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !leave.isEmpty(); }, 15000));
    // A question that came back would come with one of the next ticks.
    const int ticks = window->Cycle().Ticks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.isNull() || window->Cycle().Ticks() >= ticks + 3; }, 15000));
    ASSERT_FALSE(opened.isNull());
    EXPECT_EQ(disconnected.size(), 1);
    EXPECT_EQ(leave.size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Cycle().Sequencer().TestStep(), 2);

    // Aborted, the idle request goes out once the ECU answers again; then it closes without a question.
    ecu_.SetSilent(false);
    window->findChild<QPushButton*>("Command8")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Cycle().EngineAtSpeed(); }, 10000));
    window->findChild<QPushButton*>("Command1")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isNull(); }, 5000));
    EXPECT_EQ(leave.size(), 1);
}

// A failed weather fetch is said in a box beside the window, not a modal one: the ticks go on
// while it is open, and the window's buttons stay usable.
TEST_F(TestRunWindow, AFailedWeatherFetchDoesNotHoldUpTheCycle)
{
    Preset("TestStand", "WeatherUrl", "http://127.0.0.1:9/v1/forecast"); // nothing answers there
    Preset("TestStand", "Latitude", "48.1");
    Preset("TestStand", "Longitude", "11.58");
    TestRun* window = Open();
    ASSERT_NE(window, nullptr);
    QPointer<QMessageBox> box;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        box = window->findChild<QMessageBox*>(QStringLiteral("StandNoticeBox"));
        return box && box->isVisible();
    }, 10000));
    EXPECT_EQ(box->text(), "Wetterdaten nicht abgerufen!");
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const int ticks = window->Cycle().Ticks();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Cycle().Ticks() >= ticks + 5; }, 10000));
    EXPECT_TRUE(box && box->isVisible());
    EXPECT_FALSE(notifier_.messages.contains("Wetterdaten nicht abgerufen!"));

    window->findChild<QPushButton*>("Command1")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isNull(); }, 5000));
}

} // namespace corvane

namespace corvane {

// The label printer beside DymoPrint with a stubbed list of queues: the LabelWriters first and
// the first of them chosen, a choice kept in the settings and used, the printer a label went
// to shown, and the words when the configured queue, any label printer or the print system
// is missing.
TEST_F(TestRunWindow, LabelPrinterChoice)
{
    TestRun* window = Open();
    ASSERT_TRUE(window);
    notifier_.messages.clear();
    auto* combo = window->findChild<QComboBox*>("LabelPrinter_Combo");
    auto* told = window->findChild<QLabel*>("LabelPrinter_Label");
    ASSERT_TRUE(combo && told);
    // With no LabelWriter nothing is chosen for the operator (a tape is no label printer), and
    // DymoPrint says how to add one.
    window->UsePrintSystem(std::make_unique<test::StubPrintSystem>(test::Queues({test::LabelManager(), test::Office()}), stand::JobResult{30, {}}));
    EXPECT_EQ(combo->currentText(), "(choose the label printer)");
    window->findChild<QPushButton*>("Command21")->click();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_TRUE(notifier_.messages[0].startsWith("Label not printed!\nThere is no label printer. Connect the LabelWriter and add it"))
        << notifier_.messages[0].toStdString();
    EXPECT_EQ(told->text(), notifier_.messages[0].section('\n', 1));

    auto second = test::LabelWriter();
    second.name = "LW550";
    auto stub = std::make_unique<test::StubPrintSystem>(test::Queues({test::LabelManager(), test::Office(), test::LabelWriter(), second}),
                                                        stand::JobResult{31, {}});
    test::StubPrintSystem* system = stub.get();
    window->UsePrintSystem(std::move(stub));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemData(i).toString();
    EXPECT_EQ(items, (QStringList{"Label450", "LW550", "Tape12", "Office"}));
    EXPECT_EQ(combo->currentData().toString(), "Label450");

    // The operator takes the other LabelWriter: kept, and the label goes there.
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1);
    EXPECT_EQ(Stored("TestStand", "LabelPrinter"), "LW550");
    notifier_.messages.clear();
    window->findChild<QPushButton*>("Command21")->click();
    EXPECT_EQ(notifier_.messages, QStringList{"Logdata printed!\nLW550, job 31"});
    EXPECT_EQ(told->text(), "Last label: LW550, job 31");
    EXPECT_EQ(system->submitted.size(), 1);
}

TEST_F(TestRunWindow, LabelPrinterMissing)
{
    Preset("TestStand", "LabelPrinter", "Dymo450");
    TestRun* window = Open();
    ASSERT_TRUE(window);
    auto* combo = window->findChild<QComboBox*>("LabelPrinter_Combo");
    struct Case {
        const char* what;
        test::QueueList queues;
        QString configured;
        QString listed;
        QString said;
    };
    const Case cases[] = {
        {"a configured queue the system does not have", test::Queues({test::LabelWriter()}), "Dymo450", "Dymo450 (not on this system)",
         "Label not printed!\nThe label printer \"Dymo450\" ([TestStand] LabelPrinter) is not a printer of this system"},
        {"no print system", test::NoAnswer(), "Dymo450", "(no print system)",
         "Unable to create OLE objects\nThe print system does not answer (Connection refused)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stub = std::make_unique<test::StubPrintSystem>(c.queues, stand::JobResult{5, {}});
        test::StubPrintSystem* system = stub.get();
        window->UsePrintSystem(std::move(stub));
        EXPECT_EQ(combo->currentText(), c.listed);
        notifier_.messages.clear();
        window->findChild<QPushButton*>("Command21")->click();
        ASSERT_EQ(notifier_.messages.size(), 1);
        EXPECT_TRUE(notifier_.messages[0].startsWith(c.said)) << notifier_.messages[0].toStdString();
        EXPECT_TRUE(system->submitted.isEmpty());
    }
}

// The limits line of the report carries the ECU's limits from the window's load on.
TEST_F(TestRunWindow, EngineLimitsReadAtLoad)
{
    TestRun* window = Open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PrintData().ecuMaxTemp > 0; }, 5000));
    const QString line = stand::ReportLimitsLine(window->PrintData());
    EXPECT_TRUE(line.contains("MaxEGT=750\tMaxPump=4.80")) << line.toStdString();
    EXPECT_FALSE(line.startsWith("MaxRpm=0\t")) << line.toStdString();
}

} // namespace corvane
