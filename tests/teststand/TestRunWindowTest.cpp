// The TestRun window in the program: opened by the main window's TestRun button through the
// take-over, every control by its name, instruments that cannot be opened, and the line given
// back when it closes.
#include "support/ShellFixture.h"

#include "teststand/ui/TestRun.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace corvane {
using test::ShellFixture;

using TestRunWindow = ShellFixture;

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
    QTRY_VERIFY(opened.isNull());
    QTRY_VERIFY(!Host().IsTakenOver());
    // The unload stored the port texts.
    EXPECT_EQ(Stored("RS232", "ForceComPort"), " 7");
}

} // namespace corvane
