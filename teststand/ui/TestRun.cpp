/*
 * Builds and runs the test-stand console window. The constructor wires three serial ports, the
 * instruments, the ECU, the weather client and the print system into a StandCycle. The cycle's
 * InputsChanged and DisplayChanged signals drive ShowInputs and ShowDisplay. In the other
 * direction, widgets write the operator's edits straight into the cycle's StandInputs through
 * member pointers kept in texts_, checks_ and columns_. Load must run before the cycle ticks: it
 * sizes the window, restores the port fields, switches the instruments on and starts the force
 * timer and the cycle. Unload stops all of that once. Closing asks MayLeave, sends the cycle's
 * leave lines and deletes the window, waiting until any tick on the stack has finished.
 */
#include "teststand/ui/TestRun.h"


#include "common/AppSettings.h"
#include "common/Notifier.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "link/ui/RS232SetupWindow.h"
#include "widgets/Led.h"
#include "widgets/NumLed.h"
#include "widgets/WindowPlacement.h"
#include "widgets/WindowQuestions.h"
#include "session/AppContext.h"
#include "session/TestProtocol.h"
#include "session/WorkingWindowHost.h"
#include "teststand/Correction.h"
#include "teststand/StandInputText.h"
#include "teststand/ui/AmbientDialog.h"
#include "teststand/ui/LabelPrinterChoice.h"
#include "teststand/ui/StandPrinter.h"
#include "teststand/ui/ThrustChart.h"
#include "common/WholeFile.h"
#include "teststand/ProtocolCsv.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

namespace corvane {

using namespace stand;

namespace {

// The dark style sheet for the whole window. Its rules are keyed on object names (TestRunPanel,
// TestRunHeader, TurbineStateLabel, InstrumentFault_Label) and on the dynamic "role" property that
// Caption sets, so renaming one of those objects or roles loses its look.
QString ConsoleStyle()
{
    return QStringLiteral(
        "QWidget#TestRunPanel, QWidget#TestRunHeader, QWidget#TestRunActions { background-color: #17191c; }"
        "QGroupBox { border: 1px solid #3a4048; border-radius: 6px; margin-top: 16px; padding-top: 6px;"
        " background-color: #202429; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 4px; color: #9aa3ad; font-weight: bold; }"
        "QPushButton { background-color: #2f353c; color: #f2f4f6; border: 1px solid #4a5058; border-radius: 4px;"
        " padding: 4px 10px; }"
        "QPushButton:hover { background-color: #3a4149; }"
        "QPushButton:disabled { color: #6b737c; border-color: #363b42; }"
        "QCheckBox { color: #f2f4f6; }"
        "QLabel { color: #f2f4f6; }"
        "QLabel[role=\"caption\"] { color: #9aa3ad; }"
        "QLabel[role=\"unit\"] { color: #9aa3ad; font-size: 11pt; }"
        "QLabel#TurbineStateLabel { color: #22c53e; background-color: #101215; border: 1px solid #3a4048;"
        " border-radius: 4px; padding: 3px 8px; font-size: 14pt; font-weight: bold; }"
        "QLabel#InstrumentFault_Label { color: #ff5a4a; font-weight: bold; }"
        "QLineEdit { background-color: #101215; color: #f2f4f6; border: 1px solid #3a4048; border-radius: 3px;"
        " padding: 2px 4px; }"
        "QLineEdit:read-only { color: #c8d0d8; background-color: #1a1d21; }"
        "QPlainTextEdit { background-color: #101215; color: #d8dee4; border: 1px solid #3a4048; }"
        "QMenuBar { background-color: #202429; color: #f2f4f6; }");
}

// A label tagged with a "role" property, "caption" by default or "unit", so that the style sheet's
// QLabel[role=...] rules pick it up; the parent owns the label and deletes it with itself.
QLabel* Caption(const QString& text, QWidget* parent, const char* role = "caption")
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QString::fromLatin1(role));
    return label;
}

} // namespace

// Objects are created in dependency order: the three ports before the instruments that use them,
// the instruments and ECU before the cycle, and the cycle before Build and before the final
// ShowInputs/ShowDisplay calls, which read cycle_.
TestRun::TestRun(AppContext& context, TestProtocol& protocol, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), protocol_(protocol)
{
    setObjectName(QStringLiteral("TestRun"));
    setWindowTitle(QStringLiteral("Test Run"));
    // The settings are loaded first; the line timeouts, weather source, give-up time and printer
    // names used below all come from them.
    settings_ = StandSettings::Load(context.settings);
    forcePort_ = std::make_unique<QtSerialPort>(context.portMap);
    pressurePort_ = std::make_unique<QtSerialPort>(context.portMap);
    torquePort_ = std::make_unique<QtSerialPort>(context.portMap);
    // The instruments get the notifier by address for their messages; the timing pair is the line
    // timeout and the torque timeout from the settings, in milliseconds.
    instruments_ = std::make_unique<StandInstruments>(*forcePort_, *pressurePort_, *torquePort_, &context.notifier);
    instruments_->SetTimings({settings_.lineTimeoutMs, settings_.torqueTimeoutMs});
    portSettings_ = std::make_unique<InstrumentPortSettings>(context.settings, context.instrumentPorts, *instruments_);
    ecu_ = std::make_unique<AppStandEcu>(context);
    weather_ = std::make_unique<WeatherClient>();
    weather_->SetSource(settings_.weatherUrl, settings_.place);
    weather_->SetTimeoutMs(settings_.weatherTimeoutMs);
    // The print system can later be replaced through UsePrintSystem, which also refills the label
    // printer list from the new system's queues.
    printSystem_ = MakeCupsPrintSystem();
    standProtocol_ = std::make_unique<StandProtocol>(protocol_);
    // The cycle gets the weather client as a plain pointer, while TestRun keeps it in weather_.
    cycle_ = std::make_unique<StandCycle>(*ecu_, *instruments_, *standProtocol_, context.notifier, weather_.get());
    // Only giveUpSeconds comes from the settings; every other StandTimings field keeps its
    // default.
    StandTimings timings;
    timings.giveUpSeconds = settings_.giveUpSeconds;
    cycle_->SetTimings(timings);
    // Called by the cycle when the ECU is disconnected: a modal warning on which any answer but
    // Cancel counts as Retry and returns true.
    cycle_->askRetry = [this] {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Test Run"), QStringLiteral("ECU-Disconnected"),
                        QMessageBox::Retry | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("EcuDisconnectedBox"));
        StyleMessageBox(box, this);
        return box.exec() != QMessageBox::Cancel;
    };
    // The save-file questions are kept in replaceable members. An empty path means no file was
    // chosen; ExportCsv then stops, and MayLeave asks its question again.
    askCsvPath = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export measured values"), proposed,
                                            QStringLiteral("CSV files (*.csv)"));
    };
    askProtocolPath = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save Test Protocoll"), proposed,
                                            QStringLiteral("Log-files (*.log)"));
    };
    // Build must follow the cycle's creation and precede the connections below, which use rows_,
    // chart_ and other widgets that Build creates.
    Build();
    UseDarkDialogs(this);
    // The timer's interval comes from the channel timing; the timer only runs between Load and
    // Unload, and ForcePortSetup stops it for the length of a port scan.
    forceTimer_ = new QTimer(this);
    forceTimer_->setObjectName(QStringLiteral("ForceTimer"));
    forceTimer_->setInterval(context.channel.Timing().standForceDisplayMs);
    connect(cycle_.get(), &StandCycle::InputsChanged, this, &TestRun::ShowInputs);
    connect(cycle_.get(), &StandCycle::DisplayChanged, this, &TestRun::ShowDisplay);
    // The close is queued rather than called in the slot, so the window does not start closing,
    // and possibly deleting itself, while the cycle is still inside the code that emitted the
    // signal.
    connect(cycle_.get(), &StandCycle::CloseRequestedByCycle, this, [this] {
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    });
    connect(cycle_.get(), &StandCycle::Notice, this, &TestRun::ShowNotice);
    // Each measured row is appended to measured_, which ExportCsv writes out, and is added to the
    // chart; the rated thrust is set first, so the chart has the sequencer's current value when
    // the row arrives.
    connect(cycle_.get(), &StandCycle::Measured, this, [this] {
        chart_->SetRatedThrust(cycle_->Sequencer().RatedThrust());
        measured_ << cycle_->CurrentRow();
        chart_->Add(measured_.last());
    });
    // When the cycle needs a serial number, focus goes to its field; findChild returns null when
    // no such field exists, and then nothing happens.
    connect(cycle_.get(), &StandCycle::SerialNumberMissing, this, [this] {
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("SerialNumberText")))
            edit->setFocus();
    });
    // The emergency-stop key: the engine stop request goes out first at the next tick.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_F12), this);
    stop->setObjectName(QStringLiteral("EmergencyStop"));
    // The shortcut goes straight to the sequencer without passing through a button, so F12 still
    // works while ShowDisplay has the engine buttons disabled for another ECU.
    connect(stop, &QShortcut::activated, &cycle_->Sequencer(), &StandSequencer::EmergencyStop);
    // Each row the stand protocol writes is mirrored into the rows pane; the pane is cleared only
    // when the protocol reports an empty text.
    connect(standProtocol_.get(), &StandProtocol::RowWritten, this, [this](const QString& row) { rows_->appendPlainText(row); });
    connect(&protocol_, &TestProtocol::TextChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            rows_->clear();
    });
    // The widgets show the cycle's starting state before Load runs.
    ShowInputs();
    ShowDisplay();
}

