/*
 * Puts the windowed program together: it owns the main window and the sessions behind the About,
 * pilot name, port setup and adapter windows, and Wire binds them all to the runtime. The main
 * window stores factory functions set here for the six working windows and the secondary windows,
 * and calls them when a window is needed and none exists. The About, pilot name, port setup and
 * wireless windows do their first exchange only after WorkingWindowHost::WhenLineFree. Status and
 * identity signals become the header texts. OpenFile routes a file given from outside to its
 * window, and Start shows the main window and starts the start-up sequence and the adapter watch.
 */
#include "shell/ui/ShellUi.h"

#include "common/AppSettings.h"
#include "config/ui/SaveECU2Disk.h"
#include "hwtest/ui/HardwareTestWindow.h"
#include "config/ui/Statistic.h"
#include "common/Modes.h"
#include "session/TestProtocol.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/ui/RS232SetupWindow.h"
#include "flightlog/ui/FlightData.h"
#include "flightlog/ui/OpenLogFile.h"
#include "live/GpsDecoder.h"
#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"
#include "menus/MenuEditor.h"
#include "menus/ui/MenuEdit.h"
#include "menus/ui/MenuReadProgressWindow.h"
#include "shell/AboutSession.h"
#include "shell/AdapterWatch.h"
#include "shell/LinkStatus.h"
#include "shell/PilotName.h"
#include "link/PortSetup.h"
#include "shell/ShellRuntime.h"
#include "session/AppContext.h"
#include "session/LeaveQueue.h"
#include "session/WorkingWindowHost.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/AddressSelectorWindow.h"
#include "shell/ui/PilotFormWindow.h"
#include "shell/ui/StartupWindow.h"
#include "shell/ui/WidgetNotifier.h"
#include "wireless/WirelessAddressing.h"
#include "wireless/ui/SetWireless.h"
#include "teststand/ui/TestRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolTip>
#include <QPointer>
#include <QTimer>

namespace corvane {

namespace {

// The emergency-stop key where no window under it stops an engine (the live window and its
// charts, the test stand and the hardware test take it first): the window says so.
class NoEngineKeyNote : public QObject {
public:
    using QObject::QObject;

protected:
    // The filter is installed on the application, so it sees events for every object. It handles
    // only key presses on widgets that carry IstWerte::kEmergencyStopKey. For those, a tooltip
    // with kNoEngineUnderPc appears at the centre of the key's top-level window, and returning
    // true ends the event there. Every other event returns false and goes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != IstWerte::kEmergencyStopKey)
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        QToolTip::showText(window->mapToGlobal(window->rect().center()), QString::fromLatin1(kNoEngineUnderPc), window);
        return true;
    }
};

} // namespace

// Each session gets the runtime parts it uses. AdapterWatch gets two factories: one makes a new
// port from the runtime, and the other returns PlatformSerialDevices().
ShellUi::ShellUi(ShellRuntime& runtime, QObject* parent)
    : QObject(parent),
      runtime_(runtime),
      main_(std::make_unique<StartupWindow>(runtime)),
      about_(std::make_unique<AboutSession>(runtime.Context())),
      pilot_(std::make_unique<PilotNameSession>(runtime.Channel(), runtime.Identity(), runtime.Notify(),
                                                &runtime.Host())),
      portSetup_(std::make_unique<PortSetup>(runtime.Channel(), runtime.Notify(), runtime.Settings())),
      adapters_(std::make_unique<AdapterWatch>(runtime.Context(), [&runtime] { return runtime.NewPort(); },
                                               [] { return PlatformSerialDevices(); })),
      gpsStats_(std::make_unique<GpsAltitudeStats>())
{
    // Wire runs inside the constructor, so every hook and connection is in place before Start can
    // run the start-up sequence.
    Wire();
    qApp->installEventFilter(new NoEngineKeyNote(this));
}

// After main_ is reset here, the remaining members are destroyed in reverse declaration order:
// gpsStats_, adapters_, portSetup_, pilot_, then about_.
ShellUi::~ShellUi()
{
    // The windows go first: they refer to the sessions below.
    main_.reset();
}

