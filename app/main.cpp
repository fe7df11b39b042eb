// corvane: the windowed ground station. This file owns the program's command line and the
// virtual ECU of --simulate; the shell library builds the windows.
#include "link/CommandChannel.h"
#include "link/EcuProbe.h"
#include "common/AppSettings.h"
#include "link/PortMap.h"
#include "shell/ShellRuntime.h"
#include "shell/ui/ShellUi.h"
#include "shell/ui/StartupWindow.h"
#include "widgets/WindowPlacement.h"
#include "shell/ui/WidgetNotifier.h"
#include "sim/VirtualEcu.h"
#include "sim/VirtualInstruments.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QSocketNotifier>
#include <QCommandLineParser>
#include <QTextStream>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace corvane;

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

// SIGINT and SIGTERM end the program as closing the main window does: working windows leave
// through their own leave steps and every port is released (its lock file goes with it). The
// handler only writes a byte to a pipe; the event loop does the rest.
int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
}

void CloseOnStopSignals(StartupWindow& mainWindow)
{
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, &mainWindow, [&mainWindow, notifier] {
        char byte;
        while (::read(g_stopPipe[0], &byte, 1) > 0) {
        }
        notifier->setEnabled(false);
        mainWindow.CloseWithoutAsking(); // nobody may be there to answer
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// --report-startup: the times of the first paint of the main window and of the end of the
// start-up connection check, then the program closes as by its window's close button.
class StartupReporter : public QObject {
public:
    // `clock` runs from the start of main(); `marks` are times taken on the way (name, ms).
    StartupReporter(QWidget& window, StartupSequence& startup, const QElapsedTimer& clock,
                    const QList<QPair<QString, qint64>>& marks)
        : QObject(&window), window_(window), clock_(clock)
    {
        for (const auto& mark : marks)
            Print(QStringLiteral("%1 %2").arg(mark.first).arg(mark.second));
        window.installEventFilter(this);
        connect(&startup, &StartupSequence::CheckFinished, this, [this](bool connected) {
            if (checked_)
                return;
            checked_ = true;
            Print(QStringLiteral("checked %1 %2").arg(clock_.elapsed()).arg(connected ? "connected" : "not-connected"));
            QTimer::singleShot(0, &window_, [this] { window_.close(); });
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first paint of the main window: printed once it has been painted.
        if (!shown_ && watched == &window_ && event->type() == QEvent::Paint) {
            shown_ = true;
            QTimer::singleShot(0, this, [this] { Print(QStringLiteral("shown %1").arg(clock_.elapsed())); });
        }
        return false;
    }

private:
    static void Print(const QString& line) { QTextStream(stdout) << line << Qt::endl; }

    QWidget& window_;
    const QElapsedTimer& clock_;
    bool shown_ = false;
    bool checked_ = false;
};

void ReportStartup(QWidget& window, StartupSequence& startup, const QElapsedTimer& clock,
                   const QList<QPair<QString, qint64>>& marks)
{
    new StartupReporter(window, startup, clock, marks);
}

} // namespace

int RunProgram(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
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
    // For the start-up bench: prints, in ms since main() began, one line each on stdout:
    // "application" (QApplication made), "windows" (with --simulate the virtual ECU started; the
    // main window and its sessions built), "shown" (main window first painted) and "checked"
    // (start-up connection check done); then closes the program.
    QCommandLineOption reportStartup(QStringLiteral("report-startup"), QStringLiteral("Print start-up times and quit."));
    reportStartup.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({simulate, port, com, settings, trace, reportStartup});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A file to open: an ECU configuration file (*.ecu) opens in the ECU System Control window "
                       "(master mode only); a flight log or a test protocol (*.log) opens in its window."),
        QStringLiteral("[FILE]"));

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
    if (parser.positionalArguments().size() > 1) {
        err << "corvane: one FILE at most\n" << "Try corvane --help.\n";
        return 2;
    }
    const QString fileArgument = parser.positionalArguments().value(0);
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
    const qint64 appMs = sinceMain.elapsed();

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
    const bool traceRefused = parser.isSet(trace) && !runtime.Channel().SetTraceFile(parser.value(trace));
    if (traceRefused)
        err << "corvane: cannot write the trace file " << parser.value(trace) << "\n";
    // Every window opens within the screen, dialogs over their owner, at the size it had last.
    WindowPlacement placement(&runtime.Settings());
    placement.InstallOnApplication();
    ShellUi ui(runtime);
    notifier.SetParent(&ui.Main());
    if (traceRefused)
        ui.Main().ShowNote(QStringLiteral("The trace file %1 cannot be written: this run is not traced.").arg(parser.value(trace)));
    CloseOnStopSignals(ui.Main());
    if (parser.isSet(reportStartup))
        ReportStartup(ui.Main(), runtime.Startup(), sinceMain,
                      {{QStringLiteral("application"), appMs}, {QStringLiteral("windows"), sinceMain.elapsed()}});
    ui.Start(options);

    // ---- test stand: with --simulate the virtual force, pressure and torque instruments, fed
    // by the virtual engine, are the instrument ports of this run. ----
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

    // Closed while the start-up still ran (the quit came before the event loop): done.
    if (!ui.Main().isVisible()) {
        runtime.Shutdown();
        return 0;
    }
    // The file opens once the event loop runs, so a message about it comes over the main window.
    if (!fileArgument.isEmpty()) {
        QTimer::singleShot(0, &ui, [&ui, &err, fileArgument] {
            if (!ui.OpenFile(fileArgument))
                err << "corvane: " << QDir::toNativeSeparators(fileArgument) << " was not opened\n" << Qt::flush;
        });
    }
    const int result = app.exec();
    runtime.Shutdown();
    return result;
}


int main(int argc, char** argv) { return RunProgram(argc, argv); }
