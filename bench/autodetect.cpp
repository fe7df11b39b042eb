// Port search benchmark: the port setup's AutoDetect over 10 ports and 7 baud rates with the
// production timings, on ten silent pseudo-terminals (ports that open but where no ECU answers),
// against a side-by-side prototype: one thread per port, each trying its baud rates in the
// search's order with the same probe and pause, the result taken as the search takes it (the
// lowest port with an answer, its lowest answering baud rate) and the status texts the search
// would have shown rebuilt from the per-port outcomes. A second round puts the virtual ECU on
// COM3 at 19200 baud. Figures are measured, not asserted; the texts are compared. (Side by side,
// every port is probed, also those above the one that answers, which the search as built never
// touches.)
#include "common/NumberText.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuProbe.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

using namespace corvane;

namespace {

// A pseudo-terminal whose far end never answers; its master stays open while the bench runs.
class SilentLine {
public:
    SilentLine()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            device_ = QString::fromLocal8Bit(::ptsname(master_));
    }
    ~SilentLine()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    QString Device() const { return device_; }

private:
    int master_ = -1;
    QString device_;
};

using Devices = std::array<QString, kPortCount + 1>; // index 0 unused

struct Outcome {
    std::optional<std::pair<int, qint32>> found;
    QStringList texts;
    int probes = 0;
    double seconds = 0;
};

Outcome Sequential(const Devices& devices)
{
    PortMap map;
    for (int port = 1; port <= kPortCount; ++port)
        map.SetOverride(port, devices[port]);
    QtSerialPort serial(map);
    RecordingNotifier notifier;
    CommandChannel channel(serial, notifier);
    AutoDetector detector(channel, notifier);
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    const DetectResult result = detector.Run([&](const QString& text) { outcome.texts << text; });
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    outcome.probes = result.probes;
    if (result.found)
        outcome.found = std::make_pair(result.portNumber, result.baud);
    channel.ClosePort();
    return outcome;
}

// One port's share of the side-by-side search: its baud rates in order until one answers.
struct PortRun {
    int answeringIndex = 0; // baud table index that answered; 0: none
    int probes = 0;
};

PortRun SearchOnePort(const QString& device, int port)
{
    PortMap map;
    map.SetOverride(port, device);
    QtSerialPort serial(map);
    RecordingNotifier notifier;
    CommandChannel channel(serial, notifier);
    PortRun run;
    for (int index = 1; index < int(kBaudTable.size()); ++index) {
        ++run.probes;
        if (ProbeEcu(channel, port, kBaudTable[index])) {
            run.answeringIndex = index;
            break;
        }
        channel.WaitMs(channel.Timing().searchPauseMs);
    }
    channel.ClosePort();
    return run;
}

Outcome SideBySide(const Devices& devices)
{
    std::array<PortRun, kPortCount + 1> runs{};
    std::vector<std::unique_ptr<QThread>> threads;
    QElapsedTimer clock;
    clock.start();
    for (int port = 1; port <= kPortCount; ++port) {
        threads.emplace_back(QThread::create([&runs, &devices, port] { runs[port] = SearchOnePort(devices[port], port); }));
        threads.back()->start();
    }
    // The result is known as soon as every port below the lowest answering one has failed; this
    // prototype simply waits for all, which takes no longer than the slowest port.
    for (auto& thread : threads)
        thread->wait();
    Outcome outcome;
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    // The texts of the search in its order, from the per-port outcomes.
    for (int port = 1; port <= kPortCount && !outcome.found; ++port) {
        outcome.probes += runs[port].probes;
        for (int index = 1; index < int(kBaudTable.size()); ++index) {
            const qint32 baud = kBaudTable[index];
            outcome.texts << TryingText(port, baud);
            if (runs[port].answeringIndex == index) {
                outcome.texts << QStringLiteral("Success !: Corvane found on COM") + NumText(port)
                        + QStringLiteral(", Baudrate= ") + NumText(baud);
                outcome.found = std::make_pair(port, baud);
                break;
            }
            outcome.texts << QStringLiteral("Com") + NumText(port) + QStringLiteral(", Baudrate >< ") + NumText(baud);
        }
    }
    if (!outcome.found)
        outcome.texts << QStringLiteral("Corvane ECU not found !");
    return outcome;
}

QString Describe(const Outcome& outcome)
{
    if (!outcome.found)
        return QStringLiteral("not found");
    return QStringLiteral("COM%1 at %2 baud").arg(outcome.found->first).arg(outcome.found->second);
}

void Report(const char* title, const Outcome& sequential, const Outcome& parallel, double expected)
{
    std::printf("%s\n", title);
    std::printf("  search as built:   %.2f s, %d probes, %s (expected by its waits: about %.1f s)\n", sequential.seconds,
                sequential.probes, qPrintable(Describe(sequential)), expected);
    std::printf("  ports side by side: %.2f s, result %s: ratio %.2f of the search's time\n", parallel.seconds,
                qPrintable(Describe(parallel)), parallel.seconds / sequential.seconds);
    const bool same = sequential.found == parallel.found && sequential.texts == parallel.texts;
    std::printf("  result and %lld status texts identical: %s (last text \"%s\")\n",
                static_cast<long long>(sequential.texts.size()), same ? "yes" : "NO",
                qPrintable(sequential.texts.value(sequential.texts.size() - 1)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each probe opens the port at its baud rate (the open discards input after 80 ms), waits
    // 500 ms, 80 ms before each of its two further input flushes and 200 ms twice for the
    // answers; each failed probe is followed by the 150 ms pause.
    const double perProbe = 0.08 + 0.5 + 0.08 + 0.2 + 0.08 + 0.2 + 0.15;
    std::vector<std::unique_ptr<SilentLine>> lines;
    Devices silent;
    for (int port = 1; port <= kPortCount; ++port) {
        lines.push_back(std::make_unique<SilentLine>());
        silent[port] = lines.back()->Device();
        if (silent[port].isEmpty()) {
            std::fprintf(stderr, "cannot make pseudo-terminal %d\n", port);
            return 1;
        }
    }
    std::printf("Port search, production timings, 10 ports x 7 baud rates\n");
    const Outcome sequential = Sequential(silent);
    const Outcome parallel = SideBySide(silent);
    Report("No ECU (ten silent ports):", sequential, parallel, 70 * perProbe);

    sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        std::fprintf(stderr, "cannot start the virtual ECU: %s\n", qPrintable(error));
        return 1;
    }
    ecu.SetPacingBaud(19200);
    ecu.SetStrictBaud(true);
    Devices withEcu = silent;
    withEcu[3] = ecu.DevicePath();
    const Outcome sequentialFound = Sequential(withEcu);
    const Outcome parallelFound = SideBySide(withEcu);
    Report("Virtual ECU on COM3 at 19200 baud (answers only at that speed):", sequentialFound, parallelFound,
           17 * perProbe + (perProbe - 0.15));
    const bool ok = sequential.texts == parallel.texts && sequentialFound.texts == parallelFound.texts
        && sequentialFound.found == std::make_optional(std::make_pair(3, qint32(19200)));
    return ok ? 0 : 1;
}