// Stops the cycle so that no tick runs while the window's members are destroyed; Unload also calls
// Stop, so it can run twice for one window.
TestRun::~TestRun()
{
    cycle_->Stop();
}

// ---- building ---------------------------------------------------------------------------------

QLineEdit* TestRun::Text(const QString& name, QString StandInputs::*member, int width)
{
    // Creates a line edit bound to one QString member of StandInputs; the binding pushed into
    // texts_ is what ShowInputs uses to copy the cycle's value back into the field.
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setFixedWidth(width);
    texts_.push_back({edit, member});
    // A number field passes only what its rule takes. A text it refuses when the operator is
    // done is undone, with the reason: the field and the cycle go back to the value in use
    // before this edit (the beginning of a refused text, "0" of "0,3", is not kept).
    static const char* const kBefore = "valueBeforeEdit";
    // Two dynamic properties carry state from textEdited to editingFinished: the value in use when
    // the edit began, and the last text that the rule accepted.
    static const char* const kPassed = "valuePassed";
    connect(edit, &QLineEdit::textEdited, this, [this, edit, member](const QString& text) {
        // Recorded only on the first keystroke of an edit, so later keystrokes keep the value from
        // before the edit.
        if (!edit->property(kBefore).isValid())
            edit->setProperty(kBefore, cycle_->Inputs().*member);
        // Each accepted keystroke goes to the cycle at once, and a refused one leaves the last
        // accepted text in use. Example: typing "a" then "ab", where only "a" passes, leaves "a"
        // in the cycle.
        if (stand::InputRefusal(member, text).isEmpty()) {
            cycle_->Inputs().*member = text;
            edit->setProperty(kPassed, text);
        }
    });
    // Both properties are cleared before any check, so the next edit starts a fresh record
    // whatever happens below.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, member] {
        const QVariant before = edit->property(kBefore);
        const QVariant passed = edit->property(kPassed);
        edit->setProperty(kBefore, QVariant());
        edit->setProperty(kPassed, QVariant());
        const QString refusal = stand::InputRefusal(member, edit->text());
        // A final text that passes the rule already reached the cycle through textEdited, so
        // nothing is left to do.
        if (refusal.isEmpty())
            return;
        QString& inUse = cycle_->Inputs().*member;
        // The earlier value comes back only if the cycle still holds the text this edit put there.
        // If no keystroke passed, or the cycle changed the field in the meantime, the cycle's
        // current value stays.
        if (before.isValid() && passed.isValid() && inUse == passed.toString())
            inUse = before.toString(); // unless the cycle has set the field since
        // The refused text is always replaced by the value the cycle now holds, so the field and
        // the cycle agree.
        edit->setText(inUse);
        context_.notifier.Message(refusal);
    });
    return edit;
}

// A check box bound to a bool member of StandInputs: clicks write into the cycle, and ShowInputs
// refreshes the box. With a null member the box is only created, and the caller connects it and
// sets its state (the instrument, ISA, test-stand and sample boxes).
QCheckBox* TestRun::Check(const QString& name, const QString& caption, bool StandInputs::*member)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    if (member) {
        checks_.push_back({box, member});
        connect(box, &QCheckBox::clicked, this, [this, member](bool on) { cycle_->Inputs().*member = on; });
    }
    return box;
}

// A named push button that runs the action on click; the object names matter, because
// BuildSequencer finds the engine buttons by name.
QPushButton* TestRun::Button(const QString& name, const QString& caption, std::function<void()> action)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

// A digit display registered in displays_ under its object name, which is the key ShowDisplay uses
// to find it; the fixed height and minimum width keep the displays uniform in the grids.
NumLed* TestRun::Display(const QString& name, int digits, const QColor& colour)
{
    auto* led = new NumLed(this);
    led->setObjectName(name);
    led->SetDigitCount(digits);
    led->SetDigitColour(colour);
    led->setFixedHeight(34);
    led->setMinimumWidth(110);
    displays_.insert(name, led);
    return led;
}

// Lays out the window from top to bottom: menu bar, header bar, the scrolling panel of group
// boxes, then the action bar.
void TestRun::Build()
{
    // The engine buttons, Print and Exit sit in bars above and below the panes, so that they
    // are on the screen whatever the screen's size; only the panes between them scroll when the
    // screen is too small for them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* menu = new QMenuBar(this);
    QMenu* setup = menu->addMenu(QStringLiteral("Setup"));
    QAction* forceSetup = setup->addAction(QStringLiteral("Setup ComPort ForceMeter"), this, &TestRun::ForcePortSetup);
    forceSetup->setObjectName(QStringLiteral("ComPortSetupForce"));
    outer->setMenuBar(menu);
    // The style sheet is set on the window, so its rules cascade to every child, including the
    // widgets created after this call.
    setStyleSheet(ConsoleStyle());

    outer->addWidget(BuildHeader());

    // With a resizable widget the panel grows to the scroll area's size, so scroll bars appear
    // only when the panel's minimum size does not fit.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("TestRunScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* panel = new QWidget(scroll);
    panel->setObjectName(QStringLiteral("TestRunPanel"));
    scroll->setWidget(panel);
    outer->addWidget(scroll, 1);

    // Four columns: what the engine and the instruments show on top, what the operator sets
    // below; the sequencer, the operator's main tool, takes the whole height on the right. The
    // protocol rows take the bottom line and share it with a chart when there is one.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 0, 8, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->addWidget(BuildEngine(), 0, 0);
    grid->addWidget(BuildInstruments(), 0, 1);
    grid->addWidget(BuildPeaks(), 0, 2);
    // The sequencer spans rows 0 and 1 of column 3; the protocol box in row 2 spans all four
    // columns and takes all the extra height through the row stretch below.
    grid->addWidget(BuildSequencer(), 0, 3, 2, 1);
    grid->addWidget(BuildCorrection(), 1, 0);
    grid->addWidget(BuildMeasurement(), 1, 1);
    grid->addWidget(BuildColumns(), 1, 2);
    grid->addWidget(BuildProtocol(), 2, 0, 1, 4);
    grid->setRowStretch(2, 1);
    // Equal column stretch shares the spare width evenly among the four columns.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);

    outer->addWidget(BuildActions());
}

