// Lays out every instrument widget with realistic engine values, checks what the rendered panel
// shows, and saves it as a picture when CORVANE_SCREENSHOT_DIR names a folder.
#include "widgets/AnalogGauge.h"
#include "widgets/CustomPlot.h"
#include "widgets/InstrumentStyle.h"
#include "widgets/Led.h"
#include "widgets/LinearGauge.h"
#include "widgets/NumLed.h"
#include "widgets/Selector.h"
#include "widgets/StripChart.h"
#include "widgets/TankSlider.h"
#include "widgets/ToggleSwitch.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The label has the window as its parent, so the parent chain deletes it.
QLabel* PanelLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("color: #c8ced6; font-weight: bold;");
    return label;
}

// Fixes the LED's size beside its label. The stretch keeps the pair at the left edge.
QWidget* LabelledLed(Led* led, const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    led->setFixedSize(22, 22);
    layout->addWidget(led);
    layout->addWidget(PanelLabel(text, box));
    layout->addStretch();
    return box;
}

// Puts the caption 2 pixels above the display, with no outer margin.
QWidget* LabelledDisplay(NumLed* display, const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(PanelLabel(text, box));
    layout->addWidget(display);
    return box;
}

// The live values panel as the live window will show it with the engine at cruise.
struct DemoPanel {
    // Owns every widget below through the parent chain. The pointers are non-owning handles that
    // the test uses to reach single widgets.
    QWidget window;
    AnalogGauge* rpm = nullptr;
    AnalogGauge* egt = nullptr;
    AnalogGauge* pump = nullptr;
    AnalogGauge* battery = nullptr;
    AnalogGauge* airSpeed = nullptr;
    LinearGauge* throttle = nullptr;
    LinearGauge* trim = nullptr;
    StripChart* chart = nullptr;

    DemoPanel()
    {
        window.setObjectName("IstWerte");
        // Without autofill the palette's Window colour would not be painted behind the
        // instruments.
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, InstrumentStyle::PanelColour());
        palette.setColor(QPalette::WindowText, InstrumentStyle::TextColour());
        window.setPalette(palette);
        auto* grid = new QGridLayout(&window);
        grid->setSpacing(10);

        // Core speed in 1000 rpm: maximum 150000 rpm and idle 33000 rpm give the scale 0..160 with
        // the green band from 28 to 155, red above 155 and yellow below 28.
        rpm = new AnalogGauge(&window);
        rpm->setObjectName("Rpm_Ana");
        rpm->SetCaption("RPM");
        rpm->SetUnits("x1000 1/min");
        rpm->SetScaleMax(160);
        rpm->SetNeedleCaption(0, "Real Core-RPM");
        rpm->SetNeedleCaption(1, "Set Rpm");
        rpm->SetBand(0, 28, 155);
        rpm->SetBand(1, 155, 160);
        rpm->SetBand(2, 0, 28);
        // Needle 0 shows the actual value and needle 1 the set value, at 112 and 115 (in
        // thousands).
        rpm->SetNeedleValue(0, 112.0);
        rpm->SetNeedleValue(1, 115.0);

        egt = new AnalogGauge(&window);
        egt->setObjectName("EGT_Ana");
        egt->SetCaption("EGT");
        egt->SetUnits("\u00B0C");
        egt->SetScaleMax(1000);
        egt->SetBand(0, 100, 750);
        egt->SetBand(1, 800, 1000);
        // Band 2 lies between the normal band 0 and the limit band 1, as on the other gauges.
        egt->SetBand(2, 750, 800);
        egt->SetValue(640);

        pump = new AnalogGauge(&window);
        pump->setObjectName("Pump_Ana");
        pump->SetCaption("Pump Voltage");
        pump->SetUnits("V");
        pump->SetScaleMax(5);
        pump->SetBand(0, 0, 4);
        pump->SetBand(1, 4.5, 5);
        pump->SetBand(2, 4, 4.5);
        pump->SetValue(1.36);