// Returns three callbacks that share one progress window, made on first start and parented to the
// main window. Wire hands a set to both the start-up sequence and the About session, so both drive
// the same window. The advanced and finished callbacks check the QPointer, since the window may
// have been deleted along with its parent.
ReadProgress ShellUi::ProgressWindow()
{
    ReadProgress progress;
    progress.started = [this] {
        if (!progress_)
            progress_ = new MenuReadProgressWindow(main_.get());
        // Each start resets the bar to 0 percent, so a window reused from an earlier read does not
        // show that read's final value.
        progress_->SetPercent(0);
        progress_->show();
        progress_->raise();
    };
    progress.advanced = [this](double percent) {
        if (progress_)
            progress_->SetPercent(percent);
    };
    progress.finished = [this] {
        if (progress_)
            progress_->hide();
        main_->raise();
    };
    return progress;
}

void ShellUi::Wire()
{
    StartupWindow& main = *main_;
    EcuIdentity& identity = runtime_.Identity();
    StartupSequence& startup = runtime_.Startup();

    // Connection texts and engine pictures follow the identity.
    // The header never says "connected" while the status line says the device was lost.
    // Nor "OK" while the live window shows the ECU silent.
    auto showTexts = [this, &main, &identity] {
        // The status replaces the identity's found text in two cases. DeviceLost always replaces
        // it. Connected with silence replaces it too: 7 silent seconds on COM3 give "ECU not
        // answering on COM3 for 7 s: ...", which SetConnectionTexts colours by its "ECU not"
        // start. Any other state shows the identity's text unchanged.
        const LinkStatus& status = runtime_.Status();
        QString found = identity.EcuFoundText();
        if (status.CurrentState() == LinkStatus::State::DeviceLost)
            found = QStringLiteral("Device lost on COM%1: waiting for the ECU to answer again").arg(runtime_.Channel().ComPort);
        else if (status.CurrentState() == LinkStatus::State::Connected && status.SilentSeconds() > 0)
            found = QStringLiteral("ECU not answering on COM%1 for %2 s: the live values shown are from its last reply")
                        .arg(runtime_.Channel().ComPort)
                        .arg(status.SilentSeconds());
        main.SetConnectionTexts(found, identity.EcuInfoText(), identity.PilotNameLabel());
    };
    // All four signals run the same lambda, which rereads all three texts, so the order in which
    // they arrive does not matter. The main window is the receiver, so the connections end with
    // it.
    connect(&runtime_.Status(), &LinkStatus::Changed, &main, showTexts);
    connect(&identity, &EcuIdentity::EcuFoundTextChanged, &main, showTexts);
    connect(&identity, &EcuIdentity::EcuInfoTextChanged, &main, showTexts);
    connect(&identity, &EcuIdentity::PilotNameLabelChanged, &main, showTexts);
    connect(&identity, &EcuIdentity::VisiblePicturesChanged, &main,
            [&main, &identity](const QStringList& pictures) { main.ShowEnginePictures(pictures, identity.EcuType); });
    // The signals fire only on change, so the current texts and pictures are shown once here.
    showTexts();
    main.ShowEnginePictures(identity.VisiblePictures(), identity.EcuType);
    connect(&runtime_.Channel(), &CommandChannel::TraceStopped, &main, [&main](const QString& reason) {
        main.ShowNote(QStringLiteral("The trace stopped: a line could not be written (%1). "
                                     "The file is whole up to its last line.").arg(reason));
    });

    // "Show Real Values": a live window per opening (it unloads for real when it closes), its
    // poll loop running until then; the GPS altitude statistics outlast it.
    main.RegisterWorkingWindow(
        QStringLiteral("Test"),
        [this, &main](QWidget* owner) -> QWidget* {
            // A new live window is made for each opening and deleted on close. The GPS statistics
            // it is given belong to this object, so they outlast it.
            auto* window = new IstWerte(runtime_.Context(), *gpsStats_, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            // This clears any earlier note, such as the hand-back message left by the previous
            // live window.
            main.ShowNote(QString());
            // The header follows the live window: silent while it shows the ECU silent.
            connect(&window->Cycle(), &LiveCycle::DisplayChanged, &main, [this, window] {
                const LiveDisplay& display = window->Cycle().Display();
                // A stale display reports at least one second: a stale display with staleSeconds 0
                // reports 1, so the header still turns silent. A fresh display reports 0, which
                // clears the silence.
                runtime_.Status().ReportSilence(display.stale ? qMax(1, display.staleSeconds) : 0);
            });
            connect(window, &IstWerte::Unloaded, &main, [this, &main, window] {
                // The silence is reset when the window unloads, so the header does not stay silent
                // after the live window is gone.
                runtime_.Status().ReportSilence(0);
                if (window->Cycle().HandedBackToRadio())
                    main.ShowNote(QStringLiteral("PC control ended when the live window closed: the engine is "
                                                 "back under radio control."));
            });
            return window;
        },
        [](QWidget* window) { static_cast<IstWerte*>(window)->Do_IstWerte(); });

    // "Log Data Screen": one flight log window for the run, so the log it holds is there again
    // at the next opening; its load (identity read) runs at each opening.
    main.RegisterWorkingWindow(
        QStringLiteral("Command1"),
        [this, &main](QWidget* owner) -> QWidget* {
            // Unlike the other working windows, this one does not get WA_DeleteOnClose. It stays
            // alive after closing, and OpenWorkingWindow reuses the one it still holds.
            auto* window = new FlightData(runtime_.Context(), owner);
            window->closeBlockInfo = [&main] { main.CloseRS232Info(); };
            return window;
        },
        [](QWidget* window) { static_cast<FlightData*>(window)->Load(); });

    // Parameter editor, ECU Data and ECU System Control; the editor's choices outlast its window.
    auto editorState = std::make_shared<MenuEditorState>();
    // The factory holds editorState through the shared pointer, so each new MenuEdit, deleted on
    // close, gets the choices of the one before it.
    main.RegisterWorkingWindow(
        QStringLiteral("Command2"),
        [this, editorState](QWidget* owner) -> QWidget* {
            AppContext& context = runtime_.Context();
            auto* window = new MenuEdit({context.channel, context.menus, context.modes, context.identity, context.settings},
                                        *editorState, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->addressSelector = context.addressSelector;
            // The leave steps go through the host only when the context carries one; without a
            // host, SetLeave is not called.
            if (WorkingWindowHost* host = context.host)
                window->SetLeave([host, window] { host->BeginLeave(window); },
                                 [host, window](const QList<LineStep>& steps, std::function<void(bool)> done) {
                                     host->Leave(window, steps, std::move(done));
                                 });
            return window;
        },
        [](QWidget* window) { static_cast<MenuEdit*>(window)->Open(); });
    main.RegisterWorkingWindow(
        QStringLiteral("Command3"),
        [this](QWidget* owner) -> QWidget* {
            auto* window = new Statistic(runtime_.Context(), owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        [](QWidget* window) { static_cast<Statistic*>(window)->UpdateInfoBox(); });
    main.RegisterWorkingWindow(
        QStringLiteral("Command4"),
        [this](QWidget* owner) -> QWidget* {
            auto* window = new SaveECU2Disk(runtime_.Context(), owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->openHardwareTest = [this, window] { OpenHardwareTest(runtime_.Context(), window); };
            return window;
        },
        [](QWidget* window) { static_cast<SaveECU2Disk*>(window)->Open(); });
    // "TestRun" (test mode): the test stand window, a new one per opening; it loads once it holds
    // the line.
    main.RegisterWorkingWindow(
        QStringLiteral("Command5"),
        [this, &main](QWidget* owner) -> QWidget* {
            auto* window = new TestRun(runtime_.Context(), runtime_.Protocol(), owner);
            // The test stand reaches the protocol window and the force meter's port window through
            // these two hooks. ShowForceSetup makes the port window once and then reuses it.
            window->showProtocol = [&main] { main.ShowProtocol(); };
            window->showForceSetup = [this] { return ShowForceSetup(); };
            return window;
        },
        [](QWidget* window) { static_cast<TestRun*>(window)->Load(); });

    // Ending the program with an engine under PC control is asked first.
    main.engineUnderPcControl = [&main] {
        // findChild searches all of the main window's descendants for the object name "IstWerte".
        // The result is true only when such a window exists, is visible and reports the engine
        // under PC control; closeEvent asks before ending in that case.
        const auto* live = main.findChild<IstWerte*>(QStringLiteral("IstWerte"));
        return live && live->isVisible() && live->Cycle().Control().EngineUnderPc();
    };

    startup.showAddressSelector = [&main] { main.ShowAddressSelector(); };
    // The QPointer makes a call that comes after the main window is gone do nothing.
    runtime_.Context().addressSelector.place = [main = QPointer<StartupWindow>(&main)](const QWidget* anchor) {
        if (main)
            main->PlaceAddressSelectorBeside(anchor);
    };
    startup.applyModeVisibility = [&main](int masterMode) { main.ApplyModeVisibility(masterMode); };
    startup.menuReadProgress = ProgressWindow();

    // About window.
    about_->showAddressSelector = [&main] { main.ShowAddressSelector(); };
    about_->closeAddressSelector = [&main] { main.CloseAddressSelector(); };
    about_->applyModeVisibility = [&main](int masterMode) { main.ApplyModeVisibility(masterMode); };
    about_->menuReadProgress = ProgressWindow();
    main.makeAbout = [this](QWidget* owner) -> QWidget* {
        auto* window = new AboutWindow(owner);
        // Opening stops the connection check and shows the window as reading until the serial
        // number arrives, which happens once the line is free.
        connect(window, &AboutWindow::Opened, window, [this, window] {
            runtime_.Host().StopConnectionCheck();
            window->SetReading(true);
            runtime_.Host().WhenLineFree([this, window = QPointer<AboutWindow>(window)] {
                // The session's Open runs even if the window closed while waiting; only the window
                // update is skipped when the QPointer is null.
                const QString serial = about_->Open();
                if (!window)
                    return;
                window->SetSerial(serial);
                window->SetReading(false);
            });
        });
        connect(window, &AboutWindow::OkClicked, window, [this, window](const QString& code, const QString& number) {
            about_->Ok(code, number);
            window->close();
        });
        connect(window, &AboutWindow::Closed, window, [this](bool showCom) { about_->Close(showCom); });
        connect(window, &AboutWindow::SystemInfoClicked, window, [this] { about_->StartSystemInfo(); });
        connect(window, &AboutWindow::FlashToolClicked, window, [this] { about_->StartFlashTool(); });
        return window;
    };

    // Address selector.
    main.makeAddressSelector = [this](QWidget* owner) -> QWidget* {
        // The slave limit is passed as a function, so the window reads MaxSlaves from the current
        // modes each time it asks, not a value taken now.
        auto* window = new AddressSelectorWindow(runtime_.Channel(), [this] { return runtime_.CurrentModes().MaxSlaves; },
                                                 owner);
        return window;
    };

    // Port setup.
    portSetup_->pauseConnectionCheck = [this] { runtime_.Host().StopConnectionCheck(); };
    // The check resumes only while no working window holds the line; otherwise it stays stopped.
    portSetup_->resumeConnectionCheck = [this] {
        if (!runtime_.Host().IsTakenOver())
            runtime_.Host().StartConnectionCheck();
    };
    portSetup_->checkConnection = [this] { runtime_.Startup().Check(); };
    portSetup_->SetPortFactory([this] { return runtime_.NewPort(); });
    portSetup_->heldBackPorts = [this] { return HeldBackPorts(runtime_.CurrentModes(), runtime_.Instruments()); };
    main.makePortSetup = [this](QWidget* owner) -> QWidget* {
        auto* window = new RS232SetupWindow(*portSetup_, runtime_.Ports(), owner);
        // On close, the chosen port and baud rate are applied first, then LinkStatus::Refresh
        // runs.
        window->onClose = [this](int port, qint32 baud) {
            portSetup_->Apply(port, baud);
            runtime_.Status().Refresh();
        };
        window->onDismiss = [this] { portSetup_->Dismiss(); };
        return window;
    };
    connect(&main, &StartupWindow::PortSetupShown, this, [this](QWidget* window) {
        // This runs only when the window was not already visible (see ShowPortSetup). A probe in
        // progress is stopped first, then the session opens.
        adapters_->AbortProbe();
        portSetup_->Open();
        auto* setup = static_cast<RS232SetupWindow*>(window);
        // The window is reused between showings, so Qt::UniqueConnection keeps a later showing
        // from adding a second connection.
        connect(&adapters_->Watch(), &DeviceWatch::Changed, setup, &RS232SetupWindow::RefreshDevices,
                Qt::UniqueConnection);
        runtime_.Host().WhenLineFree([this, setup] { setup->Start(portSetup_->CurrentPort(), portSetup_->CurrentBaud()); });
    });

    // A plugged-in adapter is probed while no ECU is connected and nothing else uses the line.
    adapters_->mayProbe = [this] {
        // Probing needs all five conditions: no ECU connected, no working window holding the line,
        // the port setup window closed, no start-up check running, and the channel not busy.
        return !runtime_.Identity().EcuConnected && !runtime_.Host().IsTakenOver() && !portSetup_->IsOpen()
            && !runtime_.Startup().Checking() && !runtime_.Channel().Busy();
    };
    adapters_->checkConnection = [this] { runtime_.Startup().Check(EcuProbing::JustAnswered); };
    connect(adapters_.get(), &AdapterWatch::Found, &runtime_.Status(), &LinkStatus::Announce);
    // When the buttons lock, any probe in progress is stopped. Unlocking starts nothing here.
    connect(&runtime_.Host(), &WorkingWindowHost::ButtonsEnabledChanged, adapters_.get(), [this](bool free) {
        if (!free)
            adapters_->AbortProbe();
    });

    // "Set Skyrelay adress": the wireless modem window. It reads the modem when it opens and
    // with its "Read" button, never while a working window holds the line.
    main.makeWireless = [this](QWidget* owner) -> QWidget* {
        // The modem object is made without a parent and handed to the window below, so it is
        // deleted with the window.
        auto* modem = new WirelessAddressing(runtime_.Channel(), runtime_.Notify());
        WorkingWindowHost& host = runtime_.Host();
        modem->stopConnectionCheck = [&host] { host.StopConnectionCheck(); };
        // Not while a working window holds the line or the port setup window is open.
        modem->startConnectionCheck = [this, &host] {
            if (!host.IsTakenOver() && !portSetup_->IsOpen())
                host.StartConnectionCheck();
        };
        auto* window = new SetWireless(*modem, owner);
        modem->setParent(window);
        // ButtonsEnabledChanged fires only on change, so the current state is set here first.
        window->SetLineFree(!host.IsTakenOver());
        connect(&host, &WorkingWindowHost::ButtonsEnabledChanged, window, &SetWireless::SetLineFree);
        connect(window, &SetWireless::Opened, window, [&host, modem] {
            // The read is deferred by one event-loop turn and the line is checked again then. If a
            // working window holds the line at that moment, no read is queued; otherwise the read
            // waits for a free line. The QPointer skips the read if the window and its modem are
            // gone by then.
            QTimer::singleShot(0, modem, [&host, modem = QPointer<WirelessAddressing>(modem)] {
                if (!host.IsTakenOver())
                    host.WhenLineFree([modem] {
                        if (modem)
                            modem->Read();
                    });
            });
        });
        return window;
    };

    // Pilot name.
    main.makePilotForm = [this](QWidget* owner) -> QWidget* {
        auto* window = new PilotFormWindow(owner);
        // Its exchanges would run into those of a working window that holds the line.
        window->SetLineFree(!runtime_.Host().IsTakenOver());
        connect(&runtime_.Host(), &WorkingWindowHost::ButtonsEnabledChanged, window, &PilotFormWindow::SetLineFree);
        connect(window, &PilotFormWindow::Opened, window, [this, window] {
            pilot_->Pause();
            // The form stays busy from opening until the name read from the ECU is shown, and that
            // read waits for a free line.
            window->SetBusy(true);
            runtime_.Host().WhenLineFree([this, window = QPointer<PilotFormWindow>(window)] {
                const QString name = pilot_->Open();
                // The session's Open has run even if the form closed meanwhile; only the form
                // update is skipped.
                if (!window)
                    return;
                window->SetName(name);
                window->SetBusy(false);
            });
        });
        connect(window, &PilotFormWindow::OkClicked, window, [this, window](const QString& name) {
            window->SetBusy(true);
            // Confirm runs synchronously between the two SetBusy calls. Whatever the outcome, the
            // field then shows check.text. The form closes only on Accepted; any other outcome
            // leaves it open for another try.
            const PilotNameCheck check = pilot_->Confirm(name);
            window->SetBusy(false);
            window->SetName(check.text);
            if (check.outcome == PilotNameCheck::Accepted)
                window->close();
        });
        connect(window, &PilotFormWindow::Closed, window, [this] { pilot_->Close(); });
        return window;
    };
}

QWidget* ShellUi::ShowForceSetup()
{
    // The window is made once and owned by the main window, and later calls reuse it while it
    // exists.
    if (!forceSetup_) {
        auto* window = new RS232ForceSetupWindow(runtime_.Ports(), main_.get());
        window->onClose = [this](int port) {
            // Only a port of 1 or more is stored, both in the instruments and in the settings; a
            // lower value leaves both as they were.
            if (port >= 1) {
                runtime_.Instruments().ForceComPort = port;
                WriteForceComPort(runtime_.Settings(), port);
            }
        };
        forceSetup_ = window;
    }
    static_cast<RS232ForceSetupWindow*>(forceSetup_.data())->Start(runtime_.Instruments().ForceComPort);
    forceSetup_->show();
    forceSetup_->raise();
    return forceSetup_;
}

bool ShellUi::OpenFile(const QString& path)
{
    Notifier& notifier = runtime_.Notify();
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    // The checks run in order: the file exists, it is a regular file, then its lower-cased suffix
    // is tested, so "Run.LOG" counts as a log file.
    if (!info.exists()) {
        notifier.Message(QStringLiteral("Cannot open %1: there is no such file.").arg(shown));
        return false;
    }
    // A folder, a device or a pipe (reading a pipe would wait for a writer): not a file to open.
    if (!info.isFile()) {
        notifier.Message(QStringLiteral("Cannot open %1: it is not a regular file.").arg(shown));
        return false;
    }
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("log")) {
        LogFileTargets targets;
        // OpenLogFile picks one of these two targets by the file's content. A test protocol goes
        // into the protocol and its window; a flight log goes to the flight data window once that
        // is open.
        targets.showProtocol = [this](const QString& text) {
            runtime_.Protocol().SetText(text);
            main_->ShowProtocol();
        };
        targets.openFlightData = [this](const std::function<void(FlightData& window)>& then) {
            // The FlightData callback runs as OpenWorkingWindow's then step, after the window is
            // shown and its Load has run. That may be later than this call if the line is busy.
            main_->OpenWorkingWindow(QStringLiteral("Command1"),
                                     [then](QWidget* window) { then(*static_cast<FlightData*>(window)); });
        };
        return OpenLogFile(path, targets, notifier);
    }
    if (suffix == QLatin1String("ecu")) {
        // The file is opened only to test that it can be read, then closed again; LoadFile gets
        // the path.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            notifier.Message(QStringLiteral("Cannot read %1: %2").arg(shown, file.errorString()));
            return false;
        }
        file.close();
        if (!runtime_.CurrentModes().MasterModeOn()) {
            notifier.Message(QStringLiteral("%1 was not opened: configuration files open in the ECU System Control "
                                            "window, which needs master mode. Switch master mode on in the About "
                                            "window, then open the file there with \"Load file\".")
                                 .arg(shown),
                             QStringLiteral("ECU System Control"));
            return false;
        }
        // True means the opening was requested. The window and the load may follow later, when the
        // line is free, or not at all if the host refuses the line.
        main_->OpenWorkingWindow(QStringLiteral("Command4"),
                                 [path](QWidget* window) { static_cast<SaveECU2Disk*>(window)->LoadFile(path); });
        return true;
    }
    notifier.Message(QStringLiteral("Cannot open %1: Corvane opens ECU configuration files (*.ecu), flight logs "
                                    "and test protocols (*.log).")
                         .arg(shown));
    return false;
}

void ShellUi::Start(const StartupSequence::RunOptions& options)
{
    // The window takes its size hint but is at least 900 by 540: a hint of 820 by 600 gives 900 by
    // 600.
    main_->resize(main_->sizeHint().expandedTo(QSize(900, 540)));
    main_->move(0, 0);
    main_->show();
    runtime_.Startup().Run(options);
    adapters_->Start();
}

} // namespace corvane
