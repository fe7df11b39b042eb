// Live values benchmark: 20 s of the live poll loop against the virtual ECU at 115200 baud
// (every byte paced at its wire time), once as logic only and once with the live window shown,
// then the window once more at 9600 baud.
// Prints the CPU time of the program's thread against the wall time (share of one core) and the
// fast-tick rate achieved against the 4 per second asked, with the engine running under PC
// control.
#include "bench/live_rig.h"
#include "live/AppLiveAccess.h"
#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace corvane;

namespace {

constexpr int kBaud = 115200;
constexpr int kRunMs = 20000;

double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Measure {
    double wall = 0;
    double cpu = 0;
    double processCpu = 0;
    int fastTicks = 0;
    int bytes = 0;
    int state = 0;
    double rpm = 0;
};

// Puts the engine under PC control and starts it, so that the figures are those of a run.
void StartEngine(LiveCycle& cycle, sim::VirtualEcu& ecu)
{
    cycle.Control().SetAlternateControl(true);
    cycle.Control().SetRemoteControl(true);
    auto started = std::make_shared<bool>(false);
    QObject::connect(&cycle, &LiveCycle::DisplayChanged, &cycle, [&cycle, started] {
        if (!*started && cycle.Display().remoteOn && cycle.Display().leversEditable && cycle.Display().stateIndex == 0) {
            *started = true;
            cycle.Control().ClickStart();
        }
    });
    Q_UNUSED(ecu);
}

template <typename Run> Measure Time(CommandChannel& channel, LiveCycle& cycle, sim::VirtualEcu& ecu, Run run)
{
    int state = 0;
    double rpm = 0;
    QTimer::singleShot(kRunMs, Qt::PreciseTimer, &cycle, [&] {
        state = ecu.TurbineState();
        rpm = ecu.CoreRpm();
        cycle.RequestClose();
    });
    const qint64 bytesBefore = channel.BytesSent() + channel.BytesReceived();
    const double cpu0 = ThreadCpuSeconds();
    const double proc0 = ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    run();
    Measure m;
    m.wall = clock.elapsed() / 1000.0;
    m.cpu = ThreadCpuSeconds() - cpu0;
    m.processCpu = ProcessCpuSeconds() - proc0;
    m.fastTicks = cycle.FastTicks();
    m.bytes = int(channel.BytesSent() + channel.BytesReceived() - bytesBefore);
    m.state = state;
    m.rpm = rpm;
    return m;
}

void Report(const char* what, const Measure& m, int baud)
{
    std::printf("%-22s wall %5.1f s  CPU %6.3f s = %5.2f %% of one core (target < 5 %%)  "
                "fast ticks %4d = %4.2f/s (asked 4/s, ratio %4.2f)  line %4.1f %% busy\n",
                what, m.wall, m.cpu, 100.0 * m.cpu / m.wall, m.fastTicks, m.fastTicks / m.wall,
                m.fastTicks / m.wall / 4.0, 100.0 * m.bytes * 10.0 / baud / m.wall);
    std::printf("%-22s whole process incl. the virtual ECU thread: %5.2f %% of one core; engine state %d at %.0f rpm "
                "when the run ended\n", "", 100.0 * m.processCpu / m.wall, m.state, m.rpm);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LiveRig rig(kBaud);
    if (!rig.ok)
        return 1;
    sim::VirtualEcu& ecu = rig.ecu;
    CommandChannel& channel = rig.channel;
    AppContext& context = rig.context;
    GpsAltitudeStats& gpsStats = rig.gpsStats;

    std::printf("Live poll loop against the virtual ECU at %d baud, %d s per run, engine started under PC control\n",
                kBaud, kRunMs / 1000);
    {
        AppLiveAccess access(context);
        LiveCycle cycle(channel, access, gpsStats);
        cycle.Load();
        StartEngine(cycle, ecu);
        Report("logic only", Time(channel, cycle, ecu, [&] { cycle.Run(); }), kBaud);
    }
    ecu.AdvanceTime(120); // the engine released by the first run comes to rest before the second
    {
        IstWerte window(context, gpsStats);
        window.show();
        StartEngine(window.Cycle(), ecu);
        Report("window shown", Time(channel, window.Cycle(), ecu, [&] { window.Do_IstWerte(); }), kBaud);
    }

    // The same window on a slow link: the exchanges of a tick take longer, and ticks merge
    // rather than queue once they no longer fit in 250 ms.
    ecu.AdvanceTime(120);
    ecu.SetPacingBaud(9600);
    channel.Baudrate = 9600;
    {
        IstWerte window(context, gpsStats);
        window.show();
        StartEngine(window.Cycle(), ecu);
        Report("window at 9600 baud", Time(channel, window.Cycle(), ecu, [&] { window.Do_IstWerte(); }), 9600);
    }
    return 0;
}
