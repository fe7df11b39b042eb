// Port search benchmark with the production timings, on pseudo-terminals: ten silent ports
// (ports that open but where no ECU answers) and the virtual ECU on COM3 at 19200 baud. The
// search as built (the stored port and baud rate first, then the ports side by side, each with
// a port object of its own) against the same order one probe after another, the Part's way:
// the result and the status texts must be the same, the time is measured. Figures are
// measured, not asserted; the texts are compared.
#include "common/Notifier.h"
#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/EcuProbe.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"
#include "session/ConnectionCheck.h"
#include "shell/AdapterWatch.h"
#include "sim/VirtualEcu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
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

// One search from the stored port and baud rate: side by side (the program's search) or one
// probe after another.
Outcome Search(const Devices& devices, int storedPort, qint32 storedBaud, bool sideBySide)
{
    PortMap map;
    for (int port = 1; port <= kPortCount; ++port)
        map.SetOverride(port, devices[port]);
    QtSerialPort serial(map);
    RecordingNotifier notifier;
    CommandChannel channel(serial, notifier);
    channel.ComPort = storedPort;
    channel.Baudrate = storedBaud;
    AutoDetector detector(channel, notifier);
    if (sideBySide)
        detector.SetPortFactory([&map] { return std::make_unique<QtSerialPort>(map); });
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

QString Describe(const Outcome& outcome)
{
    if (!outcome.found)
        return QStringLiteral("not found");
    return QStringLiteral("COM%1 at %2 baud").arg(outcome.found->first).arg(outcome.found->second);
}

// Prints one case; true when the search as built gave the texts and result of the order.
bool Report(const char* title, const Outcome& built, const Outcome& oneByOne, double goal)
{
    std::printf("%s\n", title);
    std::printf("  search as built: %.2f s, %d probes, %s (goal: at most %.1f s)\n", built.seconds, built.probes,
                qPrintable(Describe(built)), goal);
    std::printf("  one by one in the same order: %.2f s, %d probes, %s: the search as built takes %.2f of its time\n",
                oneByOne.seconds, oneByOne.probes, qPrintable(Describe(oneByOne)), built.seconds / oneByOne.seconds);
    const bool same = built.found == oneByOne.found && built.texts == oneByOne.texts;
    std::printf("  result and %lld status texts identical: %s (last text \"%s\")\n",
                static_cast<long long>(built.texts.size()), same ? "yes" : "no",
                qPrintable(built.texts.value(built.texts.size() - 1)));
    return same;
}

// The virtual ECU appears in the device list as a newly plugged adapter (at the stored baud
// rate); the seconds until it was found and stored, and until the connection check connected.
std::pair<double, double> NewAdapter(sim::VirtualEcu& ecu)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("corvane.ini")));
    PortMap map(&settings);
    map.SetOverride(1, QStringLiteral("/dev/corvane-bench-missing"));
    QtSerialPort serial(map);
    RecordingNotifier notifier;
    CommandChannel channel(serial, notifier);
    channel.ComPort = 1;
    channel.Baudrate = 19200;
    EcuIdentity identity;
    MenuTable menus;
    Modes modes;
    AppContext context{settings, notifier, map, channel, identity, menus, modes};
    QList<SerialDevice> devices;
    AdapterWatch watch(context, [&map] { return std::make_unique<QtSerialPort>(map); }, [&devices] { return devices; });
    QElapsedTimer clock;
    double found = -1;
    double connected = -1;
    QEventLoop loop;
    watch.mayProbe = [&] { return !identity.EcuConnected; };
    // Connected: the check opened the port the ECU answered on ("ECU connected on COM...");
    // the identity and menu reads of a new ECU follow.
    QObject::connect(&identity, &EcuIdentity::EcuFoundTextChanged, [&](const QString& text) {
        if (connected < 0 && text.startsWith(QLatin1String("ECU connected")))
            connected = clock.nsecsElapsed() / 1e9;
    });
    watch.checkConnection = [&] {
        found = clock.nsecsElapsed() / 1e9;
        RunConnectionCheck(context, {}, nullptr, EcuProbing::JustAnswered); // as the main window does
        loop.quit();
    };
    watch.Start();
    devices = {SerialDevice{ecu.DevicePath(), QString()}};
    clock.start();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    channel.ClosePort();
    return {found, connected};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    std::printf("Port search, production timings, 10 ports x 7 baud rates, COM1 at 9600 baud stored unless said\n");
    bool ok = Report("No ECU (ten silent ports):", Search(silent, 1, 9600, true), Search(silent, 1, 9600, false), 10);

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
    const Outcome found = Search(withEcu, 1, 9600, true);
    ok = Report("Virtual ECU on COM3 at 19200 baud (answers only at that speed), COM1 at 9600 stored:", found,
                Search(withEcu, 1, 9600, false), 9.5)
        && ok;
    const Outcome stored = Search(withEcu, 3, 19200, true);
    ok = Report("Virtual ECU on COM3 at 19200 baud, COM3 at 19200 stored:", stored, Search(withEcu, 3, 19200, false), 1.5)
        && ok;
    const auto expected = std::make_optional(std::make_pair(3, qint32(19200)));

    const auto [foundAfter, connectedAfter] = NewAdapter(ecu);
    std::printf("Virtual ECU plugged in as a new adapter at the stored 19200 baud (the list looked at every %d ms):\n",
                Timings().deviceWatchMs);
    std::printf("  found and stored %.2f s after it appeared; connected by the connection check (no second probe) %.2f s "
                "after it appeared (goal: within 2 s)\n",
                foundAfter, connectedAfter);
    return ok && found.found == expected && stored.found == expected && connectedAfter > 0 ? 0 : 1;
}
