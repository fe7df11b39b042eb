// send and block: single exchanges on the command channel.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "cli/ExchangeWatch.h"
#include "link/CommandChannel.h"
#include "session/AppContext.h"

#include <QTextStream>
#include <algorithm>

namespace corvane::cli {

namespace {

int Send(AppContext& context, const QStringList& args)
{
    if (args.size() != 1) {
        Err(QStringLiteral("usage: corvane-cli send LINE"));
        return kUsage;
    }
    if (const int failed = OpenEcuPort(context))
        return failed;
    CommandChannel& channel = context.channel;
    ExchangeWatch watch(channel);
    watch.Expect(1);
    QString command = args.first();
    const Reply reply = channel.SendCommand(command);
    if (watch.Stopped()) {
        Err(QStringLiteral("no answer from the ECU to \"%1\": %2").arg(command, watch.StopReason()));
        return kNoGoodAnswer;
    }
    if (reply.line.isEmpty() || reply.ComFailed) {
        Err(QStringLiteral("no good answer from the ECU to \"%1\" (%2)").arg(command, channel.InfoText()));
        return kNoGoodAnswer;
    }
    if (command.startsWith(u'0')) {
        // A broadcast: the answers are collected and dropped, there is no reply to print.
        Err(QStringLiteral("broadcast sent; answers are not returned"));
        return kOk;
    }
    if (reply.RecError != 0) {
        Err(QStringLiteral("the ECU answered \"%1\" with status %2 (error %3)")
                .arg(reply.line, reply.RecField(2))
                .arg(reply.RecError));
        return kEcuError;
    }
    Out(reply.line);
    return kOk;
}

int Block(AppContext& context, const QStringList& args)
{
    if (args.size() != 1) {
        Err(QStringLiteral("usage: corvane-cli block LINE"));
        return kUsage;
    }
    if (const int failed = OpenEcuPort(context))
        return failed;
    CommandChannel& channel = context.channel;
    const QString command = args.first();
    const Timings& timing = channel.Timing();
    ExchangeWatch watch(channel);
    // Two echo tries; then every line may take its time-out, up to twice what the store holds
    // (a peer sending more is sending no block of ours).
    constexpr int kMostLines = 2 * CommandChannel::kBlockLines;
    watch.ExpectMs(2 * (timing.blockEchoTimeoutMs + timing.flushSettleMs) + qint64(kMostLines) * timing.blockLineTimeoutMs);
    // The lines that arrive after the echo: the store keeps the first ones and drops the rest,
    // so what arrived tells how many were dropped.
    int linesAfterEcho = 0;
    bool echoed = false;
    QObject::connect(&channel, &CommandChannel::LastReceivedLine, &watch, [&](const QString& line) {
        if (!echoed) {
            echoed = line == command;
            return;
        }
        if (++linesAfterEcho > kMostLines)
            watch.Stop(QStringLiteral("gave up: more than %1 lines, no block of this ECU").arg(kMostLines));
    });
    const int count = channel.SendBlockCommand(command);
    if (count < 0 || !echoed) {
        Err(QStringLiteral("no echo from the ECU to \"%1\"%2").arg(command, watch.Stopped() ? QStringLiteral(": ") + watch.StopReason() : QString()));
        return kNoGoodAnswer;
    }
    const bool complete = !watch.Stopped() && count >= 1 && channel.BlockLine[count - 1] == QLatin1String("1,HS,OK");
    // A complete block: count - 1 data lines before the end marker. An unfinished one: the lines
    // stored up to the time-out (count + 1 of them, the last one what the time-out cut off).
    const int stored = complete ? count - 1 : std::min(count + 1, CommandChannel::kBlockLines);
    QTextStream out(stdout);
    for (int i = 0; i < stored; ++i)
        out << channel.BlockLine[i] << '\n';
    out << "count " << count << Qt::endl;
    const int arrived = complete ? linesAfterEcho - 1 : linesAfterEcho;
    const int dropped = std::max(0, arrived - stored);
    int code = kOk;
    if (dropped > 0) {
        Err(QStringLiteral("%1 of %2 lines were dropped: the block holds %3 lines at most")
                .arg(dropped)
                .arg(arrived)
                .arg(stored));
        code = kNoGoodAnswer;
    }
    if (!complete) {
        Err(watch.Stopped() ? QStringLiteral("the block is incomplete: ") + watch.StopReason()
                            : QStringLiteral("the block ended without its end marker (time-out)"));
        code = kNoGoodAnswer;
    }
    return code;
}

const Registrar sendCommand{{QStringLiteral("send"), QStringLiteral("send LINE"),
                             QStringLiteral("Send one command line and print the ECU's reply."), Send}};
const Registrar blockCommand{{QStringLiteral("block"), QStringLiteral("block LINE"),
                              QStringLiteral("Send a command answered by several lines; print them and the count."), Block}};

} // namespace

QString ExitCodeHelp()
{
    return QStringLiteral(
        "\nExit codes (every command):\n"
        "  0  success\n"
        "  1  config diff found differences (and nothing else failed)\n"
        "  2  usage error, invalid input refused before anything was sent, or the port cannot be opened\n"
        "  3  no good answer: time-out, cut or malformed reply, device lost, data incomplete (some reads\n"
        "     failed or lines were dropped), or the operation ran past its total bound\n"
        "  4  the device answered but refused: an error status, a refused or out-of-range value, errors\n"
        "     counted in a restore\n"
        "  When both 3 and 4 apply, 3 wins. SIGINT or SIGTERM: 128 + the signal number (live: its usual\n"
        "  code, the signal being the way to stop it).\n");
}

std::vector<CommandSpec>& Registry()
{
    static std::vector<CommandSpec> registry;
    return registry;
}

} // namespace corvane::cli