QWidget* TestRun::BuildHeader()
{
    // ECU, engine type, state and the engine buttons, date.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TestRunHeader"));
    auto* header = new QHBoxLayout(bar);
    header->setContentsMargins(10, 4, 10, 2);
    ecuInfo_ = new QLabel(bar);
    ecuInfo_->setObjectName(QStringLiteral("ECUInfo"));
    engineType_ = new QLabel(bar);
    engineType_->setObjectName(QStringLiteral("EngineType_Label"));
    engineType_->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    turbineState_ = new QLabel(bar);
    turbineState_->setObjectName(QStringLiteral("TurbineStateLabel"));
    date_ = new QLabel(bar);
    date_->setObjectName(QStringLiteral("DateLabel"));
    header->addWidget(engineType_);
    header->addSpacing(12);
    header->addWidget(ecuInfo_);
    header->addStretch();
    header->addWidget(turbineState_);
    header->addSpacing(12);
    header->addWidget(Button(QStringLiteral("Command15"), QStringLiteral("Start Engine"), [this] { cycle_->Sequencer().StartEngine(); }));
    header->addWidget(Button(QStringLiteral("Command13"), QStringLiteral("Stop Engine"), [this] { cycle_->Sequencer().StopEngine(); }));
    header->addStretch();
    header->addWidget(date_);
    return bar;
}

QWidget* TestRun::BuildActions()
{
    // The protocol's and the window's buttons; room beside the printing buttons for a choice of
    // label printer.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TestRunActions"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(10, 2, 10, 6);
    // The button does nothing unless the showProtocol callback is set.
    buttons->addWidget(Button(QStringLiteral("Command18"), QStringLiteral("Show Protocoll"), [this] {
        if (showProtocol)
            showProtocol();
    }));
    buttons->addWidget(Button(QStringLiteral("Command20"), QStringLiteral("Print"), [this] { PrintReport(); }));
    buttons->addWidget(Button(QStringLiteral("Command21"), QStringLiteral("DymoPrint"), [this] { PrintLabel(); }));
    labelPrinter_ = new LabelPrinterChoice(bar);
    // A new label printer choice is stored at once with the other printer names, so the next
    // PrintLabel and the next Load use it.
    connect(labelPrinter_, &LabelPrinterChoice::Changed, this, [this](const QString& name) {
        settings_.labelPrinter = name;
        StandSettings::StorePrinters(context_.settings, settings_);
    });
    buttons->addWidget(labelPrinter_);
    buttons->addWidget(Button(QStringLiteral("ExportCsv_Command"), QStringLiteral("Export CSV"), [this] { ExportCsv(); }));
    buttons->addStretch();
    buttons->addWidget(Button(QStringLiteral("Command1"), QStringLiteral("Exit"), [this] { close(); }));
    return bar;
}

// Five engine displays in caption/value/unit rows, then a row of three lamps. The display names
// here are the keys ShowDisplay looks up.
QWidget* TestRun::BuildEngine()
{
    auto* box = new QGroupBox(QStringLiteral("Engine"), this);
    auto* g = new QGridLayout(box);
    const QColor green(0x22, 0xe0, 0x4a), orange(0xff, 0x9a, 0x1f);
    struct Row {
        const char* name;
        const char* caption;
        const char* unit;
        int digits;
        QColor colour;
    } rows[] = {{"RPMNumLED", "Rpm", "1/min", 6, green},      {"EGTNumLED", "EGT", "\u00B0C", 4, orange},
                {"FlowNumLED", "Flow", "ml/min", 5, green},   {"PumpNumLED", "Pump", "V", 5, green},
                {"PropNumLED", "Rpm2", "1/min", 6, green}};
    int r = 0;
    for (const Row& row : rows) {
        g->addWidget(Caption(QString::fromUtf8(row.caption), box), r, 0);
        g->addWidget(Display(QLatin1String(row.name), row.digits, row.colour), r, 1);
        g->addWidget(Caption(QString::fromUtf8(row.unit), box, "unit"), r, 2);
        ++r;
    }
    auto* lamps = new QHBoxLayout;
    // The lamps are kept as members because ShowDisplay switches them from the display's stable,
    // forceLed[1] and engineStale flags.
    stable_ = new Led(box);
    stable_->setObjectName(QStringLiteral("Stable_LED"));
    stable_->SetOnColour(QColor(0x22, 0xe0, 0x4a));
    forceLed1_ = new Led(box);
    forceLed1_->setObjectName(QStringLiteral("ForceLED_1"));
    forceLed1_->SetOnColour(QColor(0x3a, 0x9b, 0xff));
    staleLed_ = new Led(box);
    staleLed_->setObjectName(QStringLiteral("EngineStale_LED"));
    staleLed_->SetOnColour(QColor(0xff, 0x40, 0x30));
    lamps->addWidget(stable_);
    lamps->addWidget(Caption(QStringLiteral("Stable"), box));
    lamps->addSpacing(8);
    lamps->addWidget(forceLed1_);
    lamps->addWidget(Caption(QStringLiteral("ECU"), box));
    lamps->addSpacing(8);
    lamps->addWidget(staleLed_);
    lamps->addWidget(Caption(QStringLiteral("no ECU data"), box));
    lamps->addStretch();
    g->addLayout(lamps, r, 0, 1, 3);
    return box;
}

