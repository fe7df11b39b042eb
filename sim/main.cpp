// corvane-sim: serves the virtual ECU on a pseudo-terminal until stopped (SIGINT or SIGTERM).
#include "sim/VirtualEcu.h"
#include "sim/VirtualInstruments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of a socket pair: the signal handler writes to [1] and the notifier in main watches
// [0].
int signalPipe[2] = {-1, -1};

// Only writes one byte: the event loop picks it up through a socket notifier.
void OnSignal(int)
{
    // Only write, which is async-signal-safe, runs in the handler; the quit happens later on the
    // event loop.
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    // Bad option values end the run with exit code 2; setup failures end it with 1.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a virtual Corvane ECU on a pseudo-terminal, and the test stand's force meter, pressure meter and "
        "torque sensor on three more. Prints \"ECU <device>\", \"FORCE <device>\", \"PRESSURE <device>\" and "
        "\"TORQUE <device>\" and runs until interrupted. The ECU starts with serial number 2417 (dealer code 11317)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption baudOption(QStringLiteral("baud"),
        QStringLiteral("Paces every byte at the wire time of this baud rate (0 = no pacing)."), QStringLiteral("B"),
        QStringLiteral("0"));
    const QCommandLineOption typeOption(QStringLiteral("type"), QStringLiteral("Engine type string, TM01 to TM30."),
        QStringLiteral("TMnn"), QStringLiteral("TM12"));
    const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("Unit address on the line, 1 to 9 (the probe answer is read by position)."),
        QStringLiteral("A"), QStringLiteral("1"));
    const QCommandLineOption strictOption(QStringLiteral("strict-baud"),
        QStringLiteral("With --baud: ignore lines sent while the port is set to another speed."));
    const QCommandLineOption noModemOption(QStringLiteral("no-modem"),
        QStringLiteral("No wireless modem in front of the ECU (\"+++\" and AT lines reach the ECU, which ignores them)."));
    const QCommandLineOption modemFailsOption(QStringLiteral("modem-store-fails"),
        QStringLiteral("The wireless modem answers ATWR (store) with ERROR."));
    const QCommandLineOption forceFormatOption(QStringLiteral("force-format"),
        QStringLiteral("Force meter format: new (signed text, CR LF) or framed (STX lines)."), QStringLiteral("F"),
        QStringLiteral("new"));
    const QCommandLineOption forceUnitOption(QStringLiteral("force-unit"),
        QStringLiteral("Unit code of the framed force lines: 5 kgf, 6 lbf, other N."), QStringLiteral("U"),
        QStringLiteral("0"));
    const QCommandLineOption silentOption(QStringLiteral("silent-meter"),
        QStringLiteral("This instrument sends nothing: force, pressure or torque (repeatable)."), QStringLiteral("M"));
    const QCommandLineOption garbageOption(QStringLiteral("garbage-meter"),
        QStringLiteral("This instrument sends noise: force, pressure or torque (repeatable)."), QStringLiteral("M"));
    const QCommandLineOption rateOption(QStringLiteral("meter-rate"),
        QStringLiteral("Lines a second of a streaming meter, as force=N or pressure=N (repeatable; default 20)."),
        QStringLiteral("M=N"));
    const QCommandLineOption stopOption(QStringLiteral("stop-meter"),
        QStringLiteral("This meter stops in the middle of its first line: force or pressure (repeatable)."),
        QStringLiteral("M"));
    parser.addOption(rateOption);
    parser.addOption(stopOption);
    parser.addOption(forceFormatOption);
    parser.addOption(forceUnitOption);
    parser.addOption(silentOption);
    parser.addOption(garbageOption);
    parser.addOption(baudOption);
    parser.addOption(strictOption);
    parser.addOption(noModemOption);
    parser.addOption(modemFailsOption);
    parser.addOption(typeOption);
    parser.addOption(addressOption);
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    // The default 0 means no pacing; any non-negative integer is accepted here and passed to the
    // ECU.
    const int baud = parser.value(baudOption).toInt(&ok);
    if (!ok || baud < 0) {
        err << "corvane-sim: invalid baud rate: " << parser.value(baudOption) << '\n';
        return 2;
    }
    // A single digit from 1 to 9.
    const int address = parser.value(addressOption).toInt(&ok);
    if (!ok || address < 1 || address > 9) {
        err << "corvane-sim: invalid address: " << parser.value(addressOption) << '\n';
        return 2;
    }
    // Trimmed and upper-cased, so " tm12" becomes TM12; only the TM prefix is checked here.
    const QString type = parser.value(typeOption).trimmed().toUpper();
    if (!type.startsWith(QLatin1String("TM"))) {
        err << "corvane-sim: invalid engine type: " << parser.value(typeOption) << '\n';
        return 2;
    }

    // The pair exists before the handlers are installed, so a signal never finds signalPipe[1] at
    // -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        err << "corvane-sim: cannot set up signal handling\n";
        return 1;
    }
    // A byte on [0] quits the event loop and app.exec returns, so the normal stop below runs;
    // nothing reads the byte itself.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // The ECU is configured before Start, and its path is printed before the instruments are set
    // up.
    corvane::sim::VirtualEcu ecu;
    ecu.SetTypeString(type);
    ecu.SetAddress(address);
    ecu.SetPacingBaud(baud);
    ecu.SetStrictBaud(parser.isSet(strictOption));
    ecu.SetModemAttached(!parser.isSet(noModemOption));
    ecu.SetModemWriteFails(parser.isSet(modemFailsOption));
    QString error;
    if (!ecu.Start(&error)) {
        err << "corvane-sim: " << error << '\n';
        return 1;
    }
    // Qt::endl flushes, so a process reading stdout gets the line at once.
    QTextStream(stdout) << "ECU " << ecu.DevicePath() << Qt::endl;

    // The test stand's instruments, fed by the engine.
    corvane::sim::VirtualInstruments instruments;
    // Checked after the ECU has started and its line is printed; a bad format still ends the run
    // with exit code 2.
    const QString format = parser.value(forceFormatOption);
    if (format != QLatin1String("new") && format != QLatin1String("framed")) {
        err << "corvane-sim: --force-format is new or framed\n";
        return 2;
    }
    instruments.SetNewForceFormat(format == QLatin1String("new"));
    // Not checked for a number: text that does not parse gives 0, meaning newtons, and
    // SetForceUnitCode clamps to 0..9, so 12 becomes 9.
    instruments.SetForceUnitCode(parser.value(forceUnitOption).toInt());
    // Matches force, pressure or torque in any letter case; the list index is the Instrument
    // value, 0 to 2.
    auto instrument = [&err](const QString& name, corvane::sim::Instrument* which) {
        static const QStringList names = {QStringLiteral("force"), QStringLiteral("pressure"), QStringLiteral("torque")};
        const int index = int(names.indexOf(name.toLower()));
        if (index < 0) {
            err << "corvane-sim: unknown instrument " << name << " (force, pressure or torque)\n";
            return false;
        }
        *which = corvane::sim::Instrument(index);
        return true;
    };
    for (const QString& name : parser.values(silentOption)) {
        corvane::sim::Instrument which;
        if (!instrument(name, &which))
            return 2;
        instruments.SetSilent(which, true);
    }
    for (const QString& name : parser.values(garbageOption)) {
        corvane::sim::Instrument which;
        if (!instrument(name, &which))
            return 2;
        instruments.SetGarbage(which, true);
    }
    // Like instrument, but refuses torque, which has no line interval and never stops mid-line.
    auto streaming = [&](const QString& name, corvane::sim::Instrument* which) {
        if (!instrument(name, which))
            return false;
        if (*which == corvane::sim::Instrument::Torque) {
            err << "corvane-sim: the torque sensor answers requests; force or pressure\n";
            return false;
        }
        return true;
    };
    for (const QString& rate : parser.values(rateOption)) {
        corvane::sim::Instrument which;
        bool ok = false;
        // The part after '=' is the rate: force=20 gives 50 ms between lines and pressure=3 gives
        // 333 ms. The 200 limit gives 5 ms, the interval floor.
        const double perSecond = rate.section(u'=', 1).toDouble(&ok);
        if (!rate.contains(u'=') || !ok || perSecond < 0.1 || perSecond > 200) {
            err << "corvane-sim: --meter-rate is force=N or pressure=N, N lines a second from 0.1 to 200\n";
            return 2;
        }
        // The part before '=' names the meter.
        if (!streaming(rate.section(u'=', 0, 0), &which))
            return 2;
        instruments.SetLineIntervalMs(which, int(std::lround(1000.0 / perSecond)));
    }
    for (const QString& name : parser.values(stopOption)) {
        corvane::sim::Instrument which;
        if (!streaming(name, &which))
            return 2;
        instruments.SetStopMidLine(which, true);
    }
    // Rated thrust and full speed come from the ECU's own parameters when found, else 140 N and
    // 120000 rpm.
    int menu = 0, par = 0;
    const double rated = ecu.FindParameter(QStringLiteral("Max-Thrust"), QStringLiteral("(N)"), &menu, &par)
        ? ecu.ParameterValue(menu, par) : 140.0;
    const double full = ecu.FindParameter(QStringLiteral("Maximum"), QStringLiteral("RPM"), &menu, &par)
        ? ecu.ParameterValue(menu, par) : 120000.0;
    // Captures ecu by reference; instruments is declared after ecu, so it is destroyed first, and
    // it is also stopped first below.
    instruments.SetSpeedSource([&ecu] { return ecu.CoreRpm(); });
    instruments.SetRatedThrust(rated, full);
    // A fixed rated torque of 2 N·m.
    instruments.SetRatedTorque(2.0);
    if (!instruments.Start(&error)) {
        err << "corvane-sim: " << error << '\n';
        return 1;
    }
    // Three device lines, flushed at once, after the ECU line.
    QTextStream(stdout) << "FORCE " << instruments.DevicePath(corvane::sim::Instrument::Force) << Qt::endl
                        << "PRESSURE " << instruments.DevicePath(corvane::sim::Instrument::Pressure) << Qt::endl
                        << "TORQUE " << instruments.DevicePath(corvane::sim::Instrument::Torque) << Qt::endl;
    // Returns once a signal has quit the loop.
    const int rc = app.exec();
    // The instruments stop first because their thread calls ecu.CoreRpm through the speed source.
    instruments.Stop();
    ecu.Stop();
    return rc;
}
