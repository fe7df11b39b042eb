/*
 * The bench window of the hardware test. Build lays out a panel whose line edits are bound to the
 * HardwareTest's public text fields, whose buttons call its action methods, and whose numeric
 * displays show its Display() values. Typed text goes into the fields at once through textEdited;
 * after every Changed signal, Refresh copies the fields back into the edits and recolours the
 * displays by the test's stale marks. Held buttons are kept in a list so that a lost focus or the
 * end of the test can show them released. OpenHardwareTest hides the owner window, opens this one,
 * and brings the owner back when the test emits Finished.
 */
#include "hwtest/ui/HardwareTestWindow.h"

#include "common/Notifier.h"
#include "hwtest/HardwareTest.h"
#include "link/CommandChannel.h"
#include "widgets/NumLed.h"
#include "session/AppContext.h"
#include "session/ConnectionCheck.h"
#include "session/WorkingWindowHost.h"
#include "widgets/EscapeClose.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Digit colours: kCurrent for a display whose poll read is current, kStale for one the test marks
// stale.
const QColor kCurrent(0x3c, 0xf0, 0x5a);
const QColor kStale(0x5f, 0x6b, 0x63);

// A grey caption label for field names and column heads; the parent passed in owns and deletes it.
QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #44505c;"));
    return label;
}

} // namespace

// The test is created as a child of this window, so the test and its timer are deleted with it;
// WA_DeleteOnClose deletes both once the window is closed.
HardwareTestWindow::HardwareTestWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context)
{
    setObjectName(QStringLiteral("HardwareTest"));
    setWindowTitle(QStringLiteral("Hardware Test"));
    setAttribute(Qt::WA_DeleteOnClose);
    test_ = new HardwareTest(context.channel, context.notifier, &context.settings, this);
    // The lines that end the test go out behind the window, and wait for the line if it is lost.
    test_->deliverLeave = [this, &context](const QStringList& lines) { LeaveWindow(context, this, SendSteps(lines)); };
    // True only when ReidentifyAfterLoss reports another ECU; every other outcome counts as the
    // same ECU for the test.
    test_->reidentify = [&context] { return ReidentifyAfterLoss(context) == Reidentified::OtherEcu; };
    Build();
    // Escape ends the test through Close; the emergency-stop key does the same: every output off.
    CloseOnEscape(this);
    // F12 only works while this window has the focus. It calls the same slot as the Close button,
    // so it switches the outputs off the same way.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_F12), this);
    stop->setObjectName(QStringLiteral("EmergencyStop"));
    connect(stop, &QShortcut::activated, test_, &HardwareTest::Close);
    connect(test_, &HardwareTest::Changed, this, &HardwareTestWindow::Refresh);
    // Runs each time the test ends. When the frame closed the window, closeEvent has already
    // hidden it, so isVisible() is false and close() is not called again from inside that close.
    connect(test_, &HardwareTest::Finished, this, [this, &context] {
        // A read still in flight ends at once; the line is given back once the test's lines
        // are queued.
        if (context.host)
            context.host->BeginLeave(this);
        finishing_ = true;
        for (QPushButton* button : std::as_const(holdButtons_))
            button->setDown(false);
        if (isVisible())
            close();
    });
    // The first Refresh fills the edits from the test's defaults and greys every display, because
    // all five reads start stale.
    Refresh();
}

HardwareTestWindow::~HardwareTestWindow() = default;

// Binds an edit to a test field in both directions. textEdited fires only on the operator's
// typing, not on setText, so Refresh writing the field back into the edit does not write it into
// the field again. fields_ finds the edit by its name; values_ maps the edit to the field it
// shows.
QLineEdit* HardwareTestWindow::AddField(const QString& name, QString* value, bool readOnly)
{
    auto* edit = new QLineEdit(*value, this);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    edit->setMinimumWidth(70);
    if (readOnly)
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: #f1f3f5; }"));
    fields_.insert(name, edit);
    values_.insert(edit, value);
    connect(edit, &QLineEdit::textEdited, this, [value](const QString& text) { *value = text; });
    return edit;
}

// Without autoDefault, no button becomes the one Return presses, so Return in Text1 only sends the
// line.
QPushButton* HardwareTestWindow::AddButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Registered by object name; Refresh looks each display up by the same name.
NumLed* HardwareTestWindow::AddDisplay(const QString& name)
{
    auto* display = new NumLed(this);
    display->setObjectName(name);
    display->SetDigitCount(6);
    display->setFixedSize(124, 34);
    displays_.insert(name, display);
    return display;
}

