// corvane-cli: the program's core without windows, for scripts, service benches and CI.
#include "cli/CliCommand.h"
#include "cli/ExchangeWatch.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuProbe.h"
#include "link/PortMap.h"
#include "session/CoreObjects.h"
#include "sim/VirtualEcu.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace corvane;

namespace {

// One stderr stream made on first call and kept until exit, so every error line goes through the
// same QTextStream and its buffer.
QTextStream& Err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Message boxes of the core become lines on stderr.
class StderrNotifier : public Notifier {
public:
    // Prints "title: text", or just the text when the title is empty. Each line ends with
    // Qt::endl, which flushes it at once.
    void Message(const QString& text, const QString& title) override
    {
        Err() << (title.isEmpty() ? QString() : title + QStringLiteral(": ")) << text << Qt::endl;
    }
    // A beep has no form on stderr, so it does nothing.
    void Beep() override {}
};

// Sorts the shared registry by name in place, then lists each command's usage line with its
// summary indented below it. The exit-code help is appended at the end.
QString CommandHelp()
{
    auto& registry = cli::Registry();
    std::sort(registry.begin(), registry.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    QString text = QStringLiteral("\nCommands:\n");
    for (const auto& entry : registry)
        text += QStringLiteral("  %1\n      %2\n").arg(entry.usage, entry.summary);
    return text + cli::ExitCodeHelp();
}

// Joins the positive entries of kBaudTable with ", ". Entries of 0 or less are left out, as --baud
// refuses them too.
QString BaudList()
{
    QStringList rates;
    for (const qint32 baud : kBaudTable)
        if (baud > 0)
            rates << QString::number(baud);
    return rates.join(QStringLiteral(", "));
}

// A printout (stats --pdf) needs fonts and painting: a graphical application without a screen.
bool WantsPrintout(int argc, char** argv)
{
    // Only an exact "--pdf" argument counts, found anywhere after the program name.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--pdf") == 0)
            return true;
    return false;
}

} // namespace

// Commands that draw pictures need a QApplication, printouts a QGuiApplication; the others run on
// a QCoreApplication. The drawing happens off any screen, so the offscreen platform serves it
// with or without a display.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv)
{
    // A command that draws, found by name among the arguments (options before it do not matter).
    bool pictures = false;
    // Stops at the first command whose drawsPictures test says yes. Entries without such a test
    // are skipped.
    for (int i = 1; i < argc && !pictures; ++i) {
        const QString word = QString::fromLocal8Bit(argv[i]);
        for (const auto& entry : cli::Registry()) {
            if (entry.name != word || !entry.drawsPictures)
                continue;
            QStringList rest;
            for (int j = i + 1; j < argc; ++j)
                rest << QString::fromLocal8Bit(argv[j]);
            // The command judges from the words after its name whether this run draws. The same
            // word list reaches it later as positional.mid(1), unless options stand between the
            // program name and the command.
            pictures = entry.drawsPictures(rest);
        }
    }
    const bool printout = WantsPrintout(argc, argv);
    if (!pictures && !printout)
        return std::make_unique<QCoreApplication>(argc, argv);
    // A platform the caller already chose is kept. The variable must be set before the application
    // object exists, because Qt reads it when the application is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Picture commands win over --pdf, since a QApplication also serves as the QGuiApplication a
    // printout needs.
    if (pictures) // the chart is a widget
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QGuiApplication>(argc, argv);
}

int main(int argc, char** argv)
{
    // The application is made first because the parser below reads app.arguments(). argc goes by
    // reference so Qt can take its own options out.
    const std::unique_ptr<QCoreApplication> application = MakeApplication(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("corvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Corvane ECU ground station, command-line tool."));
    // Everything after the command word goes to the command. For example, in "cmd -p x", "-p x"
    // are the command's arguments, not this parser's port option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Serial device of the ECU, e.g. /dev/ttyUSB0."), QStringLiteral("DEVICE"));
    const QCommandLineOption comOption(QStringLiteral("com"), QStringLiteral("Port number 1..10 (COM1..COM10)."), QStringLiteral("N"));
    const QCommandLineOption simOption(QStringLiteral("simulate"), QStringLiteral("Talk to a virtual ECU started in-process."));
    const QCommandLineOption baudOption({QStringLiteral("b"), QStringLiteral("baud")},
                                        QStringLiteral("Baud rate (2400 ... 115200)."), QStringLiteral("B"));
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("Multi-address mode: talk to the ECU at this address."), QStringLiteral("A"));
    const QCommandLineOption traceOption(QStringLiteral("trace"), QStringLiteral("Write every line sent and received to FILE."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("Settings file to use instead of the user's."),
                                            QStringLiteral("FILE"));
    // Short time-outs for tests ("short"); production timings otherwise.
    QCommandLineOption timingsOption(QStringLiteral("timings"), QStringLiteral("Timing profile: normal or short."),
                                     QStringLiteral("PROFILE"));
    timingsOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({portOption, comOption, simOption, baudOption, addressOption, traceOption, settingsOption,
                       timingsOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do; see Commands below."),
                                 QStringLiteral("COMMAND [ARGS...]"));

    // parse() is used rather than process() so that a bad option ends with cli::kUsage and this
    // program's message, not Qt's own exit.
    if (!parser.parse(app.arguments())) {
        Err() << "corvane-cli: " << parser.errorText() << Qt::endl;
        return cli::kUsage;
    }
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << parser.helpText() << CommandHelp();
        return cli::kOk;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << "corvane-cli " << CORVANE_VERSION << Qt::endl;
        return cli::kOk;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        Err() << "corvane-cli: no command given (try --help)" << Qt::endl;
        return cli::kUsage;
    }
    // The first positional word picks the command; the rest become its arguments at the run below.
    const auto& registry = cli::Registry();
    const auto command = std::find_if(registry.begin(), registry.end(),
                                      [&](const auto& entry) { return entry.name == positional.first(); });
    if (command == registry.end()) {
        Err() << "corvane-cli: unknown command \"" << positional.first() << "\" (try --help)" << Qt::endl;
        return cli::kUsage;
    }

    // The profile is checked before any core object exists. An unknown value is a usage error,
    // while no value means the normal profile.
    const QString profile = parser.value(timingsOption);
    if (!profile.isEmpty() && profile != QLatin1String("normal") && profile != QLatin1String("short")) {
        Err() << "corvane-cli: --timings takes normal or short" << Qt::endl;
        return cli::kUsage;
    }

    StderrNotifier notifier;
    Timings timings;
    if (profile == QLatin1String("short")) {
        timings = Timings::Short();
        // The probe waits a fixed time, not for data: on a machine busy with builds and tests
        // the device's answer may need more than the short profile's window.
        timings.probeAnswerMs = 100;
    }
    // Settings load before the options below are applied, so each option given overrides the
    // stored port, baud rate or address.
    CoreObjects core(notifier, parser.value(settingsOption), timings);
    core.LoadSettings();
    CommandChannel& channel = core.Channel();
    PortMap& portMap = core.Ports();

    // Shared by the three number parses below; toInt resets it on each call.
    bool ok = true;
    // The range 1..10 matches the one ReadPortNumber accepts for stored port numbers.
    if (parser.isSet(comOption)) {
        const int com = parser.value(comOption).toInt(&ok);
        if (!ok || com < 1 || com > 10) {
            Err() << "corvane-cli: --com takes a port number from 1 to 10" << Qt::endl;
            return cli::kUsage;
        }
        channel.ComPort = com;
    }
    if (parser.isSet(baudOption)) {
        const int baud = parser.value(baudOption).toInt(&ok);
        // Zero and negative numbers are refused before the table lookup, matching BaudList, which
        // leaves such entries out of the message.
        if (!ok || baud <= 0 || std::find(kBaudTable.begin(), kBaudTable.end(), baud) == kBaudTable.end()) {
            Err() << "corvane-cli: --baud takes one of the baud rates " << BaudList() << " (not \""
                  << parser.value(baudOption) << "\")" << Qt::endl;
            return cli::kUsage;
        }
        channel.Baudrate = baud;
    }
    if (parser.isSet(addressOption)) {
        const int address = parser.value(addressOption).toInt(&ok);
        if (!ok || address < 1 || address > 99) {
            Err() << "corvane-cli: --address takes an ECU address from 1 to 99" << Qt::endl;
            return cli::kUsage;
        }
        // An address switches the link into multi-address mode at that address, whatever the
        // stored mode was.
        channel.MultiMode = 1;
        channel.MultiModeAdr = address;
    }
    // A trace file that cannot be written ends the run before the simulator starts or any port is
    // mapped.
    if (parser.isSet(traceOption) && !channel.SetTraceFile(parser.value(traceOption))) {
        Err() << "corvane-cli: cannot write the trace file " << parser.value(traceOption) << Qt::endl;
        return cli::kUsage;
    }

    // Declared here so the virtual ECU outlives the command run and is destroyed only when main
    // returns.
    std::unique_ptr<sim::VirtualEcu> virtualEcu;
    if (parser.isSet(simOption)) {
        virtualEcu = std::make_unique<sim::VirtualEcu>();
        QString error;
        if (!virtualEcu->Start(&error)) {
            Err() << "corvane-cli: cannot start the virtual ECU: " << error << Qt::endl;
            return cli::kUsage;
        }
        // This runs after --address was applied, so the simulator answers at the address the link
        // will use.
        if (channel.MultiMode == 1)
            virtualEcu->SetAddress(channel.MultiModeAdr);
        // The current ComPort, from settings or --com, is mapped to the simulator's device. --port
        // is then not used.
        portMap.SetOverride(channel.ComPort, virtualEcu->DevicePath());
    } else if (parser.isSet(portOption)) {
        portMap.SetOverride(channel.ComPort, parser.value(portOption));
    }

    // SIGINT and SIGTERM end the command through its normal close: the port is released and its
    // lock file removed when `core` goes.
    cli::InstallStopSignals(channel);
    // A device lost during the command is said once, whatever the command made of it.
    QString lostReason;
    // Only the first DeviceLost reason is kept, however many times the signal fires.
    bool lost = false;
    QObject::connect(&channel, &CommandChannel::DeviceLost, [&](const QString& reason) {
        if (!lost)
            lostReason = reason;
        lost = true;
    });
    // The command gets the words after its name. Its result is only adjusted below, never replaced
    // by success.
    int code = command->run(core.Context(), positional.mid(1));
    // A lost line is reported only when the command failed, and only if the command did not
    // already say so.
    if (lost && code != cli::kOk) {
        if (!cli::LineLossReported())
            Err() << "corvane-cli: the ECU line was lost" << (lostReason.isEmpty() ? QString() : QStringLiteral(" (") + lostReason + u')')
                  << Qt::endl;
        // Combine merges the command's code with the no-answer code rather than overwriting it.
        code = cli::Combine(code, cli::kNoGoodAnswer);
    }
    // A trace that broke off makes the run a usage failure even when the command itself succeeded.
    if (!channel.TraceError().isEmpty()) {
        Err() << "corvane-cli: the trace stopped, a line could not be written (" << channel.TraceError()
              << "); it holds the lines up to then" << Qt::endl;
        code = cli::Combine(code, cli::kUsage);
    }
    // What went to standard output (CSV, listings) must have arrived whole: a full disk under a
    // redirection is no success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Err() << "corvane-cli: the output could not be written in full (disk full or file too large?)" << Qt::endl;
        code = cli::Combine(code, cli::kUsage);
    }
    // A signal turns the exit into StoppedExit only when the command did not finish with kOk.
    if (cli::StopSignal() != 0 && code != cli::kOk) {
        Err() << "corvane-cli: stopped by signal " << cli::StopSignal() << Qt::endl;
        return cli::StoppedExit();
    }
    return code;
}
