// Full menu read of the virtual ECU at 9600 baud against the wire time of its bytes, and the
// time to save and load the whole menu cache.
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuCache.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "sim/VirtualEcu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace corvane;

int main(int argc, char** argv)
{
    // Only an event loop is needed here, so the GUI application is not used.
    QCoreApplication app(argc, argv);
    constexpr int kBaud = 9600;
    sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        std::fprintf(stderr, "virtual ECU: %s\n", qPrintable(error));
        return 1;
    }
    // Each byte of the ECU is delayed to its wire time at 9600 baud, so the elapsed time can be
    // set against the wire time.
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
    // The port is opened before the clock starts, so opening it is not part of the measured read.
    channel.OpenPort(1, kBaud);
    MenuTable table;
    InstallMenuNames(table);
    Modes modes;

    // The byte counters run from the start of the channel, so only their growth during the read is
    // counted.
    const qint64 sentBefore = channel.BytesSent();
    const qint64 receivedBefore = channel.BytesReceived();
    QElapsedTimer clock;
    clock.start();
    ReadAllMenus(channel, table, modes);
    const double readMs = clock.nsecsElapsed() / 1e6;
    const qint64 bytes = channel.BytesSent() - sentBefore + channel.BytesReceived() - receivedBefore;
    // For example, 9600 bytes take 9600 × 10 × 1000 / 9600 = 10000 ms; an elapsed time of 11000 ms
    // then gives a ratio of 1.10.
    const double wireMs = bytes * 10.0 * 1000.0 / kBaud; // 8N1: 10 bits a byte
    int parameters = 0;
    // LastMenu() is the last menu index, hence <= here and + 1 for the menu count.
    for (int m = 0; m <= table.LastMenu(); ++m)
        parameters += table[m].AnzMenPar;
    std::printf("full menu read at %d baud: %d menus, %d parameters, %lld bytes\n", kBaud, table.LastMenu() + 1,
                parameters, static_cast<long long>(bytes));
    std::printf("  elapsed %.0f ms, wire time %.0f ms, ratio %.3f (target <= 1.10)\n", readMs, wireMs, readMs / wireMs);

    // The cache of what was read, and of the largest table the program holds.
    MenuTable largest;
    InstallMenuNames(largest);
    // The menu count is kept one below kMenus, while the loop below fills all kMenus menus.
    largest.AnzMenus = MenuTable::kMenus - 1;
    for (int m = 0; m < MenuTable::kMenus; ++m) {
        largest[m].AnzMenPar = Menu::kParameters;
        for (int p = 0; p < Menu::kParameters; ++p) {
            MenuParameter& par = largest.Par(m, p);
            par.NAM = QStringLiteral("Parameter %1.%2").arg(m).arg(p);
            par.VAL = p * 1.5;
            par.MAX = p % 10 == 0 ? 9 : 1000;
            // Every tenth parameter (0, 10, 20, …) becomes a selection with MAX 9 and ten item
            // names; for p = 20, VAL is 30.
            par.ITSEL = p % 10 == 0;
            for (int i = 0; par.ITSEL && i <= 9; ++i)
                par.ITNAM[i] = QStringLiteral("Item %1").arg(i);
        }
    }
    // The entries refer to both tables without copying them.
    const struct { const char* what; const MenuTable& table; } caches[] = {{"virtual ECU's menus", table},
                                                                          {"full 12 x 101 table", largest}};
    for (const auto& cache : caches) {
        constexpr int kRounds = 20;
        double saveMs = 0;
        double loadMs = 0;
        for (int round = 0; round < kRounds; ++round) {
            // &cache - caches is 0 or 1, so each table and round gets its own file, e.g.
            // cache-1-3.ini.
            const QString path = dir.filePath(QStringLiteral("cache-%1-%2.ini").arg(&cache - caches).arg(round));
            {
                // The saving store goes out of its scope before a second store opens the same
                // path, so the load goes through a store that did not write.
                SettingsStore store(path);
                clock.restart();
                SaveMenuCache(store, cache.table, QStringLiteral("1234"));
                saveMs += clock.nsecsElapsed() / 1e6;
            }
            SettingsStore store(path);
            MenuTable loaded;
            clock.restart();
            LoadMenuCache(store, loaded);
            loadMs += clock.nsecsElapsed() / 1e6;
        }
        // The mean is each sum divided by the 20 rounds.
        std::printf("menu cache, %s: save %.2f ms, load %.2f ms (mean of %d, target < 50 ms each)\n", cache.what,
                    saveMs / kRounds, loadMs / kRounds, kRounds);
    }
    return 0;
}
