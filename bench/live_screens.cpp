// Makes the live window pictures of the documentation: the engine of the virtual ECU started
// and flown through a few throttle steps under PC control, then the live window and the core
// speed chart grabbed as PNG, the window again once the ECU froze (stale values, a stop pending)
// and once another ECU answers on the line. Usage: bench_live_screens [OUTPUT_DIR] [--all] (default
// docs/screenshots); with --all the fuel and GPS windows are grabbed too.
#include "bench/live_rig.h"
#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"
#include "live/ui/Fuel.h"
#include "live/ui/GPSData.h"
#include "live/ui/RpmGraphic.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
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
    const bool all = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("--all");
    QDir().mkpath(outDir);

    LiveRig rig(115200);
    if (!rig.ok)
        return 1;
    sim::VirtualEcu& ecu = rig.ecu;
    rig.modes.MasterMode = 1;
    rig.ecu.SetSerial(QStringLiteral("4711"));
    AppContext& context = rig.context;
    GpsAltitudeStats& gpsStats = rig.gpsStats;

    // The session's recording goes to a scratch folder, not the user's.
    context.settings.WriteText(QStringLiteral("Live"), QStringLiteral("RecordFolder"),
                               QDir::temp().filePath(QStringLiteral("corvane-screens-recordings")));
    IstWerte window(context, gpsStats);
    window.show();
    LiveCycle& cycle = window.Cycle();

    // The operator's script, by seconds since the loop started.
    struct Step {
        int ms;
        std::function<void()> action;
    };
    const QList<Step> script = {
        {500, [&] { cycle.Control().SetAlternateControl(false); cycle.Control().SetRemoteControl(true); }},
        {1500, [&] { cycle.Control().ClickStart(); }},
        {2000, [&] {
             if (!all)
                 return;
             window.findChild<QPushButton*>(QStringLiteral("ShowGPS"))->click();
             window.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
         }},
        {17000, [&] { cycle.Control().SetThrottleLever(55); }},
        {23000, [&] { cycle.Control().SetThrottleLever(100); }},
        {29000, [&] { cycle.Control().SetThrottleLever(30); }},
        {33000, [&] { cycle.Control().SetTrimLever(100); cycle.Control().SetThrottleLever(64); }},
        {38000, [&] {
             window.RpmChart()->show();
             window.RpmChart()->resize(640, 340);
             QApplication::processEvents();
             bool ok = window.grab().save(outDir + QStringLiteral("/live-window.png"))
                 && window.RpmChart()->grab().save(outDir + QStringLiteral("/live-chart.png"));
             if (all)
                 ok = ok && window.FuelWindow()->grab().save(outDir + QStringLiteral("/live-fuel.png"))
                     && window.GpsWindow()->grab().save(outDir + QStringLiteral("/live-gps.png"));
             std::printf("engine state %d at %.0f rpm; pictures %s in %s\n", ecu.TurbineState(), ecu.CoreRpm(),
                         ok ? "written" : "NOT written", qPrintable(outDir));
             // Then the ECU freezes while the engine runs on (the device stays present): the
             // values go stale, and the emergency stop waits for the line.
             ecu.SetSilent(true);
         }},
        {40500, [&] { cycle.Control().EmergencyStop(); }},
        {42000, [&] {
             const bool ok = window.grab().save(outDir + QStringLiteral("/live-stale.png"));
             std::printf("frozen ECU, stop pending: %s\n", ok ? "written" : "NOT written");
             // Then another ECU takes the line: the old one goes away, a new one answers.
             ecu.HangUp();
         }},
        {43000, [&] {
             ecu.SetSerial(QStringLiteral("5150"));
             ecu.SetSilent(false);
             ecu.Restart();
         }},
        {47000, [&] {
             const bool ok = cycle.Display().foreignEcu
                 && window.grab().save(outDir + QStringLiteral("/live-other-ecu.png"));
             std::printf("another ECU: %s\n", ok ? "written" : "NOT written");
             cycle.RequestClose();
         }},
    };
    for (const Step& step : script)
        QTimer::singleShot(step.ms, Qt::PreciseTimer, &window, step.action);
    window.Do_IstWerte();
    return 0;
}