// Uses pressed and released instead of clicked, so the output stays on only while the button is
// held. The list lets changeEvent and the Finished handler show every held button as released.
void HardwareTestWindow::HoldButton(QPushButton* button, std::function<void()> pressed, std::function<void()> released)
{
    button->setToolTip(QStringLiteral("On while held down (mouse or space bar)"));
    holdButtons_ << button;
    connect(button, &QPushButton::pressed, this, std::move(pressed));
    connect(button, &QPushButton::released, this, std::move(released));
}

// The panel is built in a content widget inside a scroll area; content_ is kept so that Start can
// size the window from its size hint.
void HardwareTestWindow::Build()
{
    HardwareTest& t = *test_;
    // On a screen smaller than the panel, the panel scrolls inside the window.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("HardwareTestScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(scroll);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(8);

    // Inputs as the display poll reads them.
    auto* inputs = new QGroupBox(QStringLiteral("ECU inputs"), this);
    auto* inputGrid = new QGridLayout(inputs);
    inputGrid->setHorizontalSpacing(14);
    inputGrid->setVerticalSpacing(2);
    // The object names here must match the names Refresh looks up. The displays fill the columns
    // from left to right, and GPS-Time takes the next column.
    const struct { const char* name; const char* caption; } displays[] = {
        {"RPMNumLED", "Rpm (1/min)"}, {"RPM2NumLED", "Rpm2 (1/min)"}, {"EGTNumLED", "EGT (°C)"},
        {"KTYNumLED", "KTY (°C)"}, {"AirSpeedNumLED", "AirSpeed AD"}, {"ThrNumLED", "Thr Pulse"},
        {"AuxNumLED", "Aux Pulse"},
    };
    int column = 0;
    for (const auto& d : displays) {
        inputGrid->addWidget(Caption(QString::fromUtf8(d.caption), inputs), 0, column);
        inputGrid->addWidget(AddDisplay(QString::fromLatin1(d.name)), 1, column);
        ++column;
    }
    inputGrid->addWidget(Caption(QStringLiteral("GPS-Time"), inputs), 0, column);
    gpsTime_ = new QLineEdit(inputs);
    gpsTime_->setObjectName(QStringLiteral("GPSTime"));
    gpsTime_->setReadOnly(true);
    gpsTime_->setFixedWidth(100);
    inputGrid->addWidget(gpsTime_, 1, column, Qt::AlignVCenter);
    // The empty stretching column after GPS-Time keeps the displays packed to the left.
    inputGrid->setColumnStretch(column + 1, 1);
    outer->addWidget(inputs);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(8);

    // Simulation mode and its sensor values.
    auto* sim = new QGroupBox(QStringLiteral("Simulation"), this);
    auto* simGrid = new QGridLayout(sim);
    simGrid->setHorizontalSpacing(8);
    simGrid->addWidget(Caption(QStringLiteral("TE-AD"), sim), 0, 0);
    simGrid->addWidget(AddField(QStringLiteral("TE_AD_Text"), &t.TE_AD_Text), 0, 1);
    simGrid->addWidget(Caption(QStringLiteral("AD"), sim), 0, 2);
    simGrid->addWidget(AddDisplay(QStringLiteral("TE_ADNumLED")), 0, 3);
    simGrid->addWidget(Caption(QStringLiteral("KTY-AD"), sim), 1, 0);
    simGrid->addWidget(AddField(QStringLiteral("KTY_AD_Text"), &t.KTY_AD_Text), 1, 1);
    simGrid->addWidget(Caption(QStringLiteral("AD"), sim), 1, 2);
    simGrid->addWidget(AddDisplay(QStringLiteral("KTY_ADNumLED")), 1, 3);
    simGrid->addWidget(Caption(QStringLiteral("Rpm1-Cnt"), sim), 2, 0);
    simGrid->addWidget(AddField(QStringLiteral("Rpm1_Cnt_Text"), &t.Rpm1_Cnt_Text), 2, 1);
    simGrid->addWidget(Caption(QStringLiteral("Rpm2-Cnt"), sim), 3, 0);
    simGrid->addWidget(AddField(QStringLiteral("Rpm2_Cnt_Text"), &t.Rpm2_Cnt_Text), 3, 1);
    auto* rpmButtons = new QHBoxLayout;
    QPushButton* rMinus = AddButton(QStringLiteral("RMinus"), QStringLiteral("R-"));
    QPushButton* rPlus = AddButton(QStringLiteral("RPlus"), QStringLiteral("R+"));
    QPushButton* r0 = AddButton(QStringLiteral("R0"), QStringLiteral("R0"));
    QPushButton* cold = AddButton(QStringLiteral("Cold"), QStringLiteral("Cold"));
    QPushButton* hot = AddButton(QStringLiteral("Hot"), QStringLiteral("Hot"));
    for (QPushButton* b : {rMinus, rPlus, r0, cold, hot}) {
        b->setFixedWidth(48);
        rpmButtons->addWidget(b);
    }
    rpmButtons->addStretch();
    // The R-/R+/R0/Cold/Hot row spans the two Rpm rows (2 and 3) and columns 2 and 3.
    simGrid->addLayout(rpmButtons, 2, 2, 2, 2);
    QPushButton* transfer = AddButton(QStringLiteral("TransferSimValues"), QStringLiteral("Transfer Simulation values"));
    QPushButton* simOn = AddButton(QStringLiteral("ActivateSimMode"), QStringLiteral("Activate Sim. Mode"));
    QPushButton* simOff = AddButton(QStringLiteral("TerminateSimMode"), QStringLiteral("Terminate Sim. Mode"));
    auto* simButtons = new QHBoxLayout;
    simButtons->addWidget(transfer);
    simButtons->addWidget(simOn);
    simButtons->addWidget(simOff);
    simGrid->addLayout(simButtons, 4, 0, 1, 4);
    // The stretch factors 3:2:3 share the middle row's width between the simulation, outputs and
    // line groups.
    middle->addWidget(sim, 3);

    // Outputs.
    auto* outputs = new QGroupBox(QStringLiteral("Outputs"), this);
    auto* outGrid = new QGridLayout(outputs);
    QPushButton* pump = AddButton(QStringLiteral("Pump"), QStringLiteral("Pump"));
    QPushButton* glow = AddButton(QStringLiteral("GlowPlug"), QStringLiteral("GlowPlug"));
    QPushButton* starter = AddButton(QStringLiteral("Starter"), QStringLiteral("Starter"));
    QPushButton* smoker = AddButton(QStringLiteral("SmokerValve"), QStringLiteral("SmokerValve"));
    QPushButton* gas = AddButton(QStringLiteral("GasValve"), QStringLiteral("GasValve"));
    QPushButton* fuel = AddButton(QStringLiteral("FuelValve"), QStringLiteral("FuelValve"));
    outGrid->addWidget(pump, 0, 0);
    outGrid->addWidget(glow, 1, 0);
    outGrid->addWidget(starter, 2, 0);
    outGrid->addWidget(smoker, 0, 1);
    outGrid->addWidget(gas, 1, 1);
    outGrid->addWidget(fuel, 2, 1);
    outGrid->setRowStretch(3, 1);
    middle->addWidget(outputs, 2);

    // Line speed and free commands.
    auto* line = new QGroupBox(QStringLiteral("ECU line"), this);
    auto* lineGrid = new QGridLayout(line);
    QPushButton* baud38400 = AddButton(QStringLiteral("Set38400Baud"), QStringLiteral("Set 38400 Baud"));
    QPushButton* baud9600 = AddButton(QStringLiteral("Set9600Baud"), QStringLiteral("Set 9600 Baud"));
    lineGrid->addWidget(baud38400, 0, 0);
    lineGrid->addWidget(baud9600, 0, 1);
    QLineEdit* text1 = AddField(QStringLiteral("Text1"), &t.Text1);
    QPushButton* send = AddButton(QStringLiteral("SendCommand"), QStringLiteral("Send"));
    lineGrid->addWidget(text1, 1, 0);
    lineGrid->addWidget(send, 1, 1);
    lineGrid->addWidget(Caption(QStringLiteral("received:"), line), 2, 0, 1, 2);
    QLineEdit* text2 = AddField(QStringLiteral("Text2"), &t.Text2, true);
    lineGrid->addWidget(text2, 3, 0, 1, 2);
    lineGrid->setRowStretch(4, 1);
    middle->addWidget(line, 3);
    outer->addLayout(middle);

    // Flow sensor measurement and calibration.
    auto* flow = new QGroupBox(QStringLiteral("Flow sensor"), this);
    auto* flowGrid = new QGridLayout(flow);
    flowGrid->setHorizontalSpacing(8);
    // Nine column heads, one per column of a flow row: caption, PumpV, start button, ImpCnt,
    // AvgFreq, weight, Volume, Cal.Val and clear button. The caption and button columns get empty
    // heads.
    const QStringList heads = {QString(), QStringLiteral("PumpV"), QString(), QStringLiteral("ImpCnt"),
                               QStringLiteral("AvgFreq"), QStringLiteral("weight"), QStringLiteral("Volume"),
                               QStringLiteral("Cal.Val Imp/L"), QString()};
    for (int c = 0; c < heads.size(); ++c)
        flowGrid->addWidget(Caption(heads[c], flow), 0, c);
    QPushButton* startLow = AddButton(QStringLiteral("StartPumpLow"), QStringLiteral("StartPump-Low"));
    QPushButton* startHigh = AddButton(QStringLiteral("StartPumpHi"), QStringLiteral("StartPump-Hi"));
    QPushButton* clearLow = AddButton(QStringLiteral("ClrLoFlow"), QStringLiteral("Clr-LoFlow"));
    QPushButton* clearHigh = AddButton(QStringLiteral("ClrHiFlow"), QStringLiteral("Clr-HiFlow"));
    // Row 0 is the low range and binds Flow[0] with the suffix "1"; row 1 binds Flow[1] with "2".
    // This gives object names such as "PumpV1" or "CalImp2".
    for (int row = 0; row < 2; ++row) {
        FlowRow& r = t.Flow[row];
        const QString n = QString::number(row + 1);
        flowGrid->addWidget(Caption(row == 0 ? QStringLiteral("Low flow") : QStringLiteral("High flow"), flow), row + 1, 0);
        flowGrid->addWidget(AddField(QStringLiteral("PumpV") + n, &r.PumpV), row + 1, 1);
        flowGrid->addWidget(row == 0 ? startLow : startHigh, row + 1, 2);
        // ImpCnt and AvgFreq are read-only, because the measurement fills them.
        flowGrid->addWidget(AddField(QStringLiteral("ICnt") + n, &r.ICnt, true), row + 1, 3);
        flowGrid->addWidget(AddField(QStringLiteral("AvgFreq") + n, &r.AvgFreq, true), row + 1, 4);
        // The second textEdited connection is made after the one in AddField. Qt calls slots in
        // the order they were connected, so the new weight or volume is already in the row when
        // FlowInputEdited empties its calibration value.
        for (const auto& [name, value, column] : {std::tuple{QStringLiteral("Weight"), &r.Weight, 5},
                                                  std::tuple{QStringLiteral("Volume"), &r.Volume, 6}}) {
            QLineEdit* edit = AddField(name + n, value);
            connect(edit, &QLineEdit::textEdited, test_, [this, row] { test_->FlowInputEdited(row); });
            flowGrid->addWidget(edit, row + 1, column);
        }
        // CalImp stays editable, so a value can be typed in by hand as well as calculated.
        flowGrid->addWidget(AddField(QStringLiteral("CalImp") + n, &r.CalImp), row + 1, 7);
        flowGrid->addWidget(row == 0 ? clearLow : clearHigh, row + 1, 8);
    }
    QPushButton* calculate = AddButton(QStringLiteral("CalculateCalVals"), QStringLiteral("Calculate CalVals"));
    QPushButton* toSensor = AddButton(QStringLiteral("Send2Sensor"), QStringLiteral("Send2Sensor"));
    QPushButton* readCal = AddButton(QStringLiteral("ReadFlowCalVals"), QStringLiteral("ReadFlowCalVals"));
    auto* calRow = new QHBoxLayout;
    calRow->setSpacing(8);
    calRow->addWidget(calculate);
    calRow->addWidget(toSensor);
    calRow->addSpacing(18);
    calRow->addWidget(readCal);
    // Read-only fields that ReadFlowCalVals fills with what the sensor holds.
    const struct { const char* name; const char* caption; QString* value; } readBack[] = {
        {"I1_Text", "Imp/L (1)", &t.I1_Text}, {"I2_Text", "Imp/L (2)", &t.I2_Text},
        {"F1_Text", "Freq (1)", &t.F1_Text}, {"F2_Text", "Freq (2)", &t.F2_Text},
    };
    for (const auto& r : readBack) {
        calRow->addWidget(Caption(QString::fromLatin1(r.caption), flow));
        QLineEdit* edit = AddField(QString::fromLatin1(r.name), r.value, true);
        edit->setFixedWidth(64);
        calRow->addWidget(edit);
    }
    calRow->addStretch();
    // The calibration row spans all nine columns under the two flow rows.
    flowGrid->addLayout(calRow, 3, 0, 1, heads.size());
    outer->addWidget(flow);

    auto* bottom = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("Pump, GlowPlug, Starter and StartPump are on while held. Closing the window "
                                           "ends the simulation mode and switches every output off."),
                            this);
    hint->setObjectName(QStringLiteral("SafetyHint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #6b7680;"));
    QPushButton* close = AddButton(QStringLiteral("CloseButton"), QStringLiteral("Close"));
    close->setMinimumWidth(110);
    bottom->addWidget(hint, 1);
    bottom->addWidget(close);
    outer->addLayout(bottom);
    // Set after the layout is complete. With widgetResizable, the content grows to fill the scroll
    // area when it fits, and scrolls when it does not.
    scroll->setWidget(content);
    content_ = content;

    // Buttons raise requests; only the timer talks to the ECU.
    connect(rMinus, &QPushButton::clicked, test_, &HardwareTest::RMinus);
    connect(rPlus, &QPushButton::clicked, test_, &HardwareTest::RPlus);
    connect(r0, &QPushButton::clicked, test_, &HardwareTest::R0);
    connect(cold, &QPushButton::clicked, test_, &HardwareTest::Cold);
    connect(hot, &QPushButton::clicked, test_, &HardwareTest::Hot);
    connect(transfer, &QPushButton::clicked, test_, &HardwareTest::TransferSimValues);
    connect(simOn, &QPushButton::clicked, test_, &HardwareTest::ActivateSimMode);
    connect(simOff, &QPushButton::clicked, test_, &HardwareTest::TerminateSimMode);
    connect(smoker, &QPushButton::clicked, test_, &HardwareTest::SmokerValve);
    connect(gas, &QPushButton::clicked, test_, &HardwareTest::GasValve);
    connect(fuel, &QPushButton::clicked, test_, &HardwareTest::FuelValve);
    connect(baud38400, &QPushButton::clicked, test_, &HardwareTest::Set38400Baud);
    connect(baud9600, &QPushButton::clicked, test_, &HardwareTest::Set9600Baud);
    connect(send, &QPushButton::clicked, test_, &HardwareTest::SendDirect);
    // Return in Text1 sends the line just as the Send button does.
    connect(text1, &QLineEdit::returnPressed, test_, &HardwareTest::SendDirect);
    connect(readCal, &QPushButton::clicked, test_, &HardwareTest::ReadFlowCalVals);
    connect(clearLow, &QPushButton::clicked, test_, &HardwareTest::ClearLowFlow);
    connect(clearHigh, &QPushButton::clicked, test_, &HardwareTest::ClearHighFlow);
    connect(calculate, &QPushButton::clicked, test_, &HardwareTest::CalculateCalVals);
    connect(toSensor, &QPushButton::clicked, test_, &HardwareTest::Send2Sensor);
    connect(close, &QPushButton::clicked, test_, &HardwareTest::Close);
    // Lambdas are used because the start buttons pass their range (1 low, 2 high) to the shared
    // press and release methods.
    HoldButton(pump, [this] { test_->PumpPressed(); }, [this] { test_->PumpReleased(); });
    HoldButton(startLow, [this] { test_->StartPumpPressed(1); }, [this] { test_->StartPumpReleased(1); });
    HoldButton(startHigh, [this] { test_->StartPumpPressed(2); }, [this] { test_->StartPumpReleased(2); });
    HoldButton(glow, [this] { test_->GlowPressed(); }, [this] { test_->GlowReleased(); });
    HoldButton(starter, [this] { test_->StarterPressed(); }, [this] { test_->StarterReleased(); });
}

