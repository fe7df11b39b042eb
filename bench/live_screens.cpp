// Makes the live window pictures of the documentation: the engine of the virtual ECU started
// and flown through a few throttle steps under PC control, then the live window and the core
// speed chart grabbed as PNG. Usage: bench_live_screens [OUTPUT_DIR] (default docs/screenshots).
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "live/LiveCycle.h"
#include "live/ui/EGTGr.h"
#include "live/ui/Fuel.h"
#include "live/ui/GPSData.h"
#include "live/ui/IstWerte.h"
#include "live/ui/RpmGraphic.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "shell/AppContext.h"
#include "sim/VirtualEcu.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace corvane;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(outDir);

    sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        std::fprintf(stderr, "cannot start the virtual ECU: %s\n", qPrintable(error));
        return 1;
    }
    ecu.SetPacingBaud(115200);
    ecu.SetSerial(QStringLiteral("4711"));
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("screens.ini")));
    RecordingNotifier notifier;
    PortMap portMap(&settings);
    portMap.SetOverride(1, ecu.DevicePath());
    QtSerialPort port(portMap);
    CommandChannel channel(port, notifier);
    channel.ComPort = 1;
    channel.Baudrate = 115200;
    EcuIdentity identity;
    MenuTable menus;
    Modes modes;
    modes.MasterMode = 1;
    AppContext context{settings, notifier, portMap, channel, identity, menus, modes};
    InstallMenuNames(menus);
    ReadAllMenus(channel, menus, modes);
    GpsAltitudeStats gpsStats;

    IstWerte window(context, gpsStats);
    window.show();
    LiveCycle& cycle = window.Cycle();

    // The operator's script, by seconds since the loop started.
    struct Step {
        int ms;
        std::function<void()> action;
    };
    const QList<Step> script = {
        {500, [&] { cycle.SetAlternateControl(false); cycle.SetRemoteControl(true); }},
        {1500, [&] { cycle.ClickStart(); }},
        {17000, [&] { cycle.SetThrottleLever(55); }},
        {23000, [&] { cycle.SetThrottleLever(100); }},
        {29000, [&] { cycle.SetThrottleLever(30); }},
        {33000, [&] { cycle.SetTrimLever(100); cycle.SetThrottleLever(64); }},
        {38000, [&] {
             window.RpmChart()->show();
             window.RpmChart()->resize(640, 340);
             QApplication::processEvents();
             const bool ok = window.grab().save(outDir + QStringLiteral("/live-window.png"))
                 && window.RpmChart()->grab().save(outDir + QStringLiteral("/live-chart.png"));
             std::printf("engine state %d at %.0f rpm; pictures %s in %s\n", ecu.TurbineState(), ecu.CoreRpm(),
                         ok ? "written" : "NOT written", qPrintable(outDir));
             cycle.RequestClose();
         }},
    };
    for (const Step& step : script)
        QTimer::singleShot(step.ms, Qt::PreciseTimer, &window, step.action);
    window.Do_IstWerte();
    return 0;
}