// Five instrument displays with fault lamps beside the first three rows and a force lamp on row 3,
// then the use-instrument boxes with their port fields, then a line for the instrument fault text.
QWidget* TestRun::BuildInstruments()
{
    auto* box = new QGroupBox(QStringLiteral("Instruments"), this);
    auto* g = new QGridLayout(box);
    const QColor yellow(0xff, 0xe0, 0x3a);
    struct Row {
        const char* name;
        const char* caption;
        const char* unit;
        int digits;
    } rows[] = {{"ForceNumLED", "Thrust", "N", 6},    {"PressureNumLED", "Pressure", "mbar", 6},
                {"TorqueNumLED", "Torque", "N\u00B7m", 6}, {"TPow2NumLED", "T-Power", "W", 6},
                {"FPow2NumLED", "F-Power", "W", 6}};
    int r = 0;
    for (const Row& row : rows) {
        g->addWidget(Caption(QString::fromUtf8(row.caption), box), r, 0);
        g->addWidget(Display(QLatin1String(row.name), row.digits, yellow), r, 1);
        g->addWidget(Caption(QString::fromUtf8(row.unit), box, "unit"), r, 2);
        ++r;
    }
    forceFault_ = new Led(box);
    forceFault_->setObjectName(QStringLiteral("ForceFault_LED"));
    pressureFault_ = new Led(box);
    pressureFault_->setObjectName(QStringLiteral("PressureFault_LED"));
    torqueFault_ = new Led(box);
    torqueFault_->setObjectName(QStringLiteral("TorqueFault_LED"));
    for (Led* led : {forceFault_, pressureFault_, torqueFault_}) {
        led->SetOnColour(QColor(0xff, 0x30, 0x20));
        led->setFixedSize(18, 18);
    }
    g->addWidget(forceFault_, 0, 3);
    g->addWidget(pressureFault_, 1, 3);
    g->addWidget(torqueFault_, 2, 3);
    forceLed0_ = new Led(box);
    forceLed0_->setObjectName(QStringLiteral("ForceLED_0"));
    forceLed0_->SetOnColour(QColor(0x3a, 0x9b, 0xff));
    forceLed0_->setFixedSize(18, 18);
    g->addWidget(forceLed0_, 3, 3);

    // These boxes are created unbound because switching an instrument on can fail;
    // InstrumentClicked then unticks the box instead of writing the click straight into the
    // inputs.
    useForce_ = Check(QStringLiteral("UseForceMeter_Check"), QStringLiteral("Use Force Meter"), nullptr);
    useNewForce_ = Check(QStringLiteral("UseNewForceMeter_Check"), QStringLiteral("new"), nullptr);
    usePressure_ = Check(QStringLiteral("UsePressureMeter_Check"), QStringLiteral("Use Pressure Meter"), nullptr);
    useTorque_ = Check(QStringLiteral("UseTorqueSens_Check"), QStringLiteral("Use Torque Sensor"), nullptr);
    connect(useForce_, &QCheckBox::clicked, this, [this](bool on) { InstrumentClicked(0, on); });
    connect(usePressure_, &QCheckBox::clicked, this, [this](bool on) { InstrumentClicked(1, on); });
    connect(useTorque_, &QCheckBox::clicked, this, [this](bool on) { InstrumentClicked(2, on); });
    // This box sets both the cycle's input and the instruments' force-meter mode, so the two stay
    // in agreement.
    connect(useNewForce_, &QCheckBox::clicked, this, [this](bool on) {
        cycle_->Inputs().useNewForce = on;
        instruments_->SetNewForceMeter(on);
    });
    // The port fields are not bound to StandInputs. Load fills them from the port settings,
    // InstrumentClicked reads them when an instrument is switched on, and Unload stores them.
    auto makePort = [this, box](const char* name) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QLatin1String(name));
        edit->setFixedWidth(36);
        return edit;
    };
    forceCom_ = makePort("ForceCom_Text");
    pressureCom_ = makePort("PressureCom_Text");
    torqueCom_ = makePort("TorqueCom_Text");
    auto* checks = new QGridLayout;
    checks->addWidget(Caption(QStringLiteral("ComPorts"), box), 0, 2);
    checks->addWidget(useForce_, 1, 0);
    checks->addWidget(useNewForce_, 1, 1);
    checks->addWidget(forceCom_, 1, 2);
    checks->addWidget(usePressure_, 2, 0, 1, 2);
    checks->addWidget(pressureCom_, 2, 2);
    checks->addWidget(useTorque_, 3, 0, 1, 2);
    checks->addWidget(torqueCom_, 3, 2);
    // r++ places the fault label on the row after the check grid.
    g->addLayout(checks, r++, 0, 1, 4);
    instrumentFault_ = new QLabel(box);
    instrumentFault_->setObjectName(QStringLiteral("InstrumentFault_Label"));
    g->addWidget(instrumentFault_, r, 0, 1, 4);
    return box;
}

// Six peak displays, each with a Reset button that calls a StandCycle member through a
// pointer-to-member, followed by one Reset for all peaks. The Flow and Pressure rows both call
// ResetSpareSlots.
QWidget* TestRun::BuildPeaks()
{
    auto* box = new QGroupBox(QStringLiteral("peak values"), this);
    auto* g = new QGridLayout(box);
    const QColor cyan(0x4a, 0xd8, 0xff);
    struct Row {
        const char* name;
        const char* caption;
        const char* reset;
        void (StandCycle::*action)();
    } rows[] = {{"MaxThrustNumLED", "Thrust (N)", "Command2", &StandCycle::ResetMaxThrust},
                {"MaxRpmNumLED", "Rpm", "Command3", &StandCycle::ResetMaxRpm},
                {"MaxEGTNumLED", "EGT", "Command4", &StandCycle::ResetMaxEgt},
                {"MaxPumpNumLED", "Pump", "Command9", &StandCycle::ResetMaxPump},
                {"MaxFlowNumLED", "Flow", "Command5", &StandCycle::ResetSpareSlots},
                {"MaxPressureNumLED", "Pressure", "Command7", &StandCycle::ResetSpareSlots}};
    int r = 0;
    for (const Row& row : rows) {
        g->addWidget(Caption(QLatin1String(row.caption), box), r, 0);
        g->addWidget(Display(QLatin1String(row.name), 6, cyan), r, 1);
        // The member pointer is copied into a local so that the lambda captures the pointer by
        // value rather than the loop's row reference.
        auto action = row.action;
        g->addWidget(Button(QLatin1String(row.reset), QStringLiteral("Reset"), [this, action] { (cycle_.get()->*action)(); }), r, 2);
        ++r;
    }
    g->addWidget(Button(QStringLiteral("Command6"), QStringLiteral("Reset"), [this] { cycle_->ResetAllPeaks(); }), r, 2);
    g->addWidget(Caption(QStringLiteral("all peaks"), box), r, 1, Qt::AlignRight);
    return box;
}

QWidget* TestRun::BuildCorrection()
{
    auto* box = new QGroupBox(QStringLiteral("Ambient and correction"), this);
    auto* g = new QGridLayout(box);
    int r = 0;
    // Adds a caption and one or two widgets as the next grid row and advances r. r is captured by
    // reference, so it is shared with the code below, which uses it to place the weather line.
    auto row = [&](const QString& caption, QWidget* a, QWidget* b = nullptr) {
        g->addWidget(Caption(caption, box), r, 0);
        g->addWidget(a, r, 1);
        if (b)
            g->addWidget(b, r, 2);
        ++r;
    };
    // The ambient fields are bound like the other texts, and each also calls AmbientTyped. Text
    // connected its own textEdited handler first, and Qt calls slots in connection order, so the
    // input is already written when AmbientTyped runs.
    for (auto [caption, name, member, unit] : {
             std::tuple{QStringLiteral("Ambient temperature \u00B0C"), QStringLiteral("AmbientTempText"), &StandInputs::ambientTemp, QString()},
             std::tuple{QStringLiteral("Ambient pressure (mbar)"), QStringLiteral("AmbientPressureText"), &StandInputs::ambientPressure, QString()},
             std::tuple{QStringLiteral("Humidity"), QStringLiteral("AmbientHumidityText"), &StandInputs::ambientHumidity, QStringLiteral("%")}}) {
        QLineEdit* edit = Text(name, member);
        connect(edit, &QLineEdit::textEdited, this, [this] { cycle_->AmbientTyped(); });
        row(caption, edit, unit.isEmpty() ? nullptr : Caption(unit, box, "unit"));
    }
    // Where the values in use come from, and the way to set the place or type them.
    ambientSource_ = new QLabel(box);
    ambientSource_->setObjectName(QStringLiteral("AmbientSource_Label"));
    ambientSource_->setWordWrap(true);
    row(QStringLiteral("Source"), ambientSource_,
        Button(QStringLiteral("AmbientSource_Command"), QStringLiteral("Ambient values..."), [this] { AskAmbient(); }));
    // The ISA and test-stand boxes are unbound; their clicks go through SetUseIsa and
    // SetUseTestStand, and ShowInputs sets their state from useIsa and useTestStand.
    QLineEdit* isa = Text(QStringLiteral("ISA_CorrFakt_Text"), &StandInputs::isaFactor);
    useIsa_ = Check(QStringLiteral("Use_ISA_CorrFakt_Check"), QStringLiteral("Use ISA-CorrFactor"), nullptr);
    row(QStringLiteral("ISA factor"), isa, useIsa_);
    QLineEdit* standFactor = Text(QStringLiteral("TestStand_CorrFakt_Text"), &StandInputs::testStandFactor);
    useStand_ = Check(QStringLiteral("Use_TestStand_CorrFakt_Check"), QStringLiteral("Use TestStand-Faktor"), nullptr);
    row(QStringLiteral("Test-stand factor"), standFactor, useStand_);
    // The factors are recomputed when editing of either field ends. This runs after Text's own
    // editingFinished handler, connected earlier, has kept or undone the text.
    connect(isa, &QLineEdit::editingFinished, this, [this] { cycle_->UpdateCorrectionFactors(); });
    connect(standFactor, &QLineEdit::editingFinished, this, [this] { cycle_->UpdateCorrectionFactors(); });
    connect(useIsa_, &QCheckBox::clicked, this, [this](bool on) { cycle_->SetUseIsa(on); });
    connect(useStand_, &QCheckBox::clicked, this, [this](bool on) { cycle_->SetUseTestStand(on); });
    // Read-only fields are still bound, so ShowInputs copies the cycle's computed values into
    // them; the focus check there spares only editable fields.
    QLineEdit* total = Text(QStringLiteral("TotalFaktor_Text"), &StandInputs::totalFactor);
    total->setReadOnly(true);
    row(QStringLiteral("Total factor"), total);
    QLineEdit* rated = Text(QStringLiteral("RatedThrust_Text"), &StandInputs::ratedThrust);
    row(QStringLiteral("Rated thrust (N)"), rated);
    QLineEdit* ratedIsa = Text(QStringLiteral("RatedThrustISA_Text"), &StandInputs::ratedThrustIsa);
    QLineEdit* ratedCor = Text(QStringLiteral("RatedThrustCor_Text"), &StandInputs::ratedThrustCor);
    ratedIsa->setReadOnly(true);
    ratedCor->setReadOnly(true);
    row(QStringLiteral("ISA / COR thrust"), ratedIsa, ratedCor);
    weatherStatus_ = new QLabel(box);
    weatherStatus_->setObjectName(QStringLiteral("WeatherStatus_Label"));
    weatherStatus_->setWordWrap(true);
    weatherStatus_->setProperty("role", QStringLiteral("caption"));
    g->addWidget(weatherStatus_, r, 0, 1, 3);
    return box;
}

