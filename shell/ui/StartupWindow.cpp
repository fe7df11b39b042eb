/*
 * Builds and runs the main window: a menu bar, a head with the logo and connection texts, the
 * engine pictures beside a column of six working-window buttons, the channel's last lines and a
 * status line. The buttons come from the kButtons table. Each click goes through
 * OpenWorkingWindow, which takes the line from WorkingWindowHost, waits until the line is free,
 * then shows the window made by the factory registered for that button, or a PlaceholderWindow
 * when none is registered. Secondary windows are made on demand through the make* hooks and kept
 * in QPointer slots by ShowSingle. The host's ButtonsEnabledChanged and the LinkStatus and
 * CommandChannel signals keep buttons, menu entries and texts current. closeEvent asks before
 * ending with the engine under PC control, and closes each working window before quitting.
 */
#include "shell/ui/StartupWindow.h"

#include "common/Modes.h"
#include "link/CommandChannel.h"
#include "link/EngineTypes.h"
#include "shell/LinkStatus.h"
#include "shell/ShellRuntime.h"
#include "session/WorkingWindowHost.h"
#include "shell/ui/PictureBox.h"
#include "shell/ui/PlaceholderWindow.h"
#include "shell/ui/ProtocolWindow.h"
#include "link/ui/RS232InfoWindow.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

// The pictures are compiled into the static window library; make sure they are registered.
static void InitShellResources() { Q_INIT_RESOURCE(Shell); }

