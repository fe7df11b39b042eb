/*
 * Builds the live data window and keeps it in step with a LiveCycle that polls the ECU. Build
 * creates the gauges, lamps, levers and the chart, fuel and GPS windows; Bind then wires operator
 * input to the cycle's PC control and the cycle's signals back here. Each DisplayChanged makes
 * Refresh copy the cycle's LiveDisplay snapshot into the widgets, touching only what differs,
 * while PointAdded and ChartsCleared feed the charts. Do_IstWerte loads the window, starts any
 * recording and runs the loop. Closing goes through closeEvent, which asks first while the engine
 * is under PC control and lets a running loop unload the window through OnUnloaded.
 */
#include "live/ui/IstWerte.h"

#include "link/EcuIdentity.h"
#include "live/AppLiveAccess.h"
#include "live/LiveCycle.h"
#include "live/LiveRecording.h"
#include "live/ui/AirSpeedGr.h"
#include "widgets/AnalogGauge.h"
#include "live/ui/EGTGr.h"
#include "live/ui/Fuel.h"
#include "live/ui/GPSData.h"
#include "widgets/InstrumentStyle.h"
#include "widgets/Led.h"
#include "widgets/LinearGauge.h"
#include "live/ui/LiveChartWindow.h"
#include "widgets/NumLed.h"
#include "live/ui/RpmGraphic.h"
#include "widgets/Selector.h"
#include "widgets/ToggleSwitch.h"
#include "widgets/WindowPlacement.h"
#include "widgets/WindowQuestions.h"
#include "common/Modes.h"
#include "session/AppContext.h"
#include "session/WorkingWindowHost.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGraphicsColorizeEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QFileInfo>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