// The measurement inputs sit in a four-column grid. Samples_Text is read-only and shows the
// samples taken. Take Samples goes through SetTakeSamples, and its enabled state follows
// takeSamplesEnabled.
QWidget* TestRun::BuildMeasurement()
{
    auto* box = new QGroupBox(QStringLiteral("Measurement and sampling"), this);
    auto* g = new QGridLayout(box);
    g->addWidget(Caption(QStringLiteral("l (m)"), box), 0, 0);
    g->addWidget(Text(QStringLiteral("l_Text"), &StandInputs::l, 60), 0, 1);
    g->addWidget(Caption(QStringLiteral("Gear-ratio"), box), 0, 2);
    g->addWidget(Text(QStringLiteral("i_Text"), &StandInputs::i, 60), 0, 3);
    g->addWidget(Caption(QStringLiteral("Filter"), box), 1, 0);
    g->addWidget(Text(QStringLiteral("Filter_Text"), &StandInputs::filter, 60), 1, 1);
    g->addWidget(Caption(QStringLiteral("Tol(%)"), box), 1, 2);
    g->addWidget(Text(QStringLiteral("Tolerance_Text"), &StandInputs::tolerance, 60), 1, 3);
    g->addWidget(Caption(QStringLiteral("Samples"), box), 2, 0);
    g->addWidget(Text(QStringLiteral("NoOfSamples_Text"), &StandInputs::noOfSamples, 60), 2, 1);
    QLineEdit* taken = Text(QStringLiteral("Samples_Text"), &StandInputs::samples, 60);
    taken->setReadOnly(true);
    g->addWidget(Caption(QStringLiteral("taken"), box), 2, 2);
    g->addWidget(taken, 2, 3);
    takeSamples_ = Check(QStringLiteral("TakeSamples_Check"), QStringLiteral("Take Samples"), nullptr);
    connect(takeSamples_, &QCheckBox::clicked, this, [this](bool on) { cycle_->SetTakeSamples(on); });
    g->addWidget(takeSamples_, 3, 0, 1, 2);
    // Averaging and Auto Log are bound directly, so a click is written straight into the inputs.
    g->addWidget(Check(QStringLiteral("AveragingCheck"), QStringLiteral("Averaging"), &StandInputs::averaging), 3, 2, 1, 2);
    g->addWidget(Check(QStringLiteral("AutoLog_Check"), QStringLiteral("Auto Log"), &StandInputs::autoLog), 4, 0, 1, 2);
    g->addWidget(Button(QStringLiteral("Command19"), QStringLiteral("Log Data now"), [this] { cycle_->LogDataNow(); }), 4, 2, 1, 2);
    g->addWidget(Caption(QStringLiteral("Serial number"), box), 5, 0);
    // Its object name is the one the SerialNumberMissing handler looks up to give it focus.
    g->addWidget(Text(QStringLiteral("SerialNumberText"), &StandInputs::serialNumber, 110), 5, 1, 1, 2);
    auto* serial = new QHBoxLayout;
    serial->addWidget(Button(QStringLiteral("Command23"), QStringLiteral("Read"), [this] { cycle_->RequestSerialRead(); }));
    serial->addWidget(Button(QStringLiteral("Command22"), QStringLiteral("Set"), [this] { cycle_->RequestSerialWrite(); }));
    g->addLayout(serial, 5, 3);
    return box;
}

QWidget* TestRun::BuildSequencer()
{
    auto* box = new QGroupBox(QStringLiteral("Test run and procedures"), this);
    auto* g = new QGridLayout(box);
    g->addWidget(Caption(QStringLiteral("Idle Rpm"), box), 0, 0);
    g->addWidget(Text(QStringLiteral("IdleRpmText"), &StandInputs::idleRpm), 0, 1);
    g->addWidget(Caption(QStringLiteral("s"), box), 0, 2);
    g->addWidget(Text(QStringLiteral("IdleTimeText"), &StandInputs::idleTime, 40), 0, 3);
    g->addWidget(Caption(QStringLiteral("Max Rpm"), box), 1, 0);
    g->addWidget(Text(QStringLiteral("MaxRpmText"), &StandInputs::maxRpm), 1, 1);
    g->addWidget(Caption(QStringLiteral("s"), box), 1, 2);
    g->addWidget(Text(QStringLiteral("MaxRpmTimeText"), &StandInputs::maxRpmTime, 40), 1, 3);
    g->addWidget(Caption(QStringLiteral("Cycles"), box), 2, 0);
    g->addWidget(Text(QStringLiteral("CyclesText"), &StandInputs::cycles, 40), 2, 1);
    QLineEdit* left = Text(QStringLiteral("TestCyclesText"), &StandInputs::testCycles, 40);
    left->setReadOnly(true);
    g->addWidget(Caption(QStringLiteral("left"), box), 2, 2);
    g->addWidget(left, 2, 3);
    // ShowDisplay replaces this caption with testRunCaption on every refresh, and the same button
    // either starts or aborts the run through StartOrAbortTestRun.
    command8_ = Button(QStringLiteral("Command8"), QStringLiteral("Start TestRun"), [this] { cycle_->Sequencer().StartOrAbortTestRun(); });
    g->addWidget(command8_, 3, 0, 1, 4);

    g->addWidget(Caption(QStringLiteral("Test Rpm"), box), 4, 0);
    g->addWidget(Text(QStringLiteral("RpmSetText"), &StandInputs::rpmSet), 4, 1);
    g->addWidget(Button(QStringLiteral("Command14"), QStringLiteral("Set Rpm"), [this] { cycle_->Sequencer().SetRpm(); }), 4, 2, 1, 2);
    g->addWidget(Caption(QStringLiteral("Test %"), box), 5, 0);
    g->addWidget(Text(QStringLiteral("RpmPercText"), &StandInputs::rpmPerc), 5, 1);
    g->addWidget(Button(QStringLiteral("Command12"), QStringLiteral("Set %"), [this] { cycle_->Sequencer().SetPercent(); }), 5, 2, 1, 2);
    auto* steps = new QHBoxLayout;
    steps->addWidget(Button(QStringLiteral("Command10"), QStringLiteral("+"), [this] { cycle_->Sequencer().PercentUp(); }));
    steps->addWidget(Text(QStringLiteral("IncrPerc_Text"), &StandInputs::incrPerc, 34));
    steps->addWidget(Button(QStringLiteral("Command11"), QStringLiteral("-"), [this] { cycle_->Sequencer().PercentDown(); }));
    steps->addWidget(Text(QStringLiteral("DecrPerc_Text"), &StandInputs::decrPerc, 34));
    steps->addWidget(Button(QStringLiteral("Command17"), QStringLiteral("100%"), [this] { cycle_->Sequencer().Percent100(); }));
    steps->addWidget(Button(QStringLiteral("Command16"), QStringLiteral("0%"), [this] { cycle_->Sequencer().Percent0(); }));
    g->addLayout(steps, 6, 0, 1, 4);
    collect2_ = Button(QStringLiteral("Collect2PointData_Command"), QStringLiteral("Collect Idle/Max Data"),
                       [this] { cycle_->Sequencer().CollectIdleMax(); });
    collectIncr_ = Button(QStringLiteral("CollDataIncr_Command"), QStringLiteral("Collect data and Incr"),
                          [this] { cycle_->Sequencer().CollectAndIncrement(); });
    sweep_ = Button(QStringLiteral("Sweep_Command"), QStringLiteral("Sweep"), [this] { cycle_->Sequencer().Sweep(); });
    auto* procedures = new QHBoxLayout;
    procedures->addWidget(collect2_);
    procedures->addWidget(collectIncr_);
    g->addLayout(procedures, 7, 0, 1, 4);
    g->addWidget(sweep_, 8, 0, 1, 4);
    // Finds the engine buttons by object name across the whole window, including Command15 and
    // Command13 in the header. BuildHeader must therefore run before this; otherwise findChild
    // returns null for those two buttons.
    for (const char* name : {"Command8", "Command14", "Command12", "Command10", "Command11", "Command17", "Command16",
                             "Command15", "Command13"})
        engineButtons_ << findChild<QPushButton*>(QLatin1String(name));
    sequencerStatus_ = new QLabel(box);
    sequencerStatus_->setObjectName(QStringLiteral("SequencerStatus_Label"));
    sequencerStatus_->setWordWrap(true);
    sequencerStatus_->setProperty("role", QStringLiteral("caption"));
    g->addWidget(sequencerStatus_, 9, 0, 1, 4);
    // The stretch on the row after the status line keeps the sequencer's controls packed at the
    // top of the tall box.
    g->setRowStretch(10, 1);
    return box;
}

