// Makes the flight log pictures of the documentation: the recorded flight of the virtual ECU
// downloaded into the log window, the overview graph and a pair graph, grabbed as PNG, and the
// picture corvane-cli's "log plot" draws of the same log (flightlog-cli.png).
// Usage: bench_flightlog_screens [OUTPUT_DIR] (default docs/screenshots).
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "flightlog/FlightLog.h"
#include "flightlog/ui/FlightData.h"
#include "flightlog/ui/FlightGraph.h"
#include "flightlog/ui/Graphics.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

using namespace corvane;

int main(int argc, char** argv)
{
    // The offscreen platform is set only when the caller chose none, and it must be set before
    // QApplication is built, since the platform is picked there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Only the first argument is read; any further ones are ignored.
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(outDir);

    // The ECU has to run before its device path can be mapped to port 1 below; if it fails to
    // start, no picture is made and the program returns 1.
    sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        std::fprintf(stderr, "virtual ECU: %s\n", qPrintable(error));
        return 1;
    }
    // The settings file and the recorded log live in this temporary folder, which is removed when
    // main returns, so the command-line tool has to finish before then.
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("corvane.ini")));
    PortMap portMap(&settings);
    portMap.SetOverride(1, ecu.DevicePath());
    QtSerialPort serial(portMap);
    RecordingNotifier notifier;
    CommandChannel channel(serial, notifier);
    channel.Baudrate = 115200;
    EcuIdentity identity;

    FlightData window(channel, identity, notifier);
    // The save-path prompt is replaced by a function that asks nothing, so no dialog is opened
    // during the run.
    window.askSavePath = [](const QString&) { return QString(); };
    window.resize(900, 560);
    window.show();
    window.Load();
    window.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    QApplication::processEvents();
    // ok collects every step; because of &&, once a step fails the later saves and checks are
    // skipped and the program returns 1.
    bool ok = window.grab().save(outDir + QStringLiteral("/flightlog-window.png"));
    const QString logPath = dir.filePath(QStringLiteral("recorded.log"));
    // SaveLogData reports success with an empty string; the saved file is the input of the
    // command-line plot below.
    ok = ok && window.Log().SaveLogData(logPath).isEmpty();

    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    Graphics* graphics = window.GraphicsWindow();
    graphics->resize(960, 540);
    QApplication::processEvents();
    FlightGraph* strip = graphics->Strip();
    // The cursor is set at a third of the samples, e.g. 900 samples puts it at sample 300; with no
    // samples it sits at 0.
    strip->ShowCursor(int(window.Log().Data().samples.size() / 3));
    QApplication::processEvents();
    ok = ok && graphics->grab().save(outDir + QStringLiteral("/flightlog-overview.png"));

    // The pair graph reuses the same strip, and its cursor moves to half the samples, e.g. 450 of
    // 900.
    graphics->findChild<QAction*>(QStringLiteral("Track2_voltage"))->trigger();
    strip->ShowCursor(int(window.Log().Data().samples.size() / 2));
    QApplication::processEvents();
    ok = ok && graphics->grab().save(outDir + QStringLiteral("/flightlog-pair.png"));

    // The command-line tool's picture of the same log, drawn without a display.
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This process may have set QT_QPA_PLATFORM itself with qputenv, which the system environment
    // then carries; it is removed here along with DISPLAY, so the tool is not started with them.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    cli.setProcessEnvironment(environment);
    // The tool is looked for one folder above this program's own folder.
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli"),
              {QStringLiteral("log"), QStringLiteral("plot"), logPath, outDir + QStringLiteral("/flightlog-cli.png"),
               QStringLiteral("--size"), QStringLiteral("1000x560")});
    // A run longer than 30 s, or a non-zero exit code, counts as failure.
    ok = ok && cli.waitForFinished(30000) && cli.exitCode() == 0;

    std::printf("%lld samples; pictures %s in %s\n", qlonglong(window.Log().Data().samples.size()),
                ok ? "written" : "NOT written", qPrintable(outDir));
    for (const QString& message : notifier.messages)
        std::printf("message: %s\n", qPrintable(message));
    // The unsaved count is cleared before the window is closed.
    window.Log().LogUnsaved = 0;
    window.close();
    return ok ? 0 : 1;
}