namespace corvane {

namespace {

using namespace InstrumentStyle;

// Needle 0 is captioned with the gauge caption; callers override that caption where a needle has
// its own name.
AnalogGauge* MakeGauge(const QString& name, const QString& caption, const QString& units, double scaleMax,
                       QWidget* parent)
{
    auto* gauge = new AnalogGauge(parent);
    gauge->setObjectName(name);
    gauge->SetCaption(caption);
    gauge->SetUnits(units);
    gauge->SetScaleMax(scaleMax);
    gauge->SetNeedleCaption(0, caption);
    return gauge;
}

// Like the other setters here, it writes only on change, so a refresh that repeats a value leaves
// the widget as it is.
void SetNeedle(AnalogGauge* gauge, int needle, double value)
{
    if (gauge->NeedleValue(needle) != value)
        gauge->SetNeedleValue(needle, value);
}

// A maximum of 0 or below is ignored and the previous scale stays; for example, rpmScaleMax 0
// keeps the 130 set in Build.
void SetScale(AnalogGauge* gauge, double maximum)
{
    if (maximum > 0 && gauge->ScaleMax() != maximum)
        gauge->SetScaleMax(maximum);
}

// The band is rewritten when either end differs.
void SetBand(AnalogGauge* gauge, int band, const GaugeBand& range)
{
    if (gauge->BandStart(band) != range.start || gauge->BandEnd(band) != range.end)
        gauge->SetBand(band, range.start, range.end);
}

void SetText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

// isHidden() equal to shown means the widget is in the opposite state. isHidden reads the widget's
// own flag rather than its ancestors', so this also works while the window itself is hidden.
void SetShown(QWidget* widget, bool shown)
{
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

// The blocker stops toggled from firing, so a value reported by the cycle is not sent back to the
// cycle as if the operator had changed it.
void SetChecked(QCheckBox* box, bool checked)
{
    if (box->isChecked() != checked) {
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
}

// The value is set before the mode, and dragging is allowed only when the display marks the levers
// editable.
void SetLever(LinearGauge* lever, double value, bool editable)
{
    if (lever->Value() != value)
        lever->SetValue(value);
    const int mode = editable ? LinearGauge::OperatorDrag : LinearGauge::DisplayOnly;
    if (lever->InputMode() != mode)
        lever->SetInputMode(mode);
}

// Marks a widget as showing an old value (grey in the style sheet).
void MarkStale(QWidget* widget, bool stale)
{
    // Returning early skips the re-polish when nothing changed.
    if (widget->property("stale").toBool() == stale)
        return;
    widget->setProperty("stale", stale);
    // Unpolish and polish make the style sheet re-evaluate the [stale="true"] selectors for the
    // new property value.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The role property picks the grey caption rule in PanelStyleSheet.
QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}

// A named bold label that Refresh fills with ECU values.
QLabel* Value(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Rules are keyed by object name and by the dynamic properties role, stale, alarm and recording. A
// property changed at run time only takes effect after the widget is re-polished, which is why the
// code here polishes after setting one.
QString PanelStyleSheet()
{
    return QStringLiteral(
        "QGroupBox { border: 1px solid #3a4048; border-radius: 6px; margin-top: 16px; padding-top: 6px;"
        " background-color: #202429; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 4px; color: #9aa3ad;"
        " font-weight: bold; }"
        "QPushButton { background-color: #2f353c; color: #f2f4f6; border: 1px solid #4a5058;"
        " border-radius: 4px; padding: 5px 14px; }"
        "QPushButton:hover { background-color: #3a4149; }"
        "QPushButton:disabled { color: #6b737c; border-color: #363b42; }"
        "QCheckBox { color: #f2f4f6; }"
        "QLabel { color: #f2f4f6; }"
        "QLabel[role=\"caption\"] { color: #9aa3ad; }"
        "QLabel#TurbineState_Label { color: #22c53e; background-color: #101215; border: 1px solid #3a4048;"
        " border-radius: 4px; }"
        "QLabel#FailSafeCount_Label[alarm=\"true\"] { color: #ff0000; }"
        "QLabel[stale=\"true\"], QLabel#TurbineState_Label[stale=\"true\"],"
        " QLabel#FailSafeCount_Label[stale=\"true\"] { color: #6b737c; }"
        "QLabel#StopPendingMark { color: #ffb74d; font-weight: bold; }"
        "QLabel#RecMark { color: #9aa3ad; }"
        "QLabel#RecMark[recording=\"true\"] { color: #ff5a4f; font-weight: bold; }"
        "QLabel[role=\"units\"] { color: #9aa3ad; font-size: 15px; }");
}

} // namespace

// The window owns its AppLiveAccess, made from the context, and passes it to a cycle parented to
// this window. When the host leaves on its own line, the cycle's leave lines go to host_->Leave as
// send steps instead of through the cycle.
IstWerte::IstWerte(AppContext& context, GpsAltitudeStats& gpsStats, QWidget* parent)
    : QWidget(parent, Qt::Window), ownedAccess_(std::make_unique<AppLiveAccess>(context))
{
    cycle_ = new LiveCycle(context.channel, *ownedAccess_, gpsStats, this);
    cycle_->SetLeaveQueue(context.leaveQueue);
    cycle_->SetPcControlMemory(context.pcControl);
    host_ = context.host;
    if (host_ && host_->LeavesOnItsLine())
        cycle_->SetLeave([this](const QStringList& lines) { host_->Leave(this, SendSteps(lines)); });
    addressSelector_ = context.addressSelector;
    settings_ = &context.settings;
    Build();
    // Bind must follow Build, because it connects widgets that Build creates.
    Bind();
}

// Takes the channel and access from the caller instead of an AppContext; no leave queue, PC
// control memory, host, address selector or settings are handed over here.
IstWerte::IstWerte(CommandChannel& channel, LiveEcuAccess& access, GpsAltitudeStats& gpsStats, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    cycle_ = new LiveCycle(channel, access, gpsStats, this);
    Build();
    Bind();
}

IstWerte::~IstWerte() = default;

// Creates every widget and layout; the chart, fuel and GPS windows are made last and added to no
// layout.
void IstWerte::Build()
{
    setObjectName(QStringLiteral("IstWerte"));
    setWindowTitle(QStringLiteral("Corvane ECU Real Time Data Display"));
    ApplyPanelLook(this);

    // Instruments.
    rpmAna_ = MakeGauge(QStringLiteral("Rpm_Ana"), QStringLiteral("RPM"), QStringLiteral("x1000 rpm"), 130, this);
    // Needle 0 shows the real core speed and needle 1 the set speed, on a scale in thousands of
    // rpm.
    rpmAna_->SetNeedleCount(2);
    rpmAna_->SetNeedleCaption(0, QStringLiteral("Real Core-RPM"));
    rpmAna_->SetNeedleCaption(1, QStringLiteral("Set Rpm"));
    rpmAna_->SetReadoutPattern(QStringLiteral("##0.0"));
    // These bands and the 130 scale are only starting values; Refresh replaces all three bands and
    // any positive scale from the cycle's display.
    rpmAna_->SetBand(0, 30, 125, GreenColour());
    rpmAna_->SetBand(1, 125, 130, RedColour());
    rpmAna_->SetBand(2, 0, 30, YellowColour());
    rpmAna_->setMinimumSize(290, 290);
    rpmDig_ = new NumLed(this);
    rpmDig_->setObjectName(QStringLiteral("Rpm_Dig"));
    rpmDig_->SetDigitCount(6);
    rpmDig_->setMinimumHeight(54);

    egtAna_ = MakeGauge(QStringLiteral("EGT_Ana"), QStringLiteral("EGT"), QStringLiteral("\u00b0C"), 1000, this);
    // The dial's own readout is off; egtDig_ shows the number.
    egtAna_->SetReadoutVisible(false);
    egtAna_->SetBand(0, 100, 750, GreenColour());
    egtAna_->SetBand(1, 850, 1000, RedColour());
    egtAna_->SetBand(2, 750, 850, YellowColour());
    egtAna_->setMinimumSize(290, 290);
    egtDig_ = new NumLed(this);
    egtDig_->setObjectName(QStringLiteral("EGT_Dig"));
    egtDig_->SetDigitCount(4);
    egtDig_->setMinimumHeight(54);
    egtDig_->SetDigitColour(QColor(0xff, 0x9a, 0x1f));
    // The normal digit colours are saved so Refresh can restore them after greying the readouts
    // out while stale.
    rpmDigitColour_ = rpmDig_->DigitColour();
    egtDigitColour_ = egtDig_->DigitColour();

    pumpAna_ = MakeGauge(QStringLiteral("Pump_Ana"), QStringLiteral("PUMP"), QStringLiteral("V"), 4, this);
    pumpAna_->SetNeedleCaption(0, QStringLiteral("Pump Voltage"));
    pumpAna_->SetReadoutPattern(QStringLiteral("#0.00"));
    pumpAna_->SetMajorStep(1);
    battGauge_ = MakeGauge(QStringLiteral("BattGauge"), QStringLiteral("BATT"), QStringLiteral("V"), 15, this);
    battGauge_->SetNeedleCaption(0, QStringLiteral("Battery Voltage"));
    battGauge_->SetReadoutPattern(QStringLiteral("#0.0"));
    battGauge_->SetMajorStep(3);
    battGauge_->SetBand(0, 7, 15, GreenColour());
    battGauge_->SetBand(1, 0, 6, RedColour());
    battGauge_->SetBand(2, 6, 7, YellowColour());
    airSpeedGauge_ = MakeGauge(QStringLiteral("AirSpeedGauge"), QStringLiteral("AIR"), QStringLiteral("km/h"), 400, this);
    airSpeedGauge_->SetNeedleCaption(0, QStringLiteral("AirSpeed"));
    airSpeedGauge_->SetNeedleCount(2);
    airSpeedGauge_->SetMajorStep(100);
    airSpeedGauge_->SetNeedleCaption(1, QStringLiteral("SetAirSpeed"));
    rpmRotor_ = MakeGauge(QStringLiteral("Rpm_Rotor"), QStringLiteral("ROTOR"), QStringLiteral("rpm"), 100, this);
    rpmRotor_->SetNeedleCaption(0, QStringLiteral("Rotor Rpm"));
    rpmRotor_->SetNeedleCount(2);
    rpmRotor_->SetNeedleCaption(1, QStringLiteral("Set RotRpm"));
    // Zero-width bands until Refresh supplies rotor bands; the gauge stays hidden until the
    // display marks the rotor visible.
    rpmRotor_->SetBand(0, 0, 0, GreenColour());
    rpmRotor_->SetBand(1, 0, 0, YellowColour());
    rpmRotor_->hide();
    for (AnalogGauge* gauge : {pumpAna_, battGauge_, airSpeedGauge_, rpmRotor_})
        gauge->setMinimumSize(190, 190);

    // Status corner.
    auto* stateFrame = new QGroupBox(QStringLiteral("Turbine State"), this);
    auto* stateGrid = new QGridLayout(stateFrame);
    stateLabel_ = new QLabel(stateFrame);
    stateLabel_->setObjectName(QStringLiteral("TurbineState_Label"));
    stateLabel_->setAlignment(Qt::AlignCenter);
    stateLabel_->setMinimumHeight(46);
    QFont stateFont = stateLabel_->font();
    stateFont.setPixelSize(26);
    stateFont.setBold(true);
    stateLabel_->setFont(stateFont);
    actLed_ = new Led(stateFrame);
    actLed_->setObjectName(QStringLiteral("Act_LED"));
    actLed_->SetOnColour(GreenColour());
    pumpLed_ = new Led(stateFrame);
    pumpLed_->setObjectName(QStringLiteral("PumpRunning_LED"));
    pumpLed_->SetOnColour(YellowColour());
    failSafeTime_ = Value(QStringLiteral("FailSafeTime_Label"), stateFrame);
    failSafeCount_ = Value(QStringLiteral("FailSafeCount_Label"), stateFrame);
    turbAddress_ = Value(QStringLiteral("TurbAdress_Label"), stateFrame);
    stateGrid->addWidget(stateLabel_, 0, 0, 1, 4);
    stateGrid->addWidget(actLed_, 1, 0);
    stateGrid->addWidget(Caption(QStringLiteral("Data Update"), stateFrame), 1, 1);
    stateGrid->addWidget(pumpLed_, 1, 2);
    stateGrid->addWidget(Caption(QStringLiteral("Pump running"), stateFrame), 1, 3);
    stateGrid->addWidget(Caption(QStringLiteral("FailSafe Time:"), stateFrame), 2, 0, 1, 2);
    stateGrid->addWidget(failSafeTime_, 2, 2, 1, 2);
    stateGrid->addWidget(Caption(QStringLiteral("FailSafe Counter:"), stateFrame), 3, 0, 1, 2);
    stateGrid->addWidget(failSafeCount_, 3, 2, 1, 2);
    stateGrid->addWidget(Caption(QStringLiteral("Turbine adress:"), stateFrame), 4, 0, 1, 2);
    stateGrid->addWidget(turbAddress_, 4, 2, 1, 2);
    stateGrid->setColumnStretch(3, 1);

    // Turbine control.
    auto* control = new QGroupBox(QStringLiteral("Turbine Control "), this);
    auto* controlGrid = new QGridLayout(control);
    remote_ = new ToggleSwitch(control);
    remote_->setObjectName(QStringLiteral("RemoteControl_Toggle"));
    remote_->SetCaption(QStringLiteral("Remote control"));
    remote_->SetOnText(QStringLiteral("PC"));
    remote_->SetOffText(QStringLiteral("Radio"));
    // Remote On means PC control and Off means radio, as the captions show.
    remote_->setMinimumSize(170, 130);
    throttle_ = new LinearGauge(control);
    throttle_->setObjectName(QStringLiteral("ThrottleGauge"));
    // Both levers start display-only; Refresh switches them to operator drag when the display
    // allows it.
    throttle_->SetInputMode(LinearGauge::DisplayOnly);
    throttle_->setMinimumHeight(170);
    trim_ = new LinearGauge(control);
    trim_->setObjectName(QStringLiteral("TrimmGauge"));
    trim_->SetInputMode(LinearGauge::DisplayOnly);
    trim_->SetBarColour(QColor(0x3d, 0xa5, 0xff));
    trimLabel_ = Caption(QStringLiteral("Trimm"), control);
    trimLabel_->setObjectName(QStringLiteral("Trimm_Label"));
    aux_ = new Selector(control);
    aux_->setObjectName(QStringLiteral("AuxSwitch"));
    aux_->SetCaption(QStringLiteral("Aux"));
    aux_->SetPositionCaption(0, QStringLiteral("Off"));
    aux_->SetPositionCaption(1, QStringLiteral("Run"));
    aux_->SetPositionCaption(2, QStringLiteral("AutoOff"));
    aux_->SetInputMode(Selector::DisplayOnly);
    aux_->setMinimumSize(190, 130);
    turbStart_ = new ToggleSwitch(control);
    turbStart_->setObjectName(QStringLiteral("TurbStart"));
    turbStart_->SetStyle(ToggleSwitch::Style::Button);
    turbStart_->SetOnText(QStringLiteral("Start Turbine"));
    turbStart_->SetOffText(QStringLiteral("Stop Turbine"));
    // The Off hint shows the same key as the emergency-stop shortcuts made in Bind, in the
    // platform's native notation.
    turbStart_->SetOffKeyHint(QKeySequence(kEmergencyStopKey).toString(QKeySequence::NativeText));
    // The button starts in its On state and hidden; Refresh sets both from the display.
    turbStart_->SetOn(true);
    turbStart_->setFixedSize(190, 64);
    turbStart_->hide();
    stopPendingMark_ = new QLabel(QStringLiteral("Stop pending"), control);
    stopPendingMark_->setObjectName(QStringLiteral("StopPendingMark"));
    stopPendingMark_->hide();
    throttlePulse_ = Value(QStringLiteral("ThrottlePulse"), control);
    throttlePulse_->setText(QStringLiteral("TPulse"));
    alternate_ = new QCheckBox(QStringLiteral("Use alternate Control"), control);
    alternate_->setObjectName(QStringLiteral("AlternateCheck1"));

    // Empty and hidden until the display gives a reason why PC control is unavailable.
    pcControlWhy_ = Caption(QString(), control);
    pcControlWhy_->setObjectName(QStringLiteral("PcControlWhy"));
    pcControlWhy_->setWordWrap(true);
    pcControlWhy_->hide();
    controlGrid->addWidget(remote_, 0, 0, 1, 2);
    controlGrid->addWidget(aux_, 0, 2, 1, 2);
    auto* throttleLabel = Caption(QStringLiteral("Throttle"), control);
    controlGrid->addWidget(throttleLabel, 1, 0, Qt::AlignHCenter);
    controlGrid->addWidget(trimLabel_, 1, 1, Qt::AlignHCenter);
    controlGrid->addWidget(throttle_, 2, 0, 3, 1);
    controlGrid->addWidget(trim_, 2, 1, 3, 1);
    auto* pulseRow = new QHBoxLayout;
    pulseRow->addWidget(Caption(QStringLiteral("Command:"), control));
    pulseRow->addWidget(throttlePulse_, 1);
    controlGrid->addLayout(pulseRow, 2, 2, 1, 2, Qt::AlignTop);
    controlGrid->addWidget(alternate_, 3, 2, 1, 2, Qt::AlignTop);
    auto* startRow = new QHBoxLayout;
    startRow->addStretch(1);
    startRow->addWidget(turbStart_);
    startRow->addWidget(stopPendingMark_);
    startRow->addStretch(1);
    controlGrid->addLayout(startRow, 4, 2, 1, 2, Qt::AlignVCenter);
    controlGrid->addWidget(pcControlWhy_, 5, 0, 1, 4);
    // Row 4, holding the start button, takes the spare height, and column 2 the spare width.
    controlGrid->setRowStretch(4, 1);
    controlGrid->setColumnStretch(2, 1);

    // Bottom row.
    typeInfo_ = new QLabel(QStringLiteral("Type Info"), this);
    typeInfo_->setObjectName(QStringLiteral("TypeInfo"));
    typeInfo_->setProperty("role", QStringLiteral("caption"));
    showAirSpeed_ = new QCheckBox(QStringLiteral("Show AirSpeed"), this);
    showAirSpeed_->setObjectName(QStringLiteral("ShowAirSpeed"));
    showBattery_ = new QCheckBox(QStringLiteral("Show Batt.Voltage"), this);
    showBattery_->setObjectName(QStringLiteral("ShowBatteryCheck"));
    showGps_ = new QPushButton(QStringLiteral("Show GPS Data"), this);
    showGps_->setObjectName(QStringLiteral("ShowGPS"));
    showFuel_ = new QPushButton(QStringLiteral("Show Fuel Info"), this);
    showFuel_->setObjectName(QStringLiteral("Command2"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("Command1"));

    auto* big = new QGridLayout;
    big->addWidget(rpmAna_, 0, 0);
    big->addWidget(egtAna_, 0, 1);
    // Puts a readout with stretch 1 beside a units label aligned bottom-left, styled through role
    // "units".
    const auto withUnits = [this](QWidget* readout, const QString& units, const QString& name) {
        auto* row = new QHBoxLayout;
        row->addWidget(readout, 1);
        auto* label = new QLabel(units, this);
        label->setObjectName(name);
        label->setProperty("role", QStringLiteral("units"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        row->addWidget(label);
        return row;
    };
    big->addLayout(withUnits(rpmDig_, QStringLiteral("rpm"), QStringLiteral("Rpm_Units")), 1, 0);
    big->addLayout(withUnits(egtDig_, QStringLiteral("\u00b0C"), QStringLiteral("EGT_Units")), 1, 1);
    auto* small = new QHBoxLayout;
    for (AnalogGauge* gauge : {pumpAna_, battGauge_, airSpeedGauge_, rpmRotor_})
        small->addWidget(gauge);
    auto* instruments = new QVBoxLayout;
    // The two large dials get three parts of the height and the small gauges two.
    instruments->addLayout(big, 3);
    instruments->addLayout(small, 2);

    auto* side = new QVBoxLayout;
    side->addWidget(stateFrame);
    side->addWidget(control, 1);


    recMark_ = new QLabel(this);
    recMark_->setObjectName(QStringLiteral("RecMark"));
    recMark_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showAirSpeed_);
    buttons->addWidget(showBattery_);
    buttons->addStretch(1);
    buttons->addWidget(recMark_);
    buttons->addWidget(showGps_);
    buttons->addWidget(showFuel_);
    buttons->addWidget(close_);

    staleBanner_ = new QLabel(this);
    staleBanner_->setObjectName(QStringLiteral("StaleBanner"));
    staleBanner_->setAlignment(Qt::AlignCenter);
    staleBanner_->setStyleSheet(QStringLiteral(
        "QLabel { background: #b3261e; color: white; font-weight: bold; padding: 6px; border-radius: 3px; }"));
    staleBanner_->hide();
    linkNote_ = new QLabel(this);
    linkNote_->setObjectName(QStringLiteral("LinkNote"));
    linkNote_->setWordWrap(true);
    linkNote_->hide();

    // Wrapping the instruments in one widget lets Refresh grey all of them with a single graphics
    // effect.
    instruments_ = new QWidget(this);
    instruments_->setLayout(instruments);
    auto* topWithPanel = new QHBoxLayout;
    topWithPanel->addWidget(instruments_, 3);
    topWithPanel->addLayout(side, 2);

    // From top to bottom: stale banner, instruments with the side panel, link note, type info,
    // then the button row.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(staleBanner_);
    layout->addLayout(topWithPanel, 1);
    layout->addWidget(linkNote_);
    layout->addWidget(typeInfo_);
    layout->addLayout(buttons);
    resize(1180, 800);
    // Set on the window, the sheet applies to every child widget.
    setStyleSheet(PanelStyleSheet());
    UseDarkDialogs(this);

    // Parented to this window, these are deleted with it; Bind's connections show them on demand.
    rpmChart_ = new RpmGraphic(this);
    egtChart_ = new EGTGr(this);
    airChart_ = new AirSpeedGr(this);
    fuel_ = new Fuel(this);
    gps_ = new GPSData(this);
}

void IstWerte::Bind()
{
    LiveCycle* cycle = cycle_;
    // Display updates, chart points, chart clears and unloading all arrive from the cycle as
    // signals.
    connect(cycle, &LiveCycle::DisplayChanged, this, &IstWerte::Refresh);
    connect(cycle, &LiveCycle::PointAdded, this, &IstWerte::OnPoint);
    connect(cycle, &LiveCycle::ChartsCleared, this, &IstWerte::OnChartsCleared);
    connect(cycle, &LiveCycle::Unloaded, this, &IstWerte::OnUnloaded);

    connect(remote_, &ToggleSwitch::Toggled, this, &IstWerte::OnRemoteSwitched);
    // The lambdas below capture this control pointer and use the cycle as context, so each
    // connection is dropped if the cycle is destroyed.
    LivePcControl* control = &cycle->Control();
    connect(throttle_, &LinearGauge::ValueChanged, cycle, [control](double v) { control->SetThrottleLever(v); });
    connect(trim_, &LinearGauge::ValueChanged, cycle, [control](double v) { control->SetTrimLever(v); });
    connect(aux_, &Selector::PositionChanged, cycle, [control](int position) { control->SetAuxPosition(position); });
    connect(turbStart_, &ToggleSwitch::Clicked, cycle, [control] { control->ClickStart(); });
    connect(alternate_, &QCheckBox::toggled, cycle, [control](bool on) { control->SetAlternateControl(on); });
    // These checkbox signals reach the cycle only from operator clicks; Refresh sets the boxes
    // with signals blocked.
    connect(showAirSpeed_, &QCheckBox::toggled, cycle, &LiveCycle::SetShowAirSpeed);
    connect(showBattery_, &QCheckBox::toggled, cycle, &LiveCycle::SetShowBattery);

    connect(rpmAna_, &AnalogGauge::Clicked, rpmChart_, &QWidget::show);
    connect(egtAna_, &AnalogGauge::Clicked, egtChart_, &QWidget::show);
    // The air speed chart opens only while Show AirSpeed is checked.
    connect(airSpeedGauge_, &AnalogGauge::Clicked, this, [this] {
        if (showAirSpeed_->isChecked())
            airChart_->show();
    });
    // The button stays disabled while the fuel window is open, and Fuel::Closed re-enables it.
    connect(showFuel_, &QPushButton::clicked, this, [this] {
        fuel_->show();
        showFuel_->setEnabled(false);
    });
    connect(fuel_, &Fuel::Closed, this, [this] { showFuel_->setEnabled(true); });
    // Opening and closing the GPS window are paired with OpenGps and CloseGps on the cycle.
    connect(showGps_, &QPushButton::clicked, this, [this] {
        gps_->show();
        showGps_->setEnabled(false);
        cycle_->OpenGps();
    });
    connect(gps_, &GPSData::Closed, this, [this] {
        showGps_->setEnabled(true);
        cycle_->CloseGps();
    });
    connect(gps_, &GPSData::AltitudeClicked, cycle, &LiveCycle::ResetGpsAltitude);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // The emergency stop: one key, whatever has the focus in the live window and its charts.
    for (QWidget* window : std::initializer_list<QWidget*>{this, rpmChart_, egtChart_, airChart_, fuel_, gps_}) {
        // A WindowShortcut fires only while its own window is active, so each window gets its own.
        auto* stop = new QShortcut(QKeySequence(kEmergencyStopKey), window);
        stop->setObjectName(QStringLiteral("EmergencyStop"));
        stop->setContext(Qt::WindowShortcut);
        connect(stop, &QShortcut::activated, cycle, [control] { control->EmergencyStop(); });
    }
}

void IstWerte::LoadWindow()
{
    // Both flags are reset so a window used again after an unload can close and unload again.
    unloaded_ = false;
    closeConfirmed_ = false;
    showFuel_->setEnabled(true);
    showGps_->setEnabled(true);
    // Moved to 0,0 first, then KeepOnScreen adjusts it.
    move(0, 0);
    KeepOnScreen(this);
    // The address selector moves beside this window, and OnUnloaded moves it back beside the
    // parent.
    addressSelector_.Beside(this);
    cycle_->Load(); // pulse constants, identity line, GPS button by mode
}

void IstWerte::Do_IstWerte()
{
    // A window closed before its loop could start has nothing to poll for.
    if (isHidden())
        return;
    // Loading comes before recording, and recording before the loop runs, so the loop starts with
    // its recorder already set.
    LoadWindow();
    StartRecording();
    cycle_->Run();
}

void IstWerte::StartRecording()
{
    // Without settings, or with recording disabled, the mark is hidden and nothing is recorded.
    if (!settings_ || !LiveRecording::Enabled(*settings_)) {
        recMark_->hide();
        return;
    }
    // Each run makes a new recording object, destroying any earlier one.
    recording_ = std::make_unique<LiveRecording>();
    const EcuIdentity& id = ownedAccess_->Identity();
    QString error;
    // Open gets the settings' folder and the identity's EcuSerial and AcsFlag; on failure it fills
    // error, which the mark then shows.
    if (recording_->Open(LiveRecording::Folder(*settings_), id.EcuSerial, id.AcsFlag, &error)) {
        // The cycle gets a raw pointer, while recording_ keeps ownership.
        cycle_->SetRecorder(recording_.get());
        recMark_->setText(QStringLiteral("\u25cf REC  ") + QFileInfo(recording_->FilePath()).fileName());
        recMark_->setToolTip(QStringLiteral("This session is recorded to %1").arg(recording_->FilePath()));
        recMark_->setProperty("recording", true);
    } else {
        recMark_->setText(QStringLiteral("Not recording: %1").arg(error));
        recMark_->setToolTip(QString());
        recMark_->setProperty("recording", false);
    }
    // Re-polishing applies the [recording="true"] rule for the new property value.
    recMark_->style()->unpolish(recMark_);
    recMark_->style()->polish(recMark_);
    recMark_->show();
}

void IstWerte::StopRecording()
{
    // The cycle is detached before Close, so it no longer holds the recorder once the recording is
    // closed.
    cycle_->SetRecorder(nullptr);
    if (recording_)
        recording_->Close();
}

void IstWerte::Refresh()
{
    const LiveDisplay& d = cycle_->Display();

    // Old values are never shown as current: the instruments grey out under a banner.
    staleBanner_->setVisible(d.stale);
    // For example, a staleSeconds of 0 still reads as 1 s.
    if (d.stale)
        staleBanner_->setText(QStringLiteral("No answer from the ECU for %1 s: the values shown are from the last good reply")
                                  .arg(qMax(1, d.staleSeconds)));
    // Acts only when the stale flag disagrees with whether an effect is installed. Setting nullptr
    // removes the grey effect, and Qt deletes the effect it replaces.
    if (d.stale != (instruments_->graphicsEffect() != nullptr)) {
        if (d.stale) {
            auto* grey = new QGraphicsColorizeEffect(instruments_);
            grey->setColor(QColor(0x80, 0x80, 0x80));
            grey->setStrength(1.0);
            instruments_->setGraphicsEffect(grey);
        } else {
            instruments_->setGraphicsEffect(nullptr);
        }
    }
    // The note is shown only when it has text.
    linkNote_->setVisible(!d.linkNote.isEmpty());
    linkNote_->setText(d.linkNote);

    SetNeedle(rpmAna_, 0, d.rpmNeedle);
    SetNeedle(rpmAna_, 1, d.setRpmNeedle);
    SetScale(rpmAna_, d.rpmScaleMax);
    // Bands 0 to 2 of the RPM dial all come from the display.
    for (int band = 0; band < 3; ++band)
        SetBand(rpmAna_, band, d.rpmBands[band]);
    // Written when the value differs or when the readout shows no text yet, so the first reading
    // is set even if it equals Value().
    if (rpmDig_->Value() != d.rpmReadout || rpmDig_->Text().isEmpty())
        rpmDig_->SetValue(d.rpmReadout);
    SetNeedle(egtAna_, 0, d.egt);
    if (egtDig_->Value() != d.egt || egtDig_->Text().isEmpty())
        egtDig_->SetValue(d.egt);
    SetNeedle(pumpAna_, 0, d.pump);
    SetNeedle(battGauge_, 0, d.battery);
    SetNeedle(airSpeedGauge_, 0, d.airSpeed);
    SetNeedle(airSpeedGauge_, 1, d.airSpeedSet);
    SetShown(airSpeedGauge_, d.airSpeedVisible);
    SetShown(showAirSpeed_, d.airSpeedVisible);
    SetShown(rpmRotor_, d.rotorVisible);
    // Rotor scale, bands and needles are pushed only while the rotor gauge is shown.
    if (d.rotorVisible) {
        SetScale(rpmRotor_, d.rotorScaleMax);
        SetBand(rpmRotor_, 0, d.rotorBands[0]);
        SetBand(rpmRotor_, 1, d.rotorBands[1]);
        SetNeedle(rpmRotor_, 0, d.rotorNeedle);
        SetNeedle(rpmRotor_, 1, d.rotorSetNeedle);
    }

    SetText(stateLabel_, d.stateName);
    // Everything read from the ECU goes stale together: texts grey, lamps grey and unlit,
    // read-outs grey.
    for (QWidget* widget : std::initializer_list<QWidget*>{stateLabel_, failSafeTime_, failSafeCount_, throttlePulse_,
                                                           actLed_, pumpLed_, rpmDig_, egtDig_})
        MarkStale(widget, d.stale);
    const QColor staleGrey(0x5c, 0x62, 0x6a);
    for (Led* led : {actLed_, pumpLed_}) {
        // Swaps between the stale grey and an invalid QColor() only when the lamp's off colour
        // disagrees with the stale flag.
        if ((led->OffColour() == staleGrey) != d.stale)
            led->SetOffColour(d.stale ? staleGrey : QColor());
    }
    // A lamp is lit only when its flag is set and the data is fresh; for example, a pump flag set
    // while stale leaves pumpLed_ unlit.
    if (actLed_->IsOn() != (d.actLed && !d.stale))
        actLed_->SetOn(d.actLed && !d.stale);
    if (pumpLed_->IsOn() != (d.pumpLed && !d.stale))
        pumpLed_->SetOn(d.pumpLed && !d.stale);
    // Readouts turn grey while stale and return to the colours saved in Build.
    for (auto [readout, colour] : {std::pair{rpmDig_, rpmDigitColour_}, std::pair{egtDig_, egtDigitColour_}}) {
        const QColor shown = d.stale ? staleGrey : colour;
        if (readout->DigitColour() != shown)
            readout->SetDigitColour(shown);
    }
    SetText(failSafeTime_, d.failSafeTime);
    SetText(failSafeCount_, d.failSafeCount);
    // A fail-safe counter other than 0 shows in pure red.
    if (failSafeCount_->property("alarm").toBool() != d.failSafeCountRed) {
        failSafeCount_->setProperty("alarm", d.failSafeCountRed);
        failSafeCount_->style()->unpolish(failSafeCount_);
        failSafeCount_->style()->polish(failSafeCount_);
    }
    SetText(turbAddress_, d.turbAddress);
    SetText(typeInfo_, d.typeInfo);

    if (remote_->IsOn() != d.remoteOn)
        remote_->SetOn(d.remoteOn);
    // Switched on already, it can always be switched off.
    remote_->setEnabled(d.pcControlAvailable || d.remoteOn);
    remote_->setToolTip(d.pcControlWhy);
    pcControlWhy_->setVisible(!d.pcControlWhy.isEmpty());
    SetText(pcControlWhy_, d.pcControlWhy);
    // Both levers and the aux selector become draggable only when the display marks them editable.
    SetLever(throttle_, d.throttle, d.leversEditable);
    SetLever(trim_, d.trim, d.leversEditable);
    if (aux_->Position() != d.auxPosition)
        aux_->SetPosition(d.auxPosition);
    const int auxMode = d.leversEditable ? Selector::OperatorDrag : Selector::DisplayOnly;
    if (aux_->InputMode() != auxMode)
        aux_->SetInputMode(auxMode);
    if (turbStart_->IsOn() != d.turbStartOn)
        turbStart_->SetOn(d.turbStartOn);
    SetShown(turbStart_, d.turbStartVisible);
    // A stop waiting for the line: "Stop Turbine" stays, greyed, until the engine is off.
    turbStart_->setEnabled(!d.stopPending);
    SetShown(stopPendingMark_, d.stopPending && d.turbStartVisible);
    SetText(throttlePulse_, d.throttlePulse);
    // SetChecked blocks toggled, so the cycle's alternate setting is not echoed back through
    // SetAlternateControl.
    SetChecked(alternate_, d.alternate);
    SetShown(alternate_, d.alternateVisible);
    // Speed set-point mode has no trim and no auxiliary channel.
    SetShown(aux_, !d.alternate);
    SetShown(trim_, !d.alternate);
    SetShown(trimLabel_, !d.alternate);
    SetChecked(showAirSpeed_, d.showAirSpeed);
    SetChecked(showBattery_, d.showBattery);
    SetShown(showBattery_, d.showBatteryVisible);
    SetShown(showGps_, d.showGpsVisible);

    // The other windows are updated even while hidden, so they show current values when opened.
    airChart_->SetDistanceLine(d.distanceLine);
    fuel_->SetRunTime(d.runTime);
    fuel_->ShowTank(d.tankSize, d.tankLevel, d.tankCaption, d.flowText);
    gps_->Show(d.gps);
}

void IstWerte::OnRemoteSwitched(bool on)
{
    // Handing a running engine to the radio is asked first, as closing the window is.
    if (!on && cycle_->Control().EngineUnderPc()) {
        // The switch is set back to On, so it shows PC control until the operator answers; a No
        // leaves it there.
        remote_->SetOn(true);
        AskFirst(QStringLiteral("ConfirmRadio"),
                 QStringLiteral("The engine is running under PC control. Switching to Radio hands it to the radio "
                                "control.\n\nSwitch to Radio?"),
                 [this] {
                     // Refresh follows so the switch matches the display after the hand-over.
                     cycle_->Control().SetRemoteControl(false);
                     Refresh();
                 });
        return;
    }
    // Switching on, or off while the engine is not under PC, goes straight to the control.
    cycle_->Control().SetRemoteControl(on);
}

void IstWerte::AskFirst(const QString& name, const QString& question, std::function<void()> yes)
{
    // Asked without blocking: the loop goes on watching the engine while the question is open.
    if (findChild<QMessageBox*>(name))
        return;
    // One box per name: a second request while that box is open is dropped.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(name);
    StyleMessageBox(*box, this);
    box->setDefaultButton(QMessageBox::No);
    // The box is window-modal through open(), deletes itself on close, and defaults to No; the
    // moved callback runs only on Yes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [yes = std::move(yes)](int answer) {
        if (answer == QMessageBox::Yes)
            yes();
    });
    box->open();
}

void IstWerte::OnPoint(LiveSeries series, double x, double y)
{
    // The chart range comes from the cycle's series: largest 100 and smallest 40 give YMin 38 and
    // YMax 105.
    const StripSeries& s = cycle_->Series(series);
    switch (series) {
    case LiveSeries::Rpm:
        rpmChart_->AddPoint(x, y, s.YMin(), s.YMax());
        break;
    case LiveSeries::Egt:
        egtChart_->AddPoint(x, y, s.YMin(), s.YMax());
        break;
    case LiveSeries::AirSpeed:
        airChart_->AddPoint(x, y, s.YMin(), s.YMax());
        break;
    case LiveSeries::FuelRest:
        fuel_->AddRestPoint(x, y, s.YMin(), s.YMax());
        break;
    case LiveSeries::FuelFlow:
        fuel_->AddFlowPoint(x, y, s.YMin(), s.YMax());
        break;
    }
}

void IstWerte::OnChartsCleared()
{
    // All five charts are cleared together, matching the cycle's single ChartsCleared signal.
    fuel_->ClearCharts();
    airChart_->ClearChart();
    rpmChart_->ClearChart();
    egtChart_->ClearChart();
}

void IstWerte::OnUnloaded()
{
    // The guard lets a repeated Unloaded run the teardown only once.
    if (unloaded_)
        return;
    unloaded_ = true;
    // Clears the unloading mark that closeEvent may have set without a host.
    setProperty(WorkingWindowHost::kUnloading, false);
    // Recording stops before the windows hide and the Unloaded signal goes out.
    StopRecording();
    addressSelector_.Beside(parentWidget());
    for (QWidget* window : std::initializer_list<QWidget*>{airChart_, fuel_, rpmChart_, egtChart_, gps_})
        window->hide();
    // A real close, so that whoever watches the window for its close (the main window's
    // take-over) sees it go; inside the window's own close event the event does that.
    if (!inCloseEvent_)
        close();
    Q_EMIT Unloaded();
}

void IstWerte::closeEvent(QCloseEvent* event)
{
    // After an unload, a close is accepted at once; this is how the close() from OnUnloaded
    // completes.
    if (unloaded_) {
        event->accept();
        return;
    }
    // While the loop runs with the engine under PC, a close is refused and asked about, unless it
    // was already confirmed or the host is ending. A Yes sets closeConfirmed_ and closes again,
    // which then takes the running-loop path.
    if (cycle_->Running() && cycle_->Control().EngineUnderPc() && !closeConfirmed_ && !(host_ && host_->Ending())) {
        event->ignore();
        AskFirst(QStringLiteral("ConfirmPcClose"),
                 QStringLiteral("The engine is running under PC control. Closing this window hands it back to the "
                                "radio control.\n\nClose the window?"),
                 [this] {
                     closeConfirmed_ = true;
                     close();
                 });
        return;
    }
    if (cycle_->Running()) {
        // The window leaves the screen at once. Its reads end without waiting out their
        // time-outs; the poll loop then unloads the window itself and its leave lines go out
        // on the line behind it, never in the middle of one of its exchanges.
        event->ignore();
        // With a host, leaving goes through BeginLeave; without one, the window only marks itself
        // as unloading.
        if (host_)
            host_->BeginLeave(this);
        else
            setProperty(WorkingWindowHost::kUnloading, true);
        hide();
        // The cycle later unloads the window, and OnUnloaded then calls close(), which the
        // unloaded_ path accepts.
        cycle_->RequestClose();
        return;
    }
    // No loop runs: unload now.
    inCloseEvent_ = true;
    cycle_->Unload();
    inCloseEvent_ = false;
    event->accept();
}

} // namespace corvane