// Thirteen protocol-column boxes in a three-wide grid, after the fixed "S_Rpm1 +" caption in cell
// (0,0); each box writes its ColumnSelection member in the cycle's inputs.
QWidget* TestRun::BuildColumns()
{
    auto* box = new QGroupBox(QStringLiteral("Protocol columns"), this);
    auto* grid = new QGridLayout(box);
    struct Col {
        const char* name;
        const char* caption;
        bool ColumnSelection::*member;
    } cols[] = {{"TimeStampCheck", "TimeStamp", &ColumnSelection::timeStamp}, {"SeqNoCheck", "SeqNo", &ColumnSelection::seqNo},
                {"Rpm1Check", "Rpm1", &ColumnSelection::rpm1},               {"EgtCheck", "EGT", &ColumnSelection::egt},
                {"PumpCheck", "Pump", &ColumnSelection::pump},               {"ForceCheck", "F(N)", &ColumnSelection::force},
                {"ForceISACheck", "F_COR", &ColumnSelection::forceCor},      {"TorqueCheck", "Torq", &ColumnSelection::torque},
                {"Rpm2Check", "Rpm2", &ColumnSelection::rpm2},               {"TP2Check", "T-P2(W)", &ColumnSelection::tp2},
                {"FP2Check", "F-P2(W)", &ColumnSelection::fp2},              {"FlowCheck", "Flow", &ColumnSelection::flow},
                {"PressureCheck", "Pressure", &ColumnSelection::pressure}};
    grid->addWidget(Caption(QStringLiteral("S_Rpm1 +"), box), 0, 0);
    int n = 1;
    for (const Col& c : cols) {
        auto* check = new QCheckBox(QLatin1String(c.caption), box);
        check->setObjectName(QLatin1String(c.name));
        auto member = c.member;
        columns_.push_back({check, member});
        connect(check, &QCheckBox::clicked, this, [this, member](bool on) { cycle_->Inputs().columns.*member = on; });
        // n starts at 1 so that the caption keeps cell 0. The first box (n=1) goes to (0,1), the
        // third (n=3) to (1,0), and the thirteenth (n=13) to (4,1).
        grid->addWidget(check, n / 3, n % 3);
        ++n;
    }
    // After the loop n is 14, so row 14/3+1 = 5, one past the last used row 4, takes the stretch
    // and keeps the boxes at the top.
    grid->setRowStretch(n / 3 + 1, 1);
    return box;
}

QWidget* TestRun::BuildProtocol()
{
    auto* box = new QGroupBox(QStringLiteral("Protocol rows"), this);
    auto* row = new QHBoxLayout(box);
    rows_ = new QPlainTextEdit(box);
    rows_->setObjectName(QStringLiteral("ProtocolRows_Text"));
    rows_->setReadOnly(true);
    rows_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::TypeWriter);
    rows_->setFont(mono);
    // Tab stops are eight digits wide in the monospace font, so tab characters in the protocol
    // rows line up in columns.
    rows_->setTabStopDistance(QFontMetricsF(mono).horizontalAdvance(QStringLiteral("00000000")));
    rows_->setMinimumHeight(70);
    row->addWidget(rows_, 1);
    // The chart shares the bottom row with the rows pane at equal stretch.
    chart_ = new ThrustChart(box);
    row->addWidget(chart_, 1);
    return box;
}

// ---- binding ----------------------------------------------------------------------------------

void TestRun::ShowInputs()
{
    // Copies the cycle's inputs into every bound widget; it runs on InputsChanged, at construction
    // and in Load.
    const StandInputs& in = cycle_->Inputs();
    for (const TextBinding& b : texts_) {
        const QString& text = in.*(b.member);
        // A field the operator is typing in is left alone.
        if (b.edit->text() != text && !(b.edit->hasFocus() && !b.edit->isReadOnly()))
            b.edit->setText(text);
    }
    for (const CheckBinding& b : checks_)
        b.box->setChecked(in.*(b.member));
    for (const ColumnBinding& b : columns_)
        b.box->setChecked(in.columns.*(b.member));
    // The unbound boxes that mirror inputs are set by hand here; the instrument boxes are not,
    // since InstrumentClicked keeps them in line itself.
    takeSamples_->setChecked(in.takeSamples);
    takeSamples_->setEnabled(in.takeSamplesEnabled);
    useIsa_->setChecked(in.useIsa);
    useStand_->setChecked(in.useTestStand);
}

