// The live values window bound to the poll cycle: widgets by name follow what the cycle
// decodes, operator actions become requests, chart windows get their points, and closing the
// window goes through the loop's unload.
#include "support/FakeEcuAccess.h"

#include "common/Notifier.h"
#include "live/LiveCycle.h"
#include "live/ui/AirSpeedGr.h"
#include "widgets/AnalogGauge.h"
#include "live/ui/EGTGr.h"
#include "live/ui/Fuel.h"
#include "live/ui/GPSData.h"
#include "live/ui/IstWerte.h"
#include "widgets/Led.h"
#include "widgets/LinearGauge.h"
#include "widgets/NumLed.h"
#include "live/ui/RpmGraphic.h"
#include "widgets/StripChart.h"
#include "widgets/TankSlider.h"
#include "widgets/ToggleSwitch.h"
#include "support/Printers.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::FakeEcuAccess;
using test::ScriptedPort;

// Fixture for the live window tests. The port, channel and access live as long as the test, while
// `Open` builds the window later, so each test can change the identity or the scripted replies
// before the window reads them at load.
class IstWerteTest : public ::testing::Test {
protected:
    IstWerteTest()
    {
        port.AnswerLikeALiveEcu();
        // Each entry is a menu, a parameter, a name and a value that the window's RPA reads get
        // back. Several of them come back as labels, such as the tank of 1500 holding 780, which
        // shows as 52%.
        port.params = {
            {1, 2, QStringLiteral("Fuel rest (ml)"), 780},
            {1, 3, QStringLiteral("FuelFlow ml/min"), 0},
            {1, 4, QStringLiteral("Tank size"), 1500},
            {2, 0, QStringLiteral("RPM Minimum"), 35000},
            {2, 1, QStringLiteral("RPM Maximum"), 115000},
            {3, 5, QStringLiteral("FailSafe Count"), 0},
            {3, 6, QStringLiteral("FailSafeTime (s)"), 2},
        };
        // RAC feeds the main gauges. 98760 gives the needle 98.76 and the readout 98700, 612 gives
        // the EGT digits, and 64 is where the throttle gauge sits.
        port.byMnemonic[QStringLiteral("RAC")] = {QStringLiteral("1,HS,OK,98760,612,1.35,11,64")};
        // From RFI, the set speed of 100000 becomes the second rpm needle at 100, and 7.6 becomes
        // the battery gauge value.
        port.byMnemonic[QStringLiteral("RFI")] = {QStringLiteral("1,HS,OK,212.4,640,100000,7.6,95")};
        port.byMnemonic[QStringLiteral("RAI")] = {QStringLiteral("1,HS,OK,180,200,1200,240,150")};
        port.byMnemonic[QStringLiteral("RG2")] = {QStringLiteral("1,HS,OK,NE,1,8")};
        // The last RG1 field, 93015, is the GPS time that the GPS window shows as " 9: 30: 15".
        port.byMnemonic[QStringLiteral("RG1")] = {QStringLiteral("1,HS,OK,4807.038,01131.000,545.9,52.37,123.45,93015")};
        port.byMnemonic[QStringLiteral("RG3")] = {QStringLiteral("1,HS,OK,12.34,456.7,1.26,3.456")};
        access.identity.EcuType = QStringLiteral("TM04");
        access.identity.EcuHardware = QStringLiteral("V7.4 Pro");
        access.identity.EcuVersion = 7.4;
        access.identity.EcuSerial = QStringLiteral("2231");
        // With AcsFlag set, WidgetsFollowTheCycle expects the air speed box ticked, the battery
        // box hidden and the alternate box checked. Tests that need the other firmware clear the
        // flag before `Open`.
        access.identity.AcsFlag = true;
        access.identity.CapFlag2 = true;
    }

