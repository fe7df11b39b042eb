// The TestRun window in the program: opened by the main window's TestRun button through the
// take-over, every control by its name, instruments that cannot be opened, and the line given
// back when it closes.
#include "support/ShellFixture.h"

#include "teststand/ui/TestRun.h"

#include "common/NumberText.h"
#include "teststand/Correction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

    window->findChild<QPushButton*>("Command1")->click(); // Exit: the engine is not at speed
    QTRY_VERIFY(opened.isNull());
    QTRY_VERIFY(!Host().IsTakenOver());
    // The unload stored the port texts.
    EXPECT_EQ(Stored("RS232", "ForceComPort"), " 7");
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
    EXPECT_EQ(window->Cycle().TestStep(), 0);
    EXPECT_TRUE(window->findChild<QLabel*>("SequencerStatus_Label")->text().startsWith("Not started: the engine is not running"));

    window->findChild<QPushButton*>("Command1")->click();
    QTRY_VERIFY(opened.isNull());
}

} // namespace corvane