// Each field is written only when it differs from its edit, so an edit the operator is typing in
// keeps its cursor while its text already matches.
void HardwareTestWindow::Refresh()
{
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it)
        if (it.key()->text() != *it.value())
            it.key()->setText(*it.value());
    const HardwareTestDisplay& d = test_->Display();
    // read gives the index of the poll read that feeds each display, in the header's order: 0 RAC,
    // 1 RS1, 2 RSY, 3 RA1, 4 RG1. For example, Rpm and EGT both come from read 0, so they turn
    // grey together when that read stops succeeding.
    const struct { const char* name; double value; int read; } shown[] = {
        {"RPMNumLED", d.RPMNumLED, 0}, {"EGTNumLED", d.EGTNumLED, 0}, {"RPM2NumLED", d.RPM2NumLED, 1},
        {"TE_ADNumLED", d.TE_ADNumLED, 2}, {"KTY_ADNumLED", d.KTY_ADNumLED, 2}, {"AirSpeedNumLED", d.AirSpeedNumLED, 2},
        {"ThrNumLED", d.ThrNumLED, 2}, {"AuxNumLED", d.AuxNumLED, 2}, {"KTYNumLED", d.KTYNumLED, 3},
    };
    for (const auto& s : shown) {
        // Each name in the table must be one that AddDisplay registered in Build.
        NumLed* display = displays_.value(QString::fromLatin1(s.name));
        display->SetValue(s.value);
        display->SetDigitColour(d.stale[s.read] ? kStale : kCurrent);
        display->setToolTip(d.stale[s.read] ? QStringLiteral("Not read for more than a second") : QString());
    }
    if (gpsTime_->text() != d.GPSTime)
        gpsTime_->setText(d.GPSTime);
    // GPS-Time is fed by read 4; while that read is stale its text turns grey.
    gpsTime_->setStyleSheet(d.stale[4] ? QStringLiteral("color: #8a96a3;") : QString());
    // Another ECU answers: the test sends it nothing, so only Close is left to press.
    const QString anotherEcu = QStringLiteral("Another ECU answers on this line: the hardware test sends it nothing. "
                                              "Close the window and open it again.");
    auto* hint = findChild<QLabel*>(QStringLiteral("SafetyHint"));
    // Comparing the hint text makes this run only the first time. Every push button in the window
    // is disabled except CloseButton, including the held buttons.
    if (test_->AnotherEcu() && hint->text() != anotherEcu) { // once
        for (QPushButton* button : findChildren<QPushButton*>())
            button->setEnabled(button->objectName() == QLatin1String("CloseButton"));
        hint->setText(anotherEcu);
    }
}