void TestRun::ShowDisplay()
{
    // Writes the cycle's display state to the widgets, finding each digit display by its name in
    // displays_.
    const StandDisplay& d = cycle_->Display();
    auto show = [this](const char* name, const QString& text) {
        if (NumLed* led = displays_.value(QLatin1String(name)))
            led->SetText(text == kNoFigure ? QStringLiteral("----") : text);
    };
    show("RPMNumLED", d.rpm);
    show("EGTNumLED", d.egt);
    show("FlowNumLED", d.flow);
    show("PumpNumLED", d.pump);
    show("PropNumLED", d.rpm2);
    show("ForceNumLED", d.force);
    show("PressureNumLED", d.pressure);
    show("TorqueNumLED", d.torque);
    show("TPow2NumLED", d.tp2);
    show("FPow2NumLED", d.fp2);
    show("MaxThrustNumLED", d.maxThrust);
    show("MaxRpmNumLED", d.maxRpm);
    show("MaxEGTNumLED", d.maxEgt);
    show("MaxPumpNumLED", d.maxPump);
    // correctionColour is an RGB value; the four displays holding corrected quantities take it as
    // their digit colour.
    const QColor corrected = QColor::fromRgb(d.correctionColour);
    for (const char* name : {"FPow2NumLED", "TorqueNumLED", "TPow2NumLED", "ForceNumLED"})
        displays_.value(QLatin1String(name))->SetDigitColour(corrected);
    turbineState_->setText(d.turbineState);
    ecuInfo_->setText(d.ecuInfo);
    engineType_->setText(d.engineType);
    date_->setText(d.date);
    stable_->SetOn(d.stable);
    forceLed0_->SetOn(d.forceLed[0]);
    forceLed1_->SetOn(d.forceLed[1]);
    staleLed_->SetOn(d.engineStale);
    forceFault_->SetOn(d.forceFault);
    pressureFault_->SetOn(d.pressureFault);
    torqueFault_->SetOn(d.torqueFault);
    instrumentFault_->setText(d.instrumentFault);
    weatherStatus_->setText(d.weatherStatus);
    ambientSource_->setText(d.ambientSource);
    sequencerStatus_->setText(d.sequencerStatus);
    command8_->setText(d.testRunCaption);
    // All nine engine buttons are disabled while anotherEcu is set; the F12 stop shortcut is not a
    // button and stays active.
    for (QPushButton* button : std::as_const(engineButtons_))
        button->setEnabled(!d.anotherEcu);
    // The three procedure buttons follow their own enable flags from the cycle.
    collect2_->setEnabled(d.collect2PointEnabled);
    collectIncr_->setEnabled(d.collectIncrEnabled);
    sweep_->setEnabled(d.sweepEnabled);
}

// The place kept in the settings (and fetched for at once), or the values typed by hand.
void TestRun::AskAmbient()
{
    // On accept with Place, the place is stored, the weather source points at it and a fetch
    // starts; with Typed, the three values go to the cycle. A cancelled dialog or any other choice
    // changes nothing.
    const StandInputs& in = cycle_->Inputs();
    AmbientDialog dialog(settings_.place, in.ambientTemp, in.ambientPressure, in.ambientHumidity, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.Chosen() == AmbientDialog::Choice::Place) {
        settings_.place = dialog.Place();
        StandSettings::StorePlace(context_.settings, *settings_.place);
        weather_->SetSource(settings_.weatherUrl, settings_.place);
        cycle_->Get_Weather();
    } else if (dialog.Chosen() == AmbientDialog::Choice::Typed) {
        cycle_->SetAmbientByHand(dialog.Temp(), dialog.Pressure(), dialog.Humidity());
    }
}

// ---- instruments --------------------------------------------------------------------------------

void TestRun::InstrumentClicked(int which, bool checked)
{
    // which indexes three parallel arrays: 0 force, 1 pressure, 2 torque. The same int is cast to
    // InstrumentPortSettings::Meter, so the index must follow that enum's order.
    QCheckBox* boxes[] = {useForce_, usePressure_, useTorque_};
    QLineEdit* ports[] = {forceCom_, pressureCom_, torqueCom_};
    bool StandInputs::*members[] = {&StandInputs::useForce, &StandInputs::usePressure, &StandInputs::useTorque};
    const auto meter = InstrumentPortSettings::Meter(which);
    if (checked) {
        // If the port in the field cannot be switched on, the box is unticked and the input is
        // recorded as off, so the cycle is never told an instrument is in use whose port failed.
        if (!portSettings_->SwitchOn(meter, ports[which]->text())) {
            boxes[which]->setChecked(false);
            checked = false;
        }
    } else {
        portSettings_->SwitchOff(meter);
    }
    // The input is written last, with the outcome of the switch rather than the raw click.
    cycle_->Inputs().*members[which] = checked;
}

void TestRun::ForcePortSetup()
{
    // The force timer stays stopped for the length of the port scan and is restarted before the
    // result is shown.
    const int forcePort = portSettings_->ForceComPort();
    forceTimer_->stop();
    // The port window is on the screen while the ports are tried.
    QPointer<QWidget> window = showForceSetup ? showForceSetup() : nullptr;
    const QList<int> unavailable = instruments_->ScanForcePorts(context_.channel.ComPort, forcePort);
    forceTimer_->start();
    if (!window)
        return;
    if (auto* options = window->findChild<PortOptions*>()) {
        // Only ports 1 to 10 are marked; a port in the unavailable list outside that range has no
        // effect here.
        for (int port = 1; port <= 10; ++port)
            options->SetAvailable(port, !unavailable.contains(port));
    }
}

// ---- load and unload ----------------------------------------------------------------------------

void TestRun::Load()
{
    // Runs once per window; a second call returns at once.
    if (loaded_)
        return;
    loaded_ = true;
    // A console for the stand as large as its panes want, never larger than the screen (with
    // room for the frame).
    const QRect area = AvailableAreaFor(this);
    // Example: a size hint of 1200x700 becomes 1300x760; on a 1280x1024 available area it is then
    // bounded by 1264x976 and ends at 1264x760.
    QSize size = sizeHint().expandedTo(QSize(1300, 760));
    if (area.isValid())
        size = size.boundedTo(area.size() - QSize(16, 48));
    resize(size);
    KeepOnScreen(this);
    // The port fields are filled before the instruments are switched on below, because
    // InstrumentClicked reads the port from these fields.
    forceCom_->setText(portSettings_->PortText(InstrumentPortSettings::Force));
    torqueCom_->setText(portSettings_->PortText(InstrumentPortSettings::Torque));
    pressureCom_->setText(portSettings_->PortText(InstrumentPortSettings::Pressure));
    cycle_->Load();
    // Every opening starts with all three instruments on and the new force meter selected.
    useNewForce_->setChecked(true);
    cycle_->Inputs().useNewForce = true;
    instruments_->SetNewForceMeter(true);
    // InstrumentClicked switches each port on, so an instrument whose port fails ends unticked
    // despite setChecked(true).
    for (QCheckBox* box : {useForce_, usePressure_, useTorque_}) {
        box->setChecked(true);
        InstrumentClicked(box == useForce_ ? 0 : box == usePressure_ ? 1 : 2, true);
    }
    // Shows what cycle_->Load and the instrument switching have put into the inputs.
    ShowInputs();
    labelPrinter_->Fill(printSystem_->Queues(), settings_.labelPrinter);
    // The report's limits line carries the ECU's limits from the start, not only after a
    // collection procedure.
    cycle_->Sequencer().RequestEngineLimits();
    forceTimer_->start();
    // The cycle starts last, once the ports, inputs and timer are all in place.
    cycle_->Start();
}

void TestRun::Unload()
{
    // Runs once; closeEvent relies on unloaded_ to accept a later close without questions.
    if (unloaded_)
        return;
    unloaded_ = true;
    forceTimer_->stop();
    cycle_->Stop();
    // The ports are closed only after the cycle has stopped, so no tick reads from a closed port.
    instruments_->CloseForceComPort();
    instruments_->CloseTorqueComPort();
    instruments_->ClosePressureComPort();
    // Port texts are stored only if Load ran; before Load the fields were never filled from the
    // settings and hold nothing.
    if (loaded_)
        portSettings_->StoreAtUnload(forceCom_->text(), torqueCom_->text(), pressureCom_->text());
    Q_EMIT Unloaded();
}

