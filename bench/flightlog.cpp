// Flight log benchmark: the download of the virtual ECU's whole recorded flight at 9600 baud
// against the wire time of its bytes (the virtual ECU pacing every byte at the baud rate), and
// the time to load a 1200-sample log file and draw its graph.
#include "common/Notifier.h"
#include "flightlog/FlightLog.h"
#include "flightlog/ui/FlightGraph.h"
#include "flightlog/ui/Graphics.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "widgets/CustomPlot.h"
#include "sim/VirtualEcu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane;

int main(int argc, char** argv)
{
    // Without a platform chosen by the caller the bench runs offscreen, so it needs no display; an
    // explicit QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    FlightLog log(channel, notifier);

    std::printf("Flight log\n");
    constexpr int baud = 9600;
    ecu.SetPacingBaud(baud);
    channel.Baudrate = baud;
    channel.OpenPort(1, baud);
    // The counters are read just before the download, so the byte count and its wire time hold
    // only the download's own exchanges.
    const qint64 before = channel.BytesSent() + channel.BytesReceived();
    QElapsedTimer clock;
    clock.start();
    const DownloadResult result = log.ReadLogFromECU();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 bytes = channel.BytesSent() + channel.BytesReceived() - before;
    if (!result.Complete()) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(result.Problem()));
        return 1;
    }
    // 10 bits a byte: 4800 bytes at 9600 baud give 5 s on the wire.
    const double wire = bytes * 10.0 / baud;
    std::printf("  download at %d baud (state check and the whole log): %d samples, %lld bytes, %.3f s against %.3f s "
                "on the wire: ratio %.3f (target <= 1.05)\n",
                baud, result.samples, static_cast<long long>(bytes), seconds, wire, seconds / wire);

    // A log of 1200 samples (the recorded flight over and over), loaded and drawn.
    FlightLogData big{log.Data().header, {}};
    // Appends the recorded samples again and again; mid(0, 1200 - size) takes no more than is
    // still missing, so with 500 recorded the sizes go 500, 1000, 1200.
    while (big.samples.size() < 1200)
        big.samples << log.Data().samples.mid(0, 1200 - big.samples.size());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.log"));
    // A non-empty return from WriteLogFile is taken as failure and ends the bench with 1.
    if (!WriteLogFile(path, big).isEmpty())
        return 1;
    FlightLog loaded(channel, notifier);
    // The graph reads its samples from `loaded` through the lambda, so each run draws the data
    // LoadLogData has just loaded.
    Graphics graphics([&loaded] { return loaded.Data().samples; });
    graphics.resize(960, 540);
    // Shown and its pending events handled before the timed runs, so the first run does not carry
    // the window's first show.
    graphics.show();
    QApplication::processEvents();
    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
        clock.restart();
        if (!loaded.LoadLogData(path).isEmpty() || !graphics.ShowOverview())
            return 1;
        // rpImmediateRefresh makes the plot draw at once, inside the timed span, instead of at a
        // later repaint.
        graphics.Strip()->Plot()->replot(QCustomPlot::rpImmediateRefresh);
        times.push_back(clock.nsecsElapsed() / 1e6);
        // Pending events are handled after the time is taken, so they are not counted in the run.
        QApplication::processEvents();
    }
    // Fifteen runs sorted; the median printed is times[7].
    std::sort(times.begin(), times.end());
    std::printf("  load and draw a %lld-sample file: median %.1f ms, worst %.1f ms of %zu runs (target < 100 ms)\n",
                qlonglong(loaded.Data().samples.size()), times[times.size() / 2], times.back(), times.size());
    return 0;
}