        battery = new AnalogGauge(&window);
        battery->setObjectName("BattGauge");
        battery->SetCaption("Battery Voltage");
        battery->SetUnits("V");
        battery->SetScaleMax(12);
        battery->SetBand(0, 7, 9);
        // This gauge's limit band is at the bottom of the scale, below 6.4, with band 2 between
        // 6.4 and 7. The value 7.82 lies in band 0.
        battery->SetBand(1, 0, 6.4);
        battery->SetBand(2, 6.4, 7);
        battery->SetValue(7.82);

        airSpeed = new AnalogGauge(&window);
        airSpeed->setObjectName("AirSpeedGauge");
        airSpeed->SetCaption("AirSpeed");
        airSpeed->SetUnits("km/h");
        airSpeed->SetScaleMax(400);
        airSpeed->SetNeedleCaption(0, "AirSpeed");
        airSpeed->SetNeedleCaption(1, "SetAirSpeed");
        airSpeed->SetBand(0, 60, 320);
        airSpeed->SetBand(1, 340, 400);
        airSpeed->SetBand(2, 320, 340);
        airSpeed->SetNeedleValue(0, 212);
        airSpeed->SetNeedleValue(1, 220);

        // The RPM and EGT gauges each take 2 by 2 cells. Pump and battery are stacked in column 4,
        // and air speed and rotor in column 5.
        grid->addWidget(rpm, 0, 0, 2, 2);
        grid->addWidget(egt, 0, 2, 2, 2);
        grid->addWidget(pump, 0, 4);
        grid->addWidget(battery, 1, 4);
        grid->addWidget(airSpeed, 0, 5);

        // Output shaft of a shaft-power engine: band 0 from B to the maximum, band 1 below B.
        auto* rotor = new AnalogGauge(&window);
        rotor->setObjectName("Rpm_Rotor");
        rotor->SetCaption("Rotor");
        rotor->SetUnits("x1000 1/min");
        rotor->SetScaleMax(12);
        rotor->SetNeedleCaption(0, "Rotor Rpm");
        rotor->SetNeedleCaption(1, "Set RotRpm");
        rotor->SetBand(0, 3.2, 12);
        // Band 1 is given its colour directly, while band 0 keeps its default colour.
        rotor->SetBand(1, 0, 3.2, InstrumentStyle::YellowColour());
        rotor->SetNeedleValue(0, 8.45);
        rotor->SetNeedleValue(1, 8.9);
        grid->addWidget(rotor, 1, 5);

        // Digital readouts and lamps.
        auto* status = new QWidget(&window);
        auto* statusLayout = new QVBoxLayout(status);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        auto* rpmDig = new NumLed(status);
        rpmDig->setObjectName("Rpm_Dig");
        // 112000 is the same speed that the RPM gauge shows as 112 in thousands.
        rpmDig->SetValue(112000);
        auto* egtDig = new NumLed(status);
        egtDig->setObjectName("EGT_Dig");
        egtDig->SetDigitColour(QColor(0xff, 0xb0, 0x20));
        egtDig->SetValue(640);
        auto* thrust = new NumLed(status);
        thrust->setObjectName("ForceNumLED");
        thrust->SetDigitColour(QColor(0x4a, 0xb4, 0xff));
        thrust->SetText("-12.5");
        statusLayout->addWidget(LabelledDisplay(rpmDig, "Rpm (1/min)", status));
        statusLayout->addWidget(LabelledDisplay(egtDig, "EGT (\u00B0C)", status));
        statusLayout->addWidget(LabelledDisplay(thrust, "Thrust (N)", status));
        auto* act = new Led(status);
        act->setObjectName("Act_LED");
        act->SetOn(true);
        auto* pumpLed = new Led(status);
        pumpLed->setObjectName("PumpRunning_LED");
        pumpLed->SetOnColour(InstrumentStyle::YellowColour());
        pumpLed->SetOn(true);
        auto* stable = new Led(status);
        stable->setObjectName("Stable_LED");
        // No SetOn call, so this LED is drawn in its off colour.
        stable->SetOnColour(InstrumentStyle::RedColour());
        statusLayout->addWidget(LabelledLed(act, "Data Update", status));
        statusLayout->addWidget(LabelledLed(pumpLed, "Pump running", status));
        statusLayout->addWidget(LabelledLed(stable, "Stable", status));
        statusLayout->addStretch();
        grid->addWidget(status, 0, 6, 2, 1);

