// Command channel benchmark: exchange time against the wire time of the bytes exchanged, with
// the virtual ECU pacing every byte at the line's baud rate, and the CPU the channel uses while
// it waits on a silent line.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

using namespace corvane;

namespace {

double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

// `count` exchanges of "1,RAC,1": the seconds they took and the bytes on the line; seconds < 0
// when one failed.
std::pair<double, qint64> Exchanges(CommandChannel& channel, int count)
{
    qint64 bytes = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const qint64 before = channel.BytesSent() + channel.BytesReceived();
        if (!channel.SendCommand(QStringLiteral("1,RAC,1")).Good()) {
            std::fprintf(stderr, "exchange %d failed\n", i);
            return {-1, bytes};
        }
        bytes += channel.BytesSent() + channel.BytesReceived() - before;
    }
    return {clock.nsecsElapsed() / 1e9, bytes};
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        std::fprintf(stderr, "cannot start the virtual ECU: %s\n", qPrintable(error));
        return 1;
    }
    PortMap map;
    map.SetOverride(1, ecu.DevicePath());
    QtSerialPort port(map);
    RecordingNotifier notifier;
    CommandChannel channel(port, notifier);

    std::printf("Command channel against the virtual ECU (bytes paced at the baud rate)\n");
    for (const int baud : {9600, 115200}) {
        ecu.SetPacingBaud(baud);
        channel.Baudrate = baud;
        channel.OpenPort(1, baud);
        const int exchanges = baud == 9600 ? 40 : 200;
        const auto [seconds, bytes] = Exchanges(channel, exchanges);
        if (seconds < 0)
            return 1;
        const double wire = bytes * 10.0 / baud;
        std::printf("  %6d baud: %d exchanges, %lld bytes, %.3f s against %.3f s on the wire: ratio %.3f (target <= 1.10 at 9600)\n",
                    baud, exchanges, static_cast<long long>(bytes), seconds, wire, seconds / wire);
    }

    // A USB adapter holds what it receives for its latency timer before passing it on.
    ecu.SetPacingBaud(9600);
    channel.Baudrate = 9600;
    channel.OpenPort(1, 9600);
    for (const int latency : {16, 1}) {
        ecu.SetAdapterLatencyMs(latency);
        const auto [seconds, bytes] = Exchanges(channel, 40);
        if (seconds < 0)
            return 1;
        const double wire = bytes * 10.0 / 9600;
        std::printf("    9600 baud through a USB adapter with a %2d ms latency timer: %.3f s against %.3f s on the wire: ratio %.3f\n",
                    latency, seconds, wire, seconds / wire);
    }
    ecu.SetAdapterLatencyMs(0);

    ecu.SetSilent(true);
    const double cpuBefore = ThreadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    channel.ReadLine(2000);
    const double wall = clock.nsecsElapsed() / 1e9;
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    std::printf("  silent 2 s read: %.4f s CPU over %.3f s wall = %.2f %% (target < 2 %%)\n", cpu, wall, 100.0 * cpu / wall);
    return 0;
}