// A message of the cycle, shown without a modal loop: the ticks go on while it is open, and the
// window's buttons (the stop among them) stay usable. The same text is not shown twice at once.
void TestRun::ShowNotice(const QString& text)
{
    // Only a visible box with the same text blocks a new one. A box closed with Ok is deleted
    // through WA_DeleteOnClose, so findChildren no longer finds it.
    for (const QMessageBox* open : findChildren<QMessageBox*>(QStringLiteral("StandNoticeBox")))
        if (open->isVisible() && open->text() == text)
            return;
    auto* box = new QMessageBox(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("StandNoticeBox"));
    StyleMessageBox(*box, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the notice does not block the cycle's ticks or the window's buttons.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool TestRun::MayLeave()
{
    // A stop signal ends the program without a question: nobody may be there to answer.
    if (context_.host && context_.host->EndingQuietly())
        return true;
    const QString atSpeed = QStringLiteral("A test run or procedure is active, or the engine was set above idle.");
    const int unsaved = protocol_.UnsavedRows();
    // Only a loaded window can report the engine at speed.
    const bool leaveAtSpeed = loaded_ && cycle_->EngineAtSpeed();
    // Three cases: nothing unsaved and idle leaves at once; nothing unsaved at speed asks Yes/No
    // with No as the default; any unsaved rows lead to the save question below.
    if (unsaved == 0) {
        if (!leaveAtSpeed)
            return true;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Test Run"),
                        atSpeed + QStringLiteral("\nLeave the test stand and bring the engine to idle?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("LeaveAtSpeedBox"));
        StyleMessageBox(box, this);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    // One question for both: the rows not saved and, where it applies, the engine at speed.
    QString text = unsaved == 1 ? QStringLiteral("1 protocol row has not been saved.")
                                : QStringLiteral("%1 protocol rows have not been saved.").arg(unsaved);
    if (leaveAtSpeed)
        text = atSpeed + QStringLiteral("\nLeaving the test stand brings the engine to idle.\n\n") + text;
    text += QStringLiteral("\n\nSave the protocol before leaving the test stand?");
    // Loops until the operator cancels, discards, or a save succeeds; a cancelled file dialog or a
    // failed save, which is reported, returns to the question.
    for (;;) {
        switch (AskSaveOnClose(this, QStringLiteral("LeaveUnsavedBox"), text)) {
        case CloseAnswer::Cancel: return false;
        case CloseAnswer::Discard: return true;
        case CloseAnswer::Save: break;
        }
        // The proposed name is the protocol's date-based name with ".log", placed in the protocol
        // save folder.
        const QString proposed = QDir(TestProtocol::SaveFolder())
                                     .filePath(TestProtocol::ProposedFileName(QDateTime::currentDateTime()) + QStringLiteral(".log"));
        const QString path = askProtocolPath ? askProtocolPath(proposed) : QString();
        if (path.isEmpty())
            continue; // no file chosen: asked again, nothing lost
        if (protocol_.Save(path))
            return true;
        context_.notifier.Message(QStringLiteral("The protocol could not be saved to %1.").arg(QDir::toNativeSeparators(path)),
                                  QStringLiteral("Test Run"));
    }
}

void TestRun::closeEvent(QCloseEvent* event)
{
    // Once Unload has run, a close is accepted without questions, so a second close request, such
    // as the queued one from the cycle, goes through.
    if (unloaded_) {
        event->accept();
        return;
    }
    if (!MayLeave()) {
        event->ignore();
        return;
    }
    // The leave lines are taken from the cycle before Unload stops it; a window that was never
    // loaded sends none.
    const QList<LineStep> steps = SendSteps(loaded_ ? cycle_->LeaveCommands() : QStringList());
    // Records whether this close runs while a tick of the cycle is on the stack, before Unload
    // stops the cycle.
    const bool inTick = cycle_->InTick();
    Unload();
    event->accept();
    // The leave lines go out on the line behind the window, before the connection check resumes,
    // and the window goes, once no tick of its cycle is on the stack; a read of that tick still
    // in flight ends at once.
    if (inTick) {
        // The host, when there is one, is told first that this window is leaving.
        if (context_.host)
            context_.host->BeginLeave(this);
        // The queued single-shot connection runs once, after the tick has returned to the event
        // loop, so LeaveWindow and deleteLater happen once and outside the tick.
        connect(cycle_.get(), &StandCycle::TickFinished, this, [this, steps] {
            LeaveWindow(context_, this, steps);
            deleteLater();
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    } else {
        LeaveWindow(context_, this, steps);
        deleteLater();
    }
}

// The values measured since the window opened, as CSV (UTF-8).
void TestRun::ExportCsv()
{
    // The proposed name is the protocol's date-based name with ".csv" in the protocol save folder;
    // an empty answer cancels the export.
    const QString proposed = QDir(TestProtocol::SaveFolder())
                                 .filePath(TestProtocol::ProposedFileName(QDateTime::currentDateTime()) + QStringLiteral(".csv"));
    const QString path = askCsvPath ? askCsvPath(proposed) : QString();
    if (path.isEmpty())
        return;
    const StandInputs& in = cycle_->Inputs();
    // The ambient texts are in the locale's form; the CSV has "." decimals throughout.
    const auto point = [](const QString& text) {
        const std::optional<double> value = LocaleNumber(text);
        return value ? QString::number(*value, 'g', 12) : QString();
    };
    const AmbientInUse ambient{point(in.ambientTemp), point(in.ambientPressure), point(in.ambientHumidity),
                               cycle_->Display().ambientSource};
    QString error;
    // A failed write is reported with the path and the writer's error text; on success nothing is
    // said.
    if (!WriteWholeFile(path, MeasuredCsv(measured_, ambient).toUtf8(), &error))
        context_.notifier.Message(QStringLiteral("The values could not be written to %1: %2")
                                      .arg(QDir::toNativeSeparators(path), error),
                                  QStringLiteral("Test Run"));
}

// ---- printing -----------------------------------------------------------------------------------

PrintValues TestRun::PrintData() const { return CollectPrintValues(*cycle_, *standProtocol_, context_.identity.EcuType); }

void TestRun::UsePrintSystem(std::unique_ptr<PrintSystem> system)
{
    // Replaces the print system and refills the label printer list from its queues, passing the
    // stored label printer name.
    printSystem_ = std::move(system);
    labelPrinter_->Fill(printSystem_->Queues(), settings_.labelPrinter);
}

void TestRun::PrintReport()
{
    // reportPrinter is handed over by reference and set by the dialog to the printer chosen; the
    // settings are written only when it changed.
    const QString before = settings_.reportPrinter;
    PrintReportWithDialog(this, PrintData(), context_.notifier, *printSystem_, settings_.reportPrinter, askReportPrinter);
    if (settings_.reportPrinter != before)
        StandSettings::StorePrinters(context_.settings, settings_);
}

void TestRun::PrintLabel()
{
    const PrintValues values = PrintData();
    // A fresh add-in is built for each label, for the stored label queue; an empty name gives the
    // first LabelWriter of the print system.
    CupsLabelAddIn addIn(*printSystem_, settings_.labelPrinter);
    addIn.SetJobTitle(LabelJobTitle(values));
    // The label printing's messages are collected here and passed to the real notifier only after
    // the printer list has been refilled and the outcome shown.
    RecordingNotifier said;
    const LabelOutcome outcome = stand::PrintLabel(addIn, settings_.labelLayout, values, said);
    // The list as the print system has it now, and under it where the label went or why not.
    labelPrinter_->Fill(printSystem_->Queues(), settings_.labelPrinter);
    // After a print, the line under the list shows the add-in's destination; otherwise it shows
    // the add-in's problem, when there is one.
    if (outcome == LabelOutcome::Printed)
        labelPrinter_->Tell(QStringLiteral("Last label: ") + addIn.Destination());
    else if (!addIn.Problem().isEmpty())
        labelPrinter_->Tell(addIn.Problem());
    for (const QString& text : said.messages)
        context_.notifier.Message(text);
}

} // namespace corvane