        // Turbine control.
        auto* control = new QWidget(&window);
        auto* controlLayout = new QHBoxLayout(control);
        controlLayout->setContentsMargins(0, 0, 0, 0);
        auto* remote = new ToggleSwitch(control);
        remote->setObjectName("RemoteControl_Toggle");
        remote->SetCaption("Remote control");
        remote->SetOn(true);
        throttle = new LinearGauge(control);
        throttle->setObjectName("ThrottleGauge");
        throttle->SetCaption("Throttle");
        throttle->SetInputMode(LinearGauge::OperatorDrag);
        throttle->SetValue(60);
        trim = new LinearGauge(control);
        trim->setObjectName("TrimmGauge");
        trim->SetCaption("Trimm");
        trim->SetBarColour(QColor(0x4a, 0xb4, 0xff));
        trim->SetInputMode(LinearGauge::OperatorDrag);
        trim->SetValue(100);
        auto* aux = new Selector(control);
        aux->setObjectName("AuxSwitch");
        aux->SetCaption("Aux");
        aux->SetPositionCaption(0, "Off");
        aux->SetPositionCaption(1, "Run");
        aux->SetPositionCaption(2, "AutoOff");
        aux->SetInputMode(Selector::OperatorDrag);
        aux->SetPosition(1);
        auto* start = new ToggleSwitch(control);
        start->setObjectName("TurbStart");
        start->SetStyle(ToggleSwitch::Style::Button);
        start->SetOnText("Start Turbine");
        start->SetOffText("Stop Turbine");
        start->SetOn(false);
        // The layout has no parent. addLayout hands it to controlLayout, which then owns it.
        auto* switches = new QVBoxLayout;
        switches->addWidget(remote);
        switches->addWidget(aux);
        switches->addWidget(start);
        controlLayout->addLayout(switches);
        controlLayout->addWidget(throttle);
        controlLayout->addWidget(trim);
        // Created inside control but added to the grid further down. addWidget then reparents it
        // to the window.
        auto* progress = new LinearGauge(control);
        progress->setObjectName("ProgressGauge");
        progress->SetOrientation(Qt::Horizontal);
        progress->SetCaption("Progress...");
        progress->SetInputMode(LinearGauge::DisplayOnly);
        progress->SetValue(42);
        grid->addWidget(control, 2, 0, 2, 2);

        // Core speed chart with three minutes of a run-up: the span 0..120 has scrolled on.
        chart = new StripChart(&window);
        chart->setObjectName("RpmGraphic_Strip");
        chart->SetTrackCaption(0, "Real RPM");
        chart->SetTrackCaption(2, "EGT");
        chart->SetAxisCaption(0, "rpm");
        chart->SetAxisCaption(1, "\u00B0C");
        chart->SetXCaption("s");
        chart->SetXSpan(0, 120);
        // 721 points, 0.25 s apart, cover 0 to 180 s. The speed rises along an S-curve from 33000
        // to 112000, centred on 60 s, with a ripple of 900. EGT rises from 420 to 640, centred on
        // 55 s.
        for (int i = 0; i <= 720; ++i) {
            const double t = i * 0.25;
            const double rpmValue = 33000 + 79000 / (1 + std::exp(-(t - 60) / 9)) + 900 * std::sin(t * 0.7);
            const double egtValue = 420 + 220 / (1 + std::exp(-(t - 55) / 12)) + 12 * std::sin(t * 0.33);
            // Speed is rounded down to whole hundreds, for example 112345 to 112300.
            chart->AddPoint(0, t, std::floor(rpmValue / 100) * 100);
            chart->AddPoint(2, t, egtValue);
        }
        // Each axis gets 5% of room around its track: a track from 40000 to 112000 gives a range
        // of 38000 to 117600.
        chart->SetYRange(0, chart->TrackMin(0) * 0.95, chart->TrackMax(0) * 1.05);
        chart->SetYRange(1, chart->TrackMin(2) * 0.95, chart->TrackMax(2) * 1.05);
        grid->addWidget(chart, 2, 2, 1, 4);
        grid->addWidget(progress, 3, 2, 1, 4);