// Sets the size from the panel's size hint, limited to the screen's free area less room for the
// frame. For example, a free area of 1280x800 gives a room of 1264x760, so a hint of 1100x900
// becomes 1100x760. The size never falls below 320x240 unless the room itself is smaller, because
// the last boundedTo wins.
void HardwareTestWindow::Start()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Room for the frame the window manager adds.
        const QSize room = area.size() - QSize(16, 40);
        resize(content_->sizeHint().boundedTo(room).expandedTo(QSize(320, 240)).boundedTo(room));
        move(area.topLeft());
    }
    // The timer starts only here, so the first tick comes after the window is placed.
    test_->Start();
}

void HardwareTestWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A button held while the window loses the focus may never see its release.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && test_->AnythingHeld()) {
        test_->ReleaseHeld();
        for (QPushButton* button : std::as_const(holdButtons_))
            button->setDown(false);
    }
}

// Closed() is already true when the test ended by Close, F12 or Escape, and its Finished handler
// then called close(). Otherwise the frame closed the window: it hides first and then ends the
// test, whose Finished handler skips close() because the window is hidden. The event is always
// accepted, so the window and the test are deleted.
void HardwareTestWindow::closeEvent(QCloseEvent* event)
{
    if (!test_->Closed()) {
        // By the frame: the test ends as "Close" ends it. The window goes first; the commands
        // that switch everything off follow on the line behind it.
        hide();
        test_->Close();
    }
    event->accept();
}

// Creates and shows the test window. Its owner stays hidden while the test runs.
QWidget* OpenHardwareTest(AppContext& context, QWidget* owner)
{
    auto* window = new HardwareTestWindow(context, owner);
    // The address selector goes with the window in use: the test, then the system control again.
    if (owner) {
        // The owner is the context object of the connection, so the connection goes when the owner
        // is destroyed; ownerRef also guards the call itself.
        QPointer<QWidget> ownerRef = owner;
        QObject::connect(&window->Test(), &HardwareTest::Finished, owner,
                         [ownerRef, addressSelector = context.addressSelector] {
                             if (ownerRef) {
                                 ownerRef->show();
                                 ownerRef->raise();
                                 addressSelector.Beside(ownerRef);
                             }
                         });
        owner->hide();
    }
    // Start runs before show, so the first show already has the window's size and position.
    window->Start();
    window->show();
    // The address selector is placed beside the test window while the test runs, and beside the
    // owner again after Finished.
    context.addressSelector.Beside(window);
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace corvane