    // Looks up a child of the window by object name. If none is found, it records a non-fatal
    // failure that names the widget and returns null.
    template <typename T> T* Find(const char* name)
    {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Open()
    {
        // Each call replaces any earlier window. Nothing is polled until `Do_IstWerte` runs the
        // loop.
        window = std::make_unique<IstWerte>(channel, access, gpsStats);
        window->show();
    }
    // Runs the loop until `until` holds (checked at every display change), then closes.
    void RunUntil(const std::function<bool()>& until)
    {
        // The connection's context is the window, so it goes away with the window. Every display
        // change checks the predicate, and `RequestClose` ends the loop, so `Do_IstWerte` returns
        // after the unload.
        QObject::connect(&window->Cycle(), &LiveCycle::DisplayChanged, window.get(), [this, until] {
            if (until())
                window->Cycle().RequestClose();
        });
        window->Do_IstWerte();
    }

    ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    FakeEcuAccess access{channel, port};
    GpsAltitudeStats gpsStats;
    std::unique_ptr<IstWerte> window;
};

TEST_F(IstWerteTest, WidgetsFollowTheCycle)
{
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane ECU Real Time Data Display"));
    QPushButton* showGps = Find<QPushButton>("ShowGPS");
    // Clicks ShowGPS the first time it is enabled. It then waits until the GPS time and the
    // fail-safe time labels are filled and six fast ticks have run, which gives the rpm chart at
    // least six points.
    RunUntil([this, showGps] {
        if (showGps->isEnabled())
            showGps->click();
        return !window->GpsWindow()->findChild<QLabel*>("TimeLabel")->text().isEmpty()
            && !window->findChild<QLabel*>("FailSafeTime_Label")->text().isEmpty() && window->Cycle().FastTicks() >= 6;
    });

    EXPECT_EQ(Find<QLabel>("TypeInfo")->text(),
              QStringLiteral("Type: V7.4 Pro,Version:  7.4 , LastRunTime: 0 , Total Op Time:  0, SN: 2231, Type: TM04 , ACS"));
    EXPECT_DOUBLE_EQ(Find<AnalogGauge>("Rpm_Ana")->NeedleValue(0), 98.76);
    EXPECT_DOUBLE_EQ(Find<AnalogGauge>("Rpm_Ana")->NeedleValue(1), 100);
    EXPECT_DOUBLE_EQ(Find<AnalogGauge>("Rpm_Ana")->ScaleMax(), 125);
    // The digits drop the part below a hundred: 98760 shows as 98700, while the needle keeps
    // 98.76.
    EXPECT_DOUBLE_EQ(Find<NumLed>("Rpm_Dig")->Value(), 98700);
    EXPECT_DOUBLE_EQ(Find<NumLed>("EGT_Dig")->Value(), 612);
    EXPECT_DOUBLE_EQ(Find<AnalogGauge>("BattGauge")->NeedleValue(0), 7.6);
    EXPECT_DOUBLE_EQ(Find<AnalogGauge>("AirSpeedGauge")->NeedleValue(1), 200);
    EXPECT_EQ(Find<QLabel>("TurbineState_Label")->text(), QStringLiteral("RUN (reg.)"));
    EXPECT_TRUE(Find<Led>("PumpRunning_LED")->IsOn());
    EXPECT_EQ(Find<QLabel>("FailSafeTime_Label")->text(), QStringLiteral("2"));
    EXPECT_NE(Find<QLabel>("FailSafeCount_Label")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(Find<QLabel>("TurbAdress_Label")->text(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Find<LinearGauge>("ThrottleGauge")->Value(), 64);
    EXPECT_TRUE(Find<QCheckBox>("ShowAirSpeed")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("ShowBatteryCheck")->isHidden());
    EXPECT_TRUE(Find<QCheckBox>("AlternateCheck1")->isChecked());

    EXPECT_GE(window->RpmChart()->Strip()->TrackPointCount(0), 6);
    // The chart's top sits 5% above the readout: 98700 * 1.05 = 103635.
    EXPECT_DOUBLE_EQ(window->RpmChart()->Strip()->YMax(0), 98700 * 1.05);
    EXPECT_EQ(window->AirSpeedChart()->DistanceLine(), QStringLiteral("Distance:  1200, MaxSpeed= 240, AvgSpeed= 150"));
    EXPECT_EQ(window->GpsWindow()->findChild<QLabel*>("TimeLabel")->text(), QStringLiteral(" 9: 30: 15"));
    EXPECT_EQ(window->GpsWindow()->findChild<QLabel*>("LatiLabel")->text(), QStringLiteral("4807.038N"));
    // ShowGPS stays disabled while its GPS window is open.
    EXPECT_FALSE(showGps->isEnabled());
    EXPECT_TRUE(window->isHidden()) << "the loop's end unloads the window";
}

TEST_F(IstWerteTest, FuelWindowShowsTankAndFlowTexts)
{
    access.identity.AcsFlag = false;
    // A fail-safe count other than 0 is shown in red.
    port.SetParam(QStringLiteral("FailSafe Count"), 3);
    Open();
    RunUntil([this] { return window->FuelWindow()->RestVolumeStrip()->TrackPointCount(0) >= 1; });
    QLabel* counter = Find<QLabel>("FailSafeCount_Label");
    EXPECT_EQ(counter->text(), QStringLiteral("3"));
    EXPECT_EQ(counter->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << "a counter other than 0 is red";
    TankSlider* tank = window->FuelWindow()->FuelTank();
    EXPECT_DOUBLE_EQ(tank->Maximum(), 1500);
    EXPECT_DOUBLE_EQ(tank->Level(), 780);
    // 780 ml left of 1500 ml is 52%.
    EXPECT_EQ(tank->CaptionLine(1), QStringLiteral("52%"));
    // A flow of 0 is printed with one decimal, padded as " 0.0".
    EXPECT_EQ(tank->CaptionLine(3), QStringLiteral("Flow= 0.0 ml/min"));
    EXPECT_DOUBLE_EQ(window->FuelWindow()->FuelFlowStrip()->YMax(0), 0);
}

TEST_F(IstWerteTest, OperatorControlsBecomeCommands)
{
    access.identity.AcsFlag = false;
    Open();
    ToggleSwitch* remote = Find<ToggleSwitch>("RemoteControl_Toggle");
    LinearGauge* throttle = Find<LinearGauge>("ThrottleGauge");
    bool clicked = false, moved = false;
    // Works on tick counts. After the first fast tick it clicks the remote switch once, to turn PC
    // control on. From the third tick, once the operator can move the throttle, it presses PageUp
    // once. Three more ticks then let the new pulse go out.
    RunUntil([&] {
        const int ticks = window->Cycle().FastTicks();
        if (ticks >= 1 && !clicked) {
            clicked = true;
            QTest::mouseClick(remote, Qt::LeftButton);
        }
        if (ticks >= 3 && !moved && throttle->OperatorCanMove()) {
            moved = true;
            throttle->setFocus();
            QTest::keyClick(throttle, Qt::Key_PageUp); // ten steps up
        }
        return moved && ticks >= 6;
    });
    // Only the first four write commands are compared. Entering PC control sends the throttle
    // pulse, the auxiliary pulse and then WSM 1. The PageUp then raises the throttle pulse from
    // 3000 to 3100.
    EXPECT_EQ(port.Received({"WSM", "WTH", "WAU"}).mid(0, 4),
              (QStringList{"1,WTH,3000", "1,WAU,3000", "1,WSM,1", "1,WTH,3100"}));
    // AcsFlag is off here, so the last leave line is WSM 0 and no TCO follows.
    EXPECT_EQ(port.Received().mid(port.Received().size() - 2), (QStringList{"1,SER,18,0,6083", "0,WSM,0"}));
}

TEST_F(IstWerteTest, ClosingTheFrameLeavesThroughTheLoop)
{
    // Closed while the window loads (the pulse constants are being read) and while it polls.
    for (const bool whilePolling : {false, true}) {
        // In the first pass the zero timer closes the window during load. In the second pass it
        // closes after two fast ticks. Either way the unload must happen exactly once.
        SCOPED_TRACE(whilePolling);
        port.ClearReceived();
        Open();
        QSignalSpy unloaded(window.get(), &IstWerte::Unloaded);
        if (whilePolling)
            test::WhenTrue(window.get(), [this] { return window->Cycle().FastTicks() >= 2; }, [this] { window->close(); });
        else
            QTimer::singleShot(0, window.get(), [this] { window->close(); });
        // Only ends a loop that went on polling after the close.
        QTimer::singleShot(2500, window.get(), [this] { window->Cycle().RequestClose(); });
        // Returns only after the window has unloaded, whichever close ended it.
        window->Do_IstWerte();
        EXPECT_EQ(unloaded.count(), 1);
        EXPECT_TRUE(window->isHidden());
        const QStringList lines = port.Received();
        // RAC appears only when the close came after polling had begun.
        EXPECT_EQ(lines.contains(QStringLiteral("1,RAC,1")), whilePolling);
        EXPECT_EQ(lines.count(QStringLiteral("0,WSM,0")), 1);
        // AcsFlag is set in the fixture, so the leave lines end with TCO 2.
        EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"1,SER,18,0,6083", "0,WSM,0", "0,TCO,2"}));
    }
}

TEST_F(IstWerteTest, ShaftPowerEngineShowsRotorInsteadOfAirSpeed)
{
    // With gear ratio 2.5 and turbine ratio 4, the wheel limit of 90000 gives a rotor scale of
    // 90000 / 2.5 / 4 = 9000.
    port.params += {{4, 0, QStringLiteral("Turb-Ratio"), 4}, {4, 1, QStringLiteral("TShaft GearRatio"), 2.5},
                    {4, 2, QStringLiteral("LowLimit MaxRPM"), 43000}, {4, 4, QStringLiteral("WheelRpm MaxLim"), 90000}};
    port.byMnemonic[QStringLiteral("RS1")] = {QStringLiteral("1,HS,OK,50000,0,8000")};
    // Engine class 2 is expected to show the rotor gauge in place of the air speed gauge and its
    // checkbox.
    access.identity.EngineClass = 2;
    Open();
    RunUntil([this] { return window->Cycle().FastTicks() >= 1; });
    AnalogGauge* rotor = Find<AnalogGauge>("Rpm_Rotor");
    EXPECT_FALSE(rotor->isHidden());
    EXPECT_TRUE(Find<AnalogGauge>("AirSpeedGauge")->isHidden());
    EXPECT_TRUE(Find<QCheckBox>("ShowAirSpeed")->isHidden());
    EXPECT_DOUBLE_EQ(rotor->ScaleMax(), 9000);
    EXPECT_DOUBLE_EQ(rotor->NeedleValue(0), 2000);
    EXPECT_DOUBLE_EQ(rotor->NeedleValue(1), 5000);
}

TEST_F(IstWerteTest, ChartWindowsOpenFromTheirGauges)
{
    Open();
    // A click on the gauge opens its chart even though the loop has not run.
    QTest::mouseClick(Find<AnalogGauge>("Rpm_Ana"), Qt::LeftButton);
    EXPECT_TRUE(window->RpmChart()->isVisible());
    EXPECT_EQ(window->RpmChart()->windowTitle(), QStringLiteral("Rpm Graphic"));
    window->Cycle().RequestClose();
}

// "Close", the title-bar close and Escape end the fuel and GPS windows alike: their button on
// the live window comes back. Escape hides the chart windows too; the live window ignores it.
TEST_F(IstWerteTest, EveryWayOfClosingAFuelOrGpsWindowRunsItsCloseSteps)
{
    Open();
    const QList<std::pair<QWidget*, QPushButton*>> windows = {{window->FuelWindow(), Find<QPushButton>("Command2")},
                                                              {window->GpsWindow(), Find<QPushButton>("ShowGPS")}};
    const QList<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
        {"Close", [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("Command1"))->click(); }},
        {"title bar", [](QWidget* w) { w->close(); }},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    };
    // Each window is opened three times by its button, once for each way of closing, so the button
    // must be enabled again after every close.
    for (const auto& [shown, button] : windows) {
        for (const auto& [way, close] : ways) {
            SCOPED_TRACE(shown->objectName().toStdString() + " by " + way);
            button->click();
            ASSERT_TRUE(shown->isVisible());
            EXPECT_FALSE(button->isEnabled());
            close(shown);
            EXPECT_FALSE(shown->isVisible());
            EXPECT_TRUE(button->isEnabled()) << "the button to open it again is back";
        }
    }
    // Each chart is shown directly, without its gauge, and Escape alone must hide it.
    for (QWidget* chart : std::initializer_list<QWidget*>{window->RpmChart(), window->EgtChart(), window->AirSpeedChart()}) {
        chart->show();
        QTest::keyClick(chart, Qt::Key_Escape);
        EXPECT_FALSE(chart->isVisible()) << chart->objectName().toStdString();
    }
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "a stray Escape never starts the live window's leave";
    window->Cycle().RequestClose();
}

