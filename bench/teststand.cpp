// Test stand benchmark: 20 s of the TestRun window's cycle against the virtual ECU (115200 baud,
// no pacing) and the three virtual instruments on their pseudo-terminals, engine running at a
// set speed, all three instruments in use, Auto Log on. Prints, one line per case, the
// ProcessTimer ticks served per second against the 10 asked (a tick that falls due while one
// still waits is not run), the rows per second (Auto Log, one per steady measurement, 4 asked),
// the measurements per second (4 asked, one per engine refresh) and the CPU used by the
// program's thread and process as a share of one core; with the meters sending 20 and 50 lines
// a second, then with the force meter silent (it is not waited for once its deadline, 500 ms
// after its last line, has passed: no row, as a measurement without force is not steady).
#include "bench/stand_rig.h"
#include "teststand/StandCycle.h"
#include "teststand/ui/TestRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

using namespace corvane;

namespace {

constexpr int kRunMs = 20000;

double Cpu(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Run(StandRig& rig, const char* what)
{
    TestRun window(rig.context, rig.protocol);
    window.resize(1300, 1010);
    window.show();
    window.Load();
    stand::StandCycle& cycle = window.Cycle();
    cycle.Inputs().serialNumber = QStringLiteral("BENCH");
    cycle.Inputs().autoLog = true;
    cycle.Inputs().filter = QStringLiteral("0");
    cycle.Inputs().rpmSet = QStringLiteral("90000");
    cycle.Sequencer().SetRpm();
    int rows = 0;
    QString lastForce;
    QObject::connect(&cycle, &stand::StandCycle::DisplayChanged, &window, [&] {
        if (cycle.Display().force != lastForce || cycle.Display().forceFault)
            lastForce = cycle.Display().force;
    });
    QObject::connect(&window.Protocol(), &stand::StandProtocol::RowWritten, &window, [&] { ++rows; });
    const int ticks0 = cycle.Ticks(), skipped0 = cycle.SkippedTicks(), measured0 = cycle.Measurements();
    const double thread0 = Cpu(RUSAGE_THREAD), process0 = Cpu(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(kRunMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = clock.elapsed() / 1000.0;
    const double thread = Cpu(RUSAGE_THREAD) - thread0, process = Cpu(RUSAGE_SELF) - process0;
    const int ticks = cycle.Ticks() - ticks0, skipped = cycle.SkippedTicks() - skipped0;
    const int measured = cycle.Measurements() - measured0;
    cycle.Stop();
    std::printf("%-38s ticks %5.2f/s of 10 (nested, skipped %4.2f/s)  rows %5.2f/s of 4  measurements %5.2f/s of 4"
                "  CPU thread %5.2f %%  process %5.2f %%  engine %.0f rpm  force %s\n",
                what, ticks / wall, skipped / wall, rows / wall, measured / wall, 100 * thread / wall, 100 * process / wall,
                rig.ecu.CoreRpm(), qPrintable(cycle.Display().force));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    StandRig rig;
    if (!rig.ok || !rig.StartEngine()) {
        std::fprintf(stderr, "the rig did not start\n");
        return 1;
    }
    // The time one read of each instrument takes (the meters send a line every 50 ms).
    {
        TestRun probe(rig.context, rig.protocol);
        probe.Load();
        probe.Cycle().Stop();
        stand::StandInstruments& meters = probe.Instruments();
        QElapsedTimer t;
        double force = 0, pressure = 0, torque = 0, ecu = 0;
        for (int i = 0; i < 10; ++i) {
            t.start();
            meters.GetNewForce();
            force += t.nsecsElapsed() / 1e6;
            t.start();
            meters.GetPressure();
            pressure += t.nsecsElapsed() / 1e6;
            t.start();
            meters.GetTorque();
            torque += t.nsecsElapsed() / 1e6;
            t.start();
            rig.channel.SendCommand(QStringLiteral("1,RAC,1"));
            ecu += t.nsecsElapsed() / 1e6;
        }
        std::printf("one read: force %.1f ms, pressure %.1f ms, torque %.1f ms; one ECU exchange %.1f ms\n", force / 10,
                    pressure / 10, torque / 10, ecu / 10);
    }
    // The engine follows its set point on the device's own clock from here on.
    const auto rate = [&rig](int linesPerSecond) {
        for (sim::Instrument meter : {sim::Instrument::Force, sim::Instrument::Pressure})
            rig.instruments.SetLineIntervalMs(meter, 1000 / linesPerSecond);
    };
    rate(20);
    Run(rig, "meters at 20 lines/s:");
    rate(50);
    Run(rig, "meters at 50 lines/s:");
    rate(20);
    rig.instruments.SetSilent(sim::Instrument::Force, true);
    Run(rig, "force meter silent (500 ms time-out):");
    return 0;
}