namespace corvane {

namespace {

// Each row of the button table: name is the button's object name and the key its working window is
// registered under. The window fields are used only for the PlaceholderWindow shown when no
// factory is registered.
struct ButtonInfo {
    const char* name;
    const char* caption;
    const char* windowName;
    const char* windowCaption;
    const char* capability;
};

// Table order gives the order of the button column and of ButtonNames.
const ButtonInfo kButtons[] = {
    {"Test", "Show Real Values", "IstWerte", "Live Values",
     "Shows the engine's live values on gauges and running charts, and drives the engine from the PC."},
    {"Command1", "Log Data Screen", "FlightData", "Flight Data",
     "Downloads the ECU's flight data log and shut-down record, saves them as *.log files and plots them."},
    {"Command2", "ECU Parameter Edit", "MenuEdit", "ECU Parameter Edit",
     "Reads and edits the ECU's parameter menus with range checks."},
    {"Command3", "Show ECU Settings", "Statistic", "ECU Settings",
     "Lists the ECU's configuration and run statistics and prints them."},
    {"Command4", "ECU System Control", "SaveECU2Disk", "ECU System Control",
     "Saves the ECU configuration to a file, loads it back with a verification report, and sends "
     "service commands."},
    {"Command5", "TestRun", "TestRun", "Test Run",
     "Runs acceptance tests on the engine test stand with its force, pressure and torque instruments."},
};

// A linear search by object name. It returns null for a name not in the table, which makes
// OpenWorkingWindow return null.
const ButtonInfo* FindButton(const QString& name)
{
    for (const ButtonInfo& info : kButtons) {
        if (name == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

QLabel* MakeLabel(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

const QStringList& StartupWindow::ButtonNames()
{
    // The list is built once, on the first call, from the table's names.
    static const QStringList names = [] {
        QStringList list;
        for (const ButtonInfo& info : kButtons)
            list << QString::fromLatin1(info.name);
        return list;
    }();
    return names;
}

const QStringList& StartupWindow::PictureNames() { return EnginePictureNames(); }

StartupWindow::StartupWindow(ShellRuntime& runtime, QWidget* parent) : QMainWindow(parent), runtime_(runtime)
{
    // The resources are registered before any ":/shell/..." path below is loaded.
    InitShellResources();
    setObjectName(QStringLiteral("Startup"));
    setWindowTitle(QStringLiteral("Corvane for Windows"));
    setWindowIcon(QIcon(QStringLiteral(":/shell/emblem.svg")));
    BuildMenus();
    BuildCentre();
    BuildStatusLine();

    CommandChannel& channel = runtime_.Channel();
    connect(&channel, &CommandChannel::InfoTextChanged, infoLabel_, [this](const QString& text) {
        infoLabel_->setText(text);
        // The info label is styled only while it holds text; an empty text drops the style.
        infoLabel_->setStyleSheet(text.isEmpty() ? QString() : QStringLiteral("color: #b02a2a; font-weight: bold;"));
    });
    connect(&channel, &CommandChannel::SentTextChanged, sentLabel_, &QLabel::setText);
    connect(&channel, &CommandChannel::ReceivedTextChanged, receivedLabel_, &QLabel::setText);
    // Each new block on the channel shows the RS232 info window, making it first if needed.
    connect(&channel, &CommandChannel::BlockStarted, this, [this] { ShowRS232Info(); });
    // Loaded hidden from the start, so that it has the counts and last lines when shown.
    rs232Info_ = new RS232InfoWindow(channel, this);
    connect(&runtime_.Host(), &WorkingWindowHost::ButtonsEnabledChanged, this, &StartupWindow::SetButtonsEnabled);
    connect(&runtime_.Status(), &LinkStatus::Changed, this, &StartupWindow::RefreshStatusLine);
    connect(&runtime_.Host(), &WorkingWindowHost::ConnectionCheckRunningChanged, this,
            &StartupWindow::RefreshStatusLine);
    // The status line is filled once now, since its signals report only changes.
    RefreshStatusLine();
}

StartupWindow::~StartupWindow()
{
    // Working windows are children: their going must not reach the buttons going with them.
    disconnect(&runtime_.Host(), nullptr, this, nullptr);
    // Each working window that still exists is given back to the host before the children, these
    // windows among them, are deleted.
    for (auto& entry : working_) {
        if (entry.window)
            runtime_.Host().GiveBack(entry.window);
    }
}

void StartupWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("Datei"));
    QAction* print = file->addAction(QStringLiteral("Setup Printer"), this, &StartupWindow::SetupPrinter);
    print->setObjectName(QStringLiteral("Drucken"));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("EXIT"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("EXIT"));

    QMenu* settings = menuBar()->addMenu(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("Einstellungen"));
    // This action and the pilot name action below follow the host's button state: they are enabled
    // exactly when the working-window buttons are.
    QAction* com = settings->addAction(QStringLiteral("COM-Settings"), this, [this] { ShowPortSetup(); });
    com->setObjectName(QStringLiteral("COM_Einstellungen"));
    // Changing or searching the port under a working window would pull the line from under it.
    connect(&runtime_.Host(), &WorkingWindowHost::ButtonsEnabledChanged, com, &QAction::setEnabled);
    QAction* pilot = settings->addAction(QStringLiteral("Set Pilot name"), this, [this] { ShowPilotForm(); });
    pilot->setObjectName(QStringLiteral("Pilot_Name"));
    // The pilot name is read and written over the same line.
    connect(&runtime_.Host(), &WorkingWindowHost::ButtonsEnabledChanged, pilot, &QAction::setEnabled);
    QAction* wireless = settings->addAction(QStringLiteral("Set Skyrelay adress"), this, [this] {
        // Without a makeWireless factory, a PlaceholderWindow named "SetWireless" stands in.
        ShowSingle(wireless_, makeWireless ? makeWireless : [](QWidget* owner) -> QWidget* {
            return new PlaceholderWindow(QStringLiteral("SetWireless"), QStringLiteral("Skyrelay Address"),
                                         QStringLiteral("Reads and sets the address of the wireless serial modem "
                                                        "that links the PC to the ECU."),
                                         owner);
        });
    });
    wireless->setObjectName(QStringLiteral("SetWirelessAdress"));

    QAction* about = menuBar()->addAction(QStringLiteral("About"), this, [this] { ShowAbout(); });
    about->setObjectName(QStringLiteral("About"));
}

void StartupWindow::BuildCentre()
{
    auto* centre = new QWidget(this);
    auto* outer = new QVBoxLayout(centre);
    outer->setContentsMargins(16, 12, 16, 8);
    outer->setSpacing(10);

    // Head: logo on the left, connection and identity texts beside it.
    auto* head = new QHBoxLayout;
    head->setSpacing(18);
    // Clicking the logo opens the About window, like the menu entry does.
    auto* logo = new PictureBox(QStringLiteral(":/shell/logo.svg"), centre);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setFixedSize(234, 65);
    logo->setCursor(Qt::PointingHandCursor);
    logo->setToolTip(QStringLiteral("About Corvane"));
    connect(logo, &PictureBox::Clicked, this, [this] { ShowAbout(); });
    head->addWidget(logo, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    ecuFound_ = MakeLabel(QStringLiteral("ECU_Found"), QStringLiteral("ECU_FOUND"), centre);
    QFont foundFont = ecuFound_->font();
    foundFont.setPointSizeF(foundFont.pointSizeF() * 1.35);
    foundFont.setBold(true);
    ecuFound_->setFont(foundFont);
    ecuInfo_ = MakeLabel(QStringLiteral("ECUInfo"), QStringLiteral("Info:"), centre);
    ecuInfo_->setWordWrap(true);
    ecuInfo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The info label keeps room for two lines of text even when it holds one.
    ecuInfo_->setMinimumHeight(ecuInfo_->fontMetrics().lineSpacing() * 2);
    ecuInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note_ = MakeLabel(QStringLiteral("ControlNote"), QString(), centre);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #b07a10; font-weight: bold;"));
    // The note is hidden until ShowNote gets a non-empty text.
    note_->hide();
    texts->addWidget(ecuFound_);
    texts->addWidget(ecuInfo_);
    texts->addWidget(note_);
    texts->addStretch();
    head->addLayout(texts, 1);
    outer->addLayout(head);

    auto* rule = new QFrame(centre);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    outer->addWidget(rule);

    // Body: the engine picture on the left, the six buttons on the right.
    auto* body = new QHBoxLayout;
    body->setSpacing(18);
    auto* engine = new QFrame(centre);
    engine->setObjectName(QStringLiteral("EnginePictureFrame"));
    engine->setFrameShape(QFrame::NoFrame);
    engine->setMinimumSize(420, 230);
    auto* engineLayout = new QVBoxLayout(engine);
    engineLayout->setContentsMargins(0, 0, 0, 0);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(8);
    // One hidden picture box is made per engine picture name, all in one row with the no-picture
    // label; ShowEnginePictures decides which of them are shown.
    for (const QString& name : PictureNames()) {
        auto* picture = new PictureBox(QStringLiteral(":/shell/%1.svg").arg(name), engine);
        picture->setObjectName(name);
        picture->setVisible(false);
        pictureRow->addWidget(picture, 1);
        pictures_.insert(name, picture);
    }
    noPicture_ = new QLabel(QStringLiteral("No engine type reported"), engine);
    noPicture_->setObjectName(QStringLiteral("NoEnginePicture"));
    noPicture_->setAlignment(Qt::AlignCenter);
    noPicture_->setStyleSheet(QStringLiteral("color: #8a96a3; background: #f7f9fb; border: 1px solid #c9d1d9; "
                                             "border-radius: 10px;"));
    pictureRow->addWidget(noPicture_, 1);
    engineLayout->addLayout(pictureRow, 1);
    pilotName_ = MakeLabel(QStringLiteral("PilotName"), QStringLiteral("----"), engine);
    pilotName_->setAlignment(Qt::AlignCenter);
    engineLayout->addWidget(pilotName_);
    body->addWidget(engine, 1);

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(8);
    for (const ButtonInfo& info : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(info.caption), centre);
        button->setObjectName(QString::fromLatin1(info.name));
        button->setMinimumSize(190, 34);
        const QString name = button->objectName();
        // The name is captured by value, so each button opens its own working window.
        connect(button, &QPushButton::clicked, this, [this, name] { OpenWorkingWindow(name); });
        buttonColumn->addWidget(button);
        buttons_.insert(name, button);
    }
    buttonColumn->addStretch();
    body->addLayout(buttonColumn);
    outer->addLayout(body, 1);

    // Channel texts: last error, last sent and received line (the latter two with the protocol
    // display switched on in the About window).
    auto* channelRow = new QGridLayout;
    channelRow->setHorizontalSpacing(12);
    infoLabel_ = MakeLabel(QStringLiteral("RS232InfoL"), QStringLiteral("----"), centre);
    infoLabel_->setStyleSheet(QStringLiteral("color: #8a96a3;"));
    sentLabel_ = MakeLabel(QStringLiteral("RS232_S_Txt"), QString(), centre);
    receivedLabel_ = MakeLabel(QStringLiteral("RS232_R_Txt"), QString(), centre);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    // The channel lines use a monospace font at 0.9 of the window's size: 10 pt gives 9 pt.
    mono.setPointSizeF(font().pointSizeF() * 0.9);
    sentLabel_->setFont(mono);
    receivedLabel_->setFont(mono);
    for (QLabel* label : {infoLabel_, sentLabel_, receivedLabel_})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // long lines never widen the window
    channelRow->addWidget(infoLabel_, 0, 0);
    channelRow->addWidget(sentLabel_, 0, 1);
    channelRow->addWidget(receivedLabel_, 0, 2);
    channelRow->setColumnStretch(0, 2);
    channelRow->setColumnStretch(1, 3);
    channelRow->setColumnStretch(2, 3);
    outer->addLayout(channelRow);

    setCentralWidget(centre);
}

void StartupWindow::BuildStatusLine()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("LinkStatusBar"));
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid #d5dbe1; } QStatusBar::item { border: none; }"));
    bool first = true;
    // Every label after the first gets a vertical separator before it. Only the error label has
    // stretch 1, so it takes the spare width.
    auto add = [&](const QString& name, int stretch) {
        auto* label = new QLabel(bar);
        label->setObjectName(name);
        label->setContentsMargins(8, 2, 8, 2);
        if (!first) {
            auto* separator = new QFrame(bar);
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            bar->addWidget(separator);
        }
        first = false;
        bar->addWidget(label, stretch);
        return label;
    };
    statusState_ = add(QStringLiteral("StatusState"), 0);
    statusPort_ = add(QStringLiteral("StatusPort"), 0);
    statusBaud_ = add(QStringLiteral("StatusBaud"), 0);
    statusError_ = add(QStringLiteral("StatusError"), 1);
    statusError_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusError_->setTextInteractionFlags(Qt::TextSelectableByMouse); // a port diagnosis has a command to copy
    statusCheck_ = new QLabel(bar);
    statusCheck_->setObjectName(QStringLiteral("StatusCheck"));
    statusCheck_->setContentsMargins(8, 2, 16, 2);
    // The check label is a permanent widget, so it sits at the bar's right end.
    bar->addPermanentWidget(statusCheck_);
}

void StartupWindow::RefreshStatusLine()
{
    const LinkStatus& status = runtime_.Status();
    statusPort_->setText(status.PortText());
    statusBaud_->setText(status.BaudText());
    statusState_->setText(status.StateText());
    QString colour = QStringLiteral("#6b7680");
    // The order matters: Connected with silence is tested before plain Connected. Connected with 5
    // silent seconds gives #b02a2a, Connected with 0 gives #1d7a34, NotFound and DeviceLost give
    // #b02a2a, and any other state keeps #6b7680.
    if (status.CurrentState() == LinkStatus::State::Connected && status.SilentSeconds() > 0)
        colour = QStringLiteral("#b02a2a");
    else if (status.CurrentState() == LinkStatus::State::Connected)
        colour = QStringLiteral("#1d7a34");
    else if (status.CurrentState() == LinkStatus::State::NotFound
             || status.CurrentState() == LinkStatus::State::DeviceLost)
        colour = QStringLiteral("#b02a2a");
    statusState_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; padding: 0 8px 0 8px;").arg(colour));
    statusError_->setText(status.ErrorText());
    // The short error text is shown, and its detail appears only in the tooltip.
    statusError_->setToolTip(status.ErrorDetail());
    const bool checking = runtime_.Host().ConnectionCheckRunning();
    statusCheck_->setText(checking ? QStringLiteral("Check every 2 s") : QStringLiteral("Check paused"));
    statusCheck_->setStyleSheet(checking ? QStringLiteral("color: #6b7680; padding: 0 14px 0 8px;")
                                         : QStringLiteral("color: #b07a10; padding: 0 14px 0 8px;"));
    statusCheck_->setToolTip(checking ? QStringLiteral("The connection to the ECU is checked every 2 seconds")
                                      : QStringLiteral("The connection check is paused while a window uses the "
                                                       "line; the port settings or a working window resume it"));
}

void StartupWindow::SetButtonsEnabled(bool enabled)
{
    for (QPushButton* button : std::as_const(buttons_))
        button->setEnabled(enabled);
}

void StartupWindow::RegisterWorkingWindow(const QString& buttonName, WindowFactory create, AfterOpen afterOpen)
{
    // operator[] creates the entry when the name is new. Registering a name again replaces both
    // functions but keeps any window the entry already holds.
    WorkingEntry& entry = working_[buttonName];
    entry.create = std::move(create);
    entry.afterOpen = std::move(afterOpen);
}

QWidget* StartupWindow::WorkingWindow(const QString& buttonName) const
{
    const auto it = working_.constFind(buttonName);
    // Returns null both for an unregistered name and for a window that has been deleted, since the
    // entry holds a QPointer.
    return it == working_.cend() ? nullptr : it->window.data();
}

QWidget* StartupWindow::OpenWorkingWindow(const QString& buttonName, const AfterOpen& then)
{
    const ButtonInfo* info = FindButton(buttonName);
    QPushButton* button = buttons_.value(buttonName);
    // Only names that are in the table and have a button open anything.
    if (!info || !button)
        return nullptr;
    // The button takes the line at once (check stopped, buttons locked); the window is created
    // and shown once a check that may still be on the line has finished, since a window may
    // talk to the ECU as it loads.
    if (!runtime_.Host().TakeOver(button))
        return nullptr;
    // Filled when the window opens; it opens at once unless a check is running.
    auto opened = std::make_shared<QPointer<QWidget>>();
    // The callback may run later, so it holds the main window through a QPointer and returns at
    // once if the main window is gone.
    runtime_.Host().WhenLineFree([this, buttonName, button, info, opened, then, alive = QPointer<QWidget>(this)] {
        if (!alive)
            return;
        WorkingEntry& entry = working_[buttonName];
        // A window still alive from an earlier opening is reused. One deleted on close leaves the
        // QPointer null, so a new one is made.
        if (!entry.window) {
            entry.window = entry.create ? entry.create(this)
                                        : new PlaceholderWindow(QString::fromLatin1(info->windowName),
                                                                QString::fromLatin1(info->windowCaption),
                                                                QString::fromLatin1(info->capability), this);
        }
        QPointer<QWidget> window = entry.window;
        // If no window was made or the host refuses the hand-over, the line the button took is
        // given back and nothing is shown.
        if (!window || !runtime_.Host().Handover(button, window)) {
            runtime_.Host().GiveBack(button);
            return;
        }
        *opened = window;
        // Opening "Command1" closes the RS232 info window first.
        if (buttonName == QLatin1String("Command1") && rs232Info_)
            rs232Info_->close();
        window->show();
        window->raise();
        window->activateWindow();
        // afterOpen, the registered load step, runs before the caller's then; both run after the
        // window is shown.
        if (entry.afterOpen)
            entry.afterOpen(window);
        if (then && window)
            then(window);
    });
    // Returns null unless the window opened at once inside WhenLineFree. When the line was busy
    // the window comes later, so callers that need it pass then instead.
    return *opened;
}

void StartupWindow::SetConnectionTexts(const QString& found, const QString& info, const QString& pilot)
{
    ecuFound_->setText(found);
    QString colour;
    // The colour depends on how the text starts: "ECU con..." and "ECU not..." get their colours,
    // and any other text, such as "Device lost on COM3...", gets no style.
    if (found.startsWith(QLatin1String("ECU con")))
        colour = QStringLiteral("#1d7a34");
    else if (found.startsWith(QLatin1String("ECU not")))
        colour = QStringLiteral("#b02a2a");
    ecuFound_->setStyleSheet(colour.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(colour));
    ecuInfo_->setText(info);
    pilotName_->setText(pilot);
}

void StartupWindow::ShowEnginePictures(const QStringList& visibleNames, const QString& engineType)
{
    bool any = false;
    // Names in visibleNames that have no picture box are ignored. If none matches a box, the
    // no-picture label shows instead: with an empty list and engine type T, it reads "No picture
    // for engine type T".
    for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it) {
        const bool visible = visibleNames.contains(it.key());
        it.value()->setVisible(visible);
        any = any || visible;
    }
    noPicture_->setText(engineType.isEmpty() ? QStringLiteral("No engine type reported")
                                             : QStringLiteral("No picture for engine type %1").arg(engineType));
    noPicture_->setVisible(!any);
}

QStringList StartupWindow::VisibleEnginePictures() const
{
    QStringList names;
    for (const QString& name : PictureNames()) {
        // isHidden follows the explicit setVisible calls of ShowEnginePictures even while the main
        // window itself is hidden, when isVisible would be false for every picture. Every picture
        // name has a box made in BuildCentre.
        if (!pictures_.value(name)->isHidden())
            names << name;
    }
    return names;
}

void StartupWindow::ApplyModeVisibility(int masterMode)
{
    // Each button follows one bit of masterMode: Command4 the master bit, Command5 the test bit. A
    // mode with neither bit hides both buttons.
    buttons_.value(QStringLiteral("Command4"))->setVisible((masterMode & Modes::kMasterBit) != 0);
    buttons_.value(QStringLiteral("Command5"))->setVisible((masterMode & Modes::kTestBit) != 0);
}

QWidget* StartupWindow::ShowSingle(QPointer<QWidget>& slot, const std::function<QWidget*(QWidget*)>& make)
{
    // A slot whose window was deleted is null again, so the window is remade on demand. No
    // factory, or a factory that returns null, gives null and shows nothing.
    if (!slot) {
        if (!make)
            return nullptr;
        slot = make(this);
    }
    if (!slot)
        return nullptr;
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

QWidget* StartupWindow::ShowAbout() { return ShowSingle(about_, makeAbout); }

QWidget* StartupWindow::ShowAddressSelector()
{
    QWidget* selector = ShowSingle(selector_, makeAddressSelector);
    // The selector is placed beside the main window each time it is shown, even when it was
    // already open.
    PlaceAddressSelectorBeside(this);
    return selector;
}

void StartupWindow::PlaceAddressSelectorBeside(const QWidget* anchor)
{
    if (!selector_ || !anchor)
        return;
    const QRect frame = anchor->frameGeometry();
    // The selector goes 10 px right of the anchor's frame, level with its top: an anchor frame at
    // x 0 and 900 wide puts it at x 910, and KeepOnScreen then adjusts that position.
    selector_->move(frame.left() + frame.width() + 10, frame.top());
    KeepOnScreen(selector_);
}

void StartupWindow::CloseAddressSelector()
{
    if (selector_)
        selector_->close();
}

QWidget* StartupWindow::ShowPortSetup()
{
    // PortSetupShown is emitted only when the window was not visible before, so raising an open
    // window does not start the setup again.
    const bool wasVisible = portSetup_ && portSetup_->isVisible();
    QWidget* window = ShowSingle(portSetup_, makePortSetup);
    if (window && !wasVisible)
        Q_EMIT PortSetupShown(window);
    return window;
}
QWidget* StartupWindow::ShowPilotForm() { return ShowSingle(pilotForm_, makePilotForm); }
QWidget* StartupWindow::ShowProtocol()
{
    return ShowSingle(protocol_, [this](QWidget* owner) -> QWidget* {
        return new ProtocolWindow(runtime_.Protocol(), runtime_.Notify(), owner);
    });
}

QWidget* StartupWindow::ShowRS232Info()
{
    return ShowSingle(rs232Info_, [this](QWidget* owner) -> QWidget* {
        return new RS232InfoWindow(runtime_.Channel(), owner);
    });
}

void StartupWindow::CloseRS232Info()
{
    if (rs232Info_)
        rs232Info_->close();
}

QPrinter& StartupWindow::Printer()
{
    // The printer is made on first use and kept, so choices made in the printer dialog stay with
    // it for later use.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void StartupWindow::SetupPrinter()
{
    QPrintDialog dialog(&Printer(), this);
    dialog.setObjectName(QStringLiteral("CMDialog"));
    dialog.setWindowTitle(QStringLiteral("Setup Printer"));
    dialog.exec();
}

void StartupWindow::ShowNote(const QString& text)
{
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
}

QString StartupWindow::Note() const { return note_->text(); }

void StartupWindow::CloseWithoutAsking()
{
    // Setting both flags means no question about PC control and no per-window closes below.
    closeConfirmed_ = true;
    quiet_ = true;
    close();
}

void StartupWindow::closeEvent(QCloseEvent* event)
{
    // The question comes only when engineUnderPcControl is set and returns true, and only until
    // the user has answered yes.
    if (!closeConfirmed_ && engineUnderPcControl && engineUnderPcControl()) {
        // Asked without blocking: the live window goes on watching the engine meanwhile.
        event->ignore();
        // A close request while the box is already open adds no second box.
        if (findChild<QMessageBox*>(QStringLiteral("ConfirmExit")))
            return;
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Corvane"),
                                    QStringLiteral("The engine is running under PC control. Ending the program hands "
                                                   "it back to the radio control.\n\nEnd the program?"),
                                    QMessageBox::Yes | QMessageBox::No, this);
        box->setObjectName(QStringLiteral("ConfirmExit"));
        box->setDefaultButton(QMessageBox::No);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Only Yes ends the program: it sets closeConfirmed_ and closes again, so the second pass
        // skips the question. No leaves the window open.
        connect(box, &QMessageBox::finished, this, [this](int answer) {
            if (answer != QMessageBox::Yes)
                return;
            closeConfirmed_ = true;
            close();
        });
        box->open();
        return;
    }
    // Closing the main window ends the program: every working window goes through its own leave
    // steps (their lines go out when the program ends), then the program ends. A window holding
    // unsaved data asks first, as its own close does; keeping it open keeps the program running.
    WorkingWindowHost& host = runtime_.Host();
    // The host is told the program is ending before any working window closes, quietly or not as
    // quiet_ says.
    host.SetEnding(quiet_);
    if (!quiet_) {
        for (const WorkingEntry& entry : std::as_const(working_)) {
            QWidget* window = entry.window;
            // close() returning false is not enough to stop; the window must also still be
            // visible. A window that stays open cancels the ending and resets closeConfirmed_, so
            // the next attempt asks about PC control again.
            if (window && window->isVisible() && !window->close() && window->isVisible()) {
                host.CancelEnding();
                closeConfirmed_ = false;
                event->ignore();
                return;
            }
        }
    }
    runtime_.Timer1().stop();
    event->accept();
    QApplication::closeAllWindows();
    // When endProgram is set, it replaces QApplication::quit as the last step.
    if (endProgram)
        endProgram();
    else
        QApplication::quit();
}

} // namespace corvane