TEST_F(IstWerteTest, ClosingTheGpsWindowByItsTitleBarStopsTheGpsReads)
{
    Open();
    int closedAt = -1;
    // Two GPS ticks of the profile, in fast ticks: no GPS read may come in that time.
    const Timings timing = channel.Timing();
    // Integer division. For example, with a 1000 ms GPS tick and a 250 ms fast tick this is 2 * 4
    // + 1 = 9 fast ticks.
    const int quietTicks = 2 * timing.liveGpsTickMs / timing.liveFastTickMs + 1;
    RunUntil([&] {
        if (window->Cycle().FastTicks() >= 1 && Find<QPushButton>("ShowGPS")->isEnabled() && closedAt < 0)
            Find<QPushButton>("ShowGPS")->click();
        // The GPS window is closed only after an RG3 line has arrived, so GPS reads were running.
        // Clearing the record at that moment leaves only the lines sent after the close.
        if (closedAt < 0 && port.CountReceived(QStringLiteral("1,RG3")) > 0) {
            window->GpsWindow()->close();
            closedAt = window->Cycle().FastTicks();
            port.ClearReceived();
        }
        // Ends the loop once the quiet span of fast ticks has passed since the close.
        return closedAt >= 0 && window->Cycle().FastTicks() >= closedAt + quietTicks;
    });
    ASSERT_GE(closedAt, 0);
    // Any GPS line sent after the close is joined into the failure message.
    EXPECT_TRUE(port.Received({"RG1", "RG2", "RG3"}).isEmpty()) << port.Received({"RG1", "RG2", "RG3"}).join(' ').toStdString();
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

TEST_F(IstWerteTest, PcControlIsDisabledWithAReasonUntilThePulseConstantsAreRead)
{
    for (const bool constantsAnswer : {false, true}) {
        SCOPED_TRACE(constantsAnswer ? "constants read" : "constants not read");
        // A NOK reply stands for pulse constants that could not be read.
        port.byMnemonic[QStringLiteral("RSP")] = {constantsAnswer ? QStringLiteral("1,HS,OK,2000,3000,4000,2000,3000,4000")
                                                                  : QStringLiteral("1,HS,NOK")};
        Open();
        // Starts as the opposite of the expected value, so the check fails if the predicate never
        // reached a tick.
        bool enabled = !constantsAnswer;
        QString why;
        RunUntil([&] {
            if (window->Cycle().FastTicks() < 1)
                return false;
            enabled = Find<ToggleSwitch>("RemoteControl_Toggle")->isEnabled();
            // The reason text counts only while its label is visible. A hidden label counts as an
            // empty reason.
            why = Find<QLabel>("PcControlWhy")->isVisible() ? Find<QLabel>("PcControlWhy")->text() : QString();
            return true;
        });
        EXPECT_EQ(enabled, constantsAnswer);
        EXPECT_EQ(why.isEmpty(), constantsAnswer) << why.toStdString();
        // Destroys this pass's window before the next pass sets a different RSP reply and opens a
        // new one.
        window.reset();
    }
}

} // namespace
} // namespace corvane
