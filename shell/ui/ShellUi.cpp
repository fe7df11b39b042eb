#include "shell/ui/ShellUi.h"

#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/ui/RS232SetupWindow.h"
#include "live/GpsDecoder.h"
#include "live/ui/IstWerte.h"
#include "menus/ui/MenuReadProgressWindow.h"
#include "shell/AboutSession.h"
#include "shell/LinkStatus.h"
#include "shell/PilotName.h"
#include "shell/PortSetup.h"
#include "shell/ShellRuntime.h"
#include "shell/WorkingWindowHost.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/AddressSelectorWindow.h"
#include "shell/ui/PilotFormWindow.h"
#include "shell/ui/StartupWindow.h"
#include "shell/ui/WidgetNotifier.h"
#include "teststand/ui/TestRun.h"
#include "sim/VirtualEcu.h"
#include "sim/VirtualInstruments.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

namespace corvane {

ShellUi::ShellUi(ShellRuntime& runtime, QObject* parent)
    : QObject(parent),
      runtime_(runtime),
      main_(std::make_unique<StartupWindow>(runtime)),
      about_(std::make_unique<AboutSession>(runtime.Context())),
      pilot_(std::make_unique<PilotNameSession>(runtime.Channel(), runtime.Identity(), runtime.Notify(),
                                                &runtime.Host())),
      portSetup_(std::make_unique<PortSetup>(runtime.Context(), runtime.Startup())),
      gpsStats_(std::make_unique<GpsAltitudeStats>())
{
    Wire();
}

ShellUi::~ShellUi()
{
    // The windows go first: they refer to the sessions below.
    main_.reset();
}

ReadProgress ShellUi::ProgressWindow()
{
    ReadProgress progress;
    progress.started = [this] {
        if (!progress_)
            progress_ = new MenuReadProgressWindow(main_.get());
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
    auto showTexts = [&main, &identity] {
        main.SetConnectionTexts(identity.EcuFoundText(), identity.EcuInfoText(), identity.PilotNameLabel());
    };
    connect(&identity, &EcuIdentity::EcuFoundTextChanged, &main, showTexts);
    connect(&identity, &EcuIdentity::EcuInfoTextChanged, &main, showTexts);
    connect(&identity, &EcuIdentity::PilotNameLabelChanged, &main, showTexts);
    connect(&identity, &EcuIdentity::VisiblePicturesChanged, &main, &StartupWindow::ShowEnginePictures);
    showTexts();
    main.ShowEnginePictures(identity.VisiblePictures());

    // "Show Real Values": a live window per opening (it unloads for real when it closes), its
    // poll loop running until then; the GPS altitude statistics outlast it.
    main.RegisterWorkingWindow(
        QStringLiteral("Test"),
        [this](QWidget* owner) -> QWidget* {
            auto* window = new IstWerte(runtime_.Context(), *gpsStats_, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        [](QWidget* window) { static_cast<IstWerte*>(window)->Do_IstWerte(); });

    // "TestRun" (test mode): the test stand window, a new one per opening; it loads once it holds
    // the line.
    main.RegisterWorkingWindow(
        QStringLiteral("Command5"),
        [this, &main](QWidget* owner) -> QWidget* {
            auto* window = new TestRun(runtime_.Context(), runtime_.Protocol(), owner);
            window->showProtocol = [&main] { main.ShowProtocol(); };
            window->showForceSetup = [this] { return ShowForceSetup(); };
            return window;
        },
        [](QWidget* window) { static_cast<TestRun*>(window)->Load(); });

    startup.showAddressSelector = [&main] { main.ShowAddressSelector(); };
    startup.applyModeVisibility = [&main](int masterMode) { main.ApplyModeVisibility(masterMode); };
    startup.menuReadProgress = ProgressWindow();

    // About window.
    about_->showAddressSelector = [&main] { main.ShowAddressSelector(); };
    about_->closeAddressSelector = [&main] { main.CloseAddressSelector(); };
    about_->applyModeVisibility = [&main](int masterMode) { main.ApplyModeVisibility(masterMode); };
    about_->menuReadProgress = ProgressWindow();
    main.makeAbout = [this](QWidget* owner) -> QWidget* {
        auto* window = new AboutWindow(owner);
        connect(window, &AboutWindow::Opened, window, [this, window] {
            runtime_.Host().StopConnectionCheck();
            window->SetReading(true);
            runtime_.Host().WhenLineFree([this, window = QPointer<AboutWindow>(window)] {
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
        auto* window = new AddressSelectorWindow(runtime_.Channel(), [this] { return runtime_.CurrentModes().MaxSlaves; },
                                                 owner);
        return window;
    };

    // Port setup.
    main.makePortSetup = [this](QWidget* owner) -> QWidget* {
        auto* window = new RS232SetupWindow(*portSetup_, runtime_.Ports(), owner);
        window->onClose = [this](int port, qint32 baud) {
            portSetup_->Apply(port, baud);
            runtime_.Status().Refresh();
        };
        window->onDismiss = [this] { portSetup_->Dismiss(); };
        return window;
    };
    connect(&main, &StartupWindow::PortSetupShown, this, [this](QWidget* window) {
        portSetup_->Open();
        auto* setup = static_cast<RS232SetupWindow*>(window);
        runtime_.Host().WhenLineFree([this, setup] { setup->Start(portSetup_->CurrentPort(), portSetup_->CurrentBaud()); });
    });

    // Pilot name.
    main.makePilotForm = [this](QWidget* owner) -> QWidget* {
        auto* window = new PilotFormWindow(owner);
        // Its exchanges would run into those of a working window that holds the line.
        window->SetLineFree(!runtime_.Host().IsTakenOver());
        connect(&runtime_.Host(), &WorkingWindowHost::ButtonsEnabledChanged, window, &PilotFormWindow::SetLineFree);
        connect(window, &PilotFormWindow::Opened, window, [this, window] {
            pilot_->Pause();
            window->SetBusy(true);
            runtime_.Host().WhenLineFree([this, window = QPointer<PilotFormWindow>(window)] {
                const QString name = pilot_->Open();
                if (!window)
                    return;
                window->SetName(name);
                window->SetBusy(false);
            });
        });
        connect(window, &PilotFormWindow::OkClicked, window, [this, window](const QString& name) {
            window->SetBusy(true);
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
    if (!forceSetup_) {
        auto* window = new RS232ForceSetupWindow(runtime_.Ports(), main_.get());
        window->onClose = [this](int port) {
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

void ShellUi::Start(const StartupSequence::RunOptions& options)
{
    main_->resize(main_->sizeHint().expandedTo(QSize(900, 540)));
    main_->move(0, 0);
    main_->show();
    runtime_.Startup().Run(options);
}

namespace {

// Whether a window system is there to show windows on; without one Qt would abort.
bool DisplayAvailable(QString* why)
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb"))
        && !platform.startsWith(QLatin1String("wayland")))
        return true;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        *why = QStringLiteral("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set). Run corvane in a "
                              "desktop session, or use corvane-cli for work without windows. "
                              "(QT_QPA_PLATFORM=offscreen runs the windows invisibly.)");
        return false;
    }
#endif
    Q_UNUSED(why);
    return true;
}

} // namespace

int RunShell(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Corvane ground station for gas-turbine engine control units."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Start a virtual ECU and connect to it instead of a real one."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Serial device to use as the ECU port for this run, e.g. /dev/ttyUSB0."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption com(QStringLiteral("com"), QStringLiteral("ECU port number 1..10 for this run; the stored choice stays."),
                                 QStringLiteral("N"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Use this settings file instead of the user's own settings."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Write every line sent and received, with a time stamp, to FILE."),
                                   QStringLiteral("FILE"));
    parser.addOptions({simulate, port, com, settings, trace});

    QTextStream err(stderr);
    if (!parser.parse(arguments)) {
        err << "corvane: " << parser.errorText() << "\n" << "Try corvane --help.\n";
        return 2;
    }
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("corvane"));
        return 0;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << "corvane " << CORVANE_VERSION << "\n";
        return 0;
    }
    StartupSequence::RunOptions options;
    if (parser.isSet(com)) {
        bool ok = false;
        options.comPort = parser.value(com).toInt(&ok);
        if (!ok || options.comPort < 1 || options.comPort > kPortCount) {
            err << "corvane: --com wants a port number from 1 to 10\n";
            return 2;
        }
    }
    if (parser.isSet(port) && parser.isSet(simulate)) {
        err << "corvane: --port and --simulate exclude each other\n";
        return 2;
    }
    options.device = parser.value(port);

    QString why;
    if (!DisplayAvailable(&why)) {
        err << "corvane: cannot open windows: " << why << "\n";
        return 3;
    }

    QApplication app(argc, argv);

    std::unique_ptr<sim::VirtualEcu> virtualEcu;
    if (parser.isSet(simulate)) {
        virtualEcu = std::make_unique<sim::VirtualEcu>();
        QString error;
        if (!virtualEcu->Start(&error)) {
            err << "corvane: the virtual ECU could not start: " << error << "\n";
            return 4;
        }
        options.device = virtualEcu->DevicePath();
    }

    WidgetNotifier notifier;
    ShellRuntime runtime(notifier, parser.value(settings));
    if (parser.isSet(trace) && !runtime.Channel().SetTraceFile(parser.value(trace)))
        err << "corvane: cannot write the trace file " << parser.value(trace) << "\n";
    ShellUi ui(runtime);
    notifier.SetParent(&ui.Main());
    ui.Start(options);

    // ---- test stand: with --simulate the virtual force, pressure and torque instruments,
    // fed by the virtual engine, are the instrument ports of this run (moves to app/). ----
    std::unique_ptr<sim::VirtualInstruments> virtualInstruments;
    if (virtualEcu) {
        virtualInstruments = std::make_unique<sim::VirtualInstruments>();
        sim::VirtualEcu* ecu = virtualEcu.get();
        int menu = 0, par = 0;
        const double rated = ecu->FindParameter(QStringLiteral("Max-Thrust"), QStringLiteral("(N)"), &menu, &par)
            ? ecu->ParameterValue(menu, par) : 140.0;
        const double full = ecu->FindParameter(QStringLiteral("Maximum"), QStringLiteral("RPM"), &menu, &par)
            ? ecu->ParameterValue(menu, par) : 120000.0;
        virtualInstruments->SetSpeedSource([ecu] { return ecu->CoreRpm(); });
        virtualInstruments->SetRatedThrust(rated, full);
        virtualInstruments->SetRatedTorque(2.0);
        QString instrumentError;
        if (virtualInstruments->Start(&instrumentError)) {
            const InstrumentPorts& ports = runtime.Instruments();
            runtime.Ports().SetOverride(ports.ForceComPort, virtualInstruments->DevicePath(sim::Instrument::Force));
            runtime.Ports().SetOverride(ports.PressureComPort, virtualInstruments->DevicePath(sim::Instrument::Pressure));
            runtime.Ports().SetOverride(ports.TorqueComPort, virtualInstruments->DevicePath(sim::Instrument::Torque));
        } else {
            err << "corvane: the virtual instruments could not start: " << instrumentError << "\n";
        }
    }
    // ---- end of the test stand block ----
    const int result = app.exec();
    runtime.Timer1().stop();
    return result;
}

} // namespace corvane