        auto* tank = new TankSlider(&window);
        tank->setObjectName("FuelTank");
        tank->SetMaximum(2500);
        tank->SetLevel(935);
        tank->SetCaptionLine(0, "Rest fuel");
        tank->SetCaptionLine(1, "37%");
        tank->SetCaptionLine(3, "Flow=123.5 ml/min");
        grid->addWidget(tank, 2, 6, 2, 1);

        // The seven columns share the width equally, and row 2, the chart row, gets three times
        // the height of each gauge row.
        for (int column = 0; column < 7; ++column)
            grid->setColumnStretch(column, 1);
        grid->setRowStretch(0, 1);
        grid->setRowStretch(1, 1);
        grid->setRowStretch(2, 3);
        // A fixed size makes the grabbed picture the same on every run.
        window.resize(1400, 820);
        window.show();
        window.ensurePolished();
        window.setFocus();
    }
};

} // namespace

TEST(InstrumentPanel, GaugesDrawBandsAndNeedlesWhereTheScaleSaysAndPanelIsSaved)
{
    DemoPanel panel;
    // Pending layout and show events are handled first, so the sizes are final before the gauge is
    // grabbed.
    QCoreApplication::processEvents();
    // Forces the chart to draw its points before the window is grabbed.
    panel.chart->Plot()->replot();
    const QImage rpmImage = panel.rpm->grab().toImage();
    const double side = std::min(panel.rpm->width(), panel.rpm->height());
    const QPointF centre(panel.rpm->width() / 2.0, panel.rpm->height() / 2.0);
    // The test assumes the face radius is 0.92 of half the shorter side, and the band ring 0.885
    // of that.
    const double faceRadius = side / 2.0 * 0.92;
    // The grabbed image is in device pixels, so widget coordinates are multiplied by this ratio.
    const double ratio = rpmImage.devicePixelRatio();
    // The colour on the band ring at a given scale value: 270 degrees from 225 (value 0) to -45.
    auto bandColourAt = [&](double value) {
        // 0 lies at 225 degrees and 160 at -45. For example, 157.5 maps to about -40.8 degrees in
        // the red band, 14 to 201.4 degrees in the yellow band and 52 to 137.25 degrees in the
        // green band.
        const double angle = (225.0 - 270.0 * value / 160.0) * 3.14159265358979 / 180.0;
        const double radius = faceRadius * 0.885;
        // The y term is subtracted because image rows grow downwards while the angle is measured
        // upwards.
        const QPoint p(int((centre.x() + radius * std::cos(angle)) * ratio), int((centre.y() - radius * std::sin(angle)) * ratio));
        return rpmImage.pixelColor(p);
    };
    // Each channel may differ by up to 39, which allows for shading on the ring.
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(bandColourAt(157.5), InstrumentStyle::RedColour())) << bandColourAt(157.5).name().toStdString();
    EXPECT_TRUE(near(bandColourAt(14), InstrumentStyle::YellowColour())) << bandColourAt(14).name().toStdString();
    EXPECT_TRUE(near(bandColourAt(52), InstrumentStyle::GreenColour())) << bandColourAt(52).name().toStdString();

    // The white needle at 112 crosses the point half way out along its angle.
    const double needleAngle = (225.0 - 270.0 * 112 / 160.0) * 3.14159265358979 / 180.0;
    const QPoint onNeedle(int((centre.x() + faceRadius * 0.5 * std::cos(needleAngle)) * ratio),
                          int((centre.y() - faceRadius * 0.5 * std::sin(needleAngle)) * ratio));
    // The needle is white, so the pixel must be bright.
    EXPECT_GT(rpmImage.pixelColor(onNeedle).lightness(), 200);

    const QByteArray folder = qgetenv("CORVANE_SCREENSHOT_DIR");
    // The picture is saved only when the variable is set. mkpath also creates any missing parent
    // folders, and a failed save fails the test.
    if (!folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        ASSERT_TRUE(panel.window.grab().save(QString::fromLocal8Bit(folder) + "/widgets-panel.png"));
    }
}
