// Configuration readout and restore (each written value read back) of the virtual ECU at 9600
// baud, both check boxes ticked, each against the wire time of the bytes of its own exchanges;
// and the time to build the listing of a full 12 x 101 table.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "config/ConfigListing.h"
#include "config/ConfigRestore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "sim/VirtualEcu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane;

namespace {

// The one baud rate of the whole bench: the virtual ECU paces its bytes at it, the channel opens
// at it, and Report divides by it for the wire time, so changing it keeps all three in step.
constexpr int kBaud = 9600;

// Snapshots the channel's byte counters and starts a clock when made, so Report covers only the
// exchanges done while the object lives. `channel` must stay declared first: the default
// initializers of `sent` and `received` read it, and members are initialized in declaration order.
struct Measure {
    CommandChannel& channel;
    qint64 sent = channel.BytesSent();
    qint64 received = channel.BytesReceived();
    QElapsedTimer clock;
    Measure(CommandChannel& c) : channel(c) { clock.start(); }
    void Report(const char* what) const
    {
        const double ms = clock.nsecsElapsed() / 1e6;
        const qint64 bytes = channel.BytesSent() - sent + channel.BytesReceived() - received;
        // At 9600 baud, 960 bytes give 960 * 10 * 1000 / 9600 = 1000 ms; a ratio near 1 means the
        // exchanges took hardly longer than the bytes need on the line.
        const double wireMs = bytes * 10.0 * 1000.0 / kBaud; // 8N1: 10 bits a byte
        std::printf("%s at %d baud: %lld bytes, elapsed %.0f ms, wire time %.0f ms, ratio %.3f (target <= 1.05)\n",
                    what, kBaud, static_cast<long long>(bytes), ms, wireMs, ms / wireMs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        std::fprintf(stderr, "virtual ECU: %s\n", qPrintable(error));
        return 1;
    }
    ecu.SetPacingBaud(kBaud);

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("bench.ini")));
    PortMap portMap(&settings);
    portMap.SetOverride(1, ecu.DevicePath());
    QtSerialPort port(portMap);
    RecordingNotifier notifier;
    CommandChannel channel(port, notifier);
    channel.ComPort = 1;
    channel.Baudrate = kBaud;
    // The port is opened before any exchange; the readout and the restore below use it as it is.
    channel.OpenPort(1, kBaud);
    EcuIdentity identity;
    MenuTable table;
    InstallMenuNames(table);
    Modes modes;

    ListingRead read;
    {
        Measure measure(channel);
        // {true, true} stands for both check boxes ticked; the listing text it returns in
        // `read.text` is what the restore writes back below.
        read = ReadEcuListing(channel, table, modes, identity, {true, true}, {});
        measure.Report("readout (ReadECU2File, both boxes)");
    }
    std::printf("  %d parameter lines, %d failed reads\n", read.parameters, read.failedReads);

    RestoreOutcome outcome;
    {
        Measure measure(channel);
        RestoreJob job;
        job.backupFolder = dir.filePath(QStringLiteral("data"));
        // The environment read takes all menus and the ECU identity; readMenus takes the menus
        // alone.
        job.readEnvironment = [&] {
            ReadAllMenus(channel, table, modes);
            ReadEcuIdentity(channel, identity);
        };
        job.readMenus = [&] { ReadAllMenus(channel, table, modes); };
        // Restores the very listing just read, so every value written should match what the ECU
        // already holds and each read-back can be compared with it.
        outcome = RunRestoreJob(channel, table, modes, identity, read.text, job);
        measure.Report("restore (WriteFile2ECU with environment read, backup and read-back of every written value)");
    }
    std::printf("  %d lines written, %d read-only not written, %d errors\n", outcome.counts.written,
                outcome.counts.readOnly, outcome.counts.errors);

    // The largest table the program holds.
    MenuTable largest;
    InstallMenuNames(largest);
    // Set to kMenus - 1, while the loop below fills all kMenus menus with Menu::kParameters
    // parameters each.
    largest.AnzMenus = MenuTable::kMenus - 1;
    for (int m = 0; m < MenuTable::kMenus; ++m) {
        largest[m].AnzMenPar = Menu::kParameters;
        for (int p = 0; p < Menu::kParameters; ++p) {
            MenuParameter& par = largest.Par(m, p);
            par.NAM = QStringLiteral("Parameter %1.%2").arg(m).arg(p);
            par.VAL = p * 1.5;
            par.ValueText = QString::number(p * 1.5);
            // Every tenth parameter (p = 0, 10, 20, ...) becomes a selection with MAX 9 and item
            // names 0 to 9; all others get MAX 1000 and no items.
            par.MAX = p % 10 == 0 ? 9 : 1000;
            par.ITSEL = p % 10 == 0;
            for (int i = 0; par.ITSEL && i <= 9; ++i)
                par.ITNAM[i] = QStringLiteral("Item %1").arg(i);
        }
    }
    // The header is made once, outside the timed loop, so the times cover BuildListing alone.
    const ListingHeader header = HeaderOf(identity, QDateTime::currentDateTime());
    std::vector<double> times;
    qsizetype length = 0;
    // Thirty timed builds, sorted afterwards; the median printed is times[15], the upper of the
    // two middle values.
    for (int round = 0; round < 30; ++round) {
        QElapsedTimer clock;
        clock.start();
        length = BuildListing(largest, header, {true, true}).size();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("listing of a full 12 x 101 table (%lld characters): median %.2f ms, worst %.2f ms of %zu "
                "(target < 50 ms)\n",
                static_cast<long long>(length), times[times.size() / 2], times.back(), times.size());
    return 0;
}
