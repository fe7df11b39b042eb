// send and block: single exchanges on the command channel.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "link/CommandChannel.h"
#include "session/AppContext.h"

#include <QTextStream>

namespace corvane::cli {

namespace {

int Send(AppContext& context, const QStringList& args)
{
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: corvane-cli send LINE" << Qt::endl;
        return kUsage;
    }
    if (const int failed = OpenEcuPort(context))
        return failed;
    CommandChannel& channel = context.channel;
    QString command = args.first();
    const QString reply = channel.SendCommand(command);
    if (reply.isEmpty() && channel.ComFailed) {
        QTextStream(stderr) << "no answer from the ECU to \"" << command << "\" ("
                            << channel.InfoText() << ")" << Qt::endl;
        return kTimeout;
    }
    if (command.startsWith(u'0')) {
        // A broadcast: the answers are collected and dropped, there is no reply to print.
        QTextStream(stderr) << "broadcast sent; answers are not returned" << Qt::endl;
        return kOk;
    }
    QTextStream(stdout) << reply << Qt::endl;
    channel.ParseReply(reply);
    if (channel.RecError != 0) {
        QTextStream(stderr) << "the ECU answered with status " << channel.RecField[2] << " (error "
                            << channel.RecError << ")" << Qt::endl;
        return kEcuError;
    }
    return kOk;
}

int Block(AppContext& context, const QStringList& args)
{
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: corvane-cli block LINE" << Qt::endl;
        return kUsage;
    }
    if (const int failed = OpenEcuPort(context))
        return failed;
    CommandChannel& channel = context.channel;
    const int count = channel.SendBlockCommand(args.first());
    if (count < 0) {
        QTextStream(stderr) << "no echo from the ECU to \"" << args.first() << "\"" << Qt::endl;
        return kTimeout;
    }
    QTextStream out(stdout);
    // The data lines precede the first end marker at count - 1.
    for (int i = 0; i < count - 1; ++i)
        out << channel.BlockLine[i] << '\n';
    out << "count " << count << Qt::endl;
    const bool complete = count >= 1 && channel.BlockLine[count - 1] == QLatin1String("1,HS,OK");
    if (!complete) {
        QTextStream(stderr) << "the block ended without its end marker (time-out)" << Qt::endl;
        return kTimeout;
    }
    return kOk;
}

const Registrar sendCommand{{QStringLiteral("send"), QStringLiteral("send LINE"),
                             QStringLiteral("Send one command line and print the ECU's reply."), Send}};
const Registrar blockCommand{{QStringLiteral("block"), QStringLiteral("block LINE"),
                              QStringLiteral("Send a command answered by several lines; print them and the count."), Block}};

} // namespace

std::vector<CommandSpec>& Registry()
{
    static std::vector<CommandSpec> registry;
    return registry;
}

} // namespace corvane::cli
