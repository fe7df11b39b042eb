/*
 * Builds the lines that hand the ECU back and routes them out: to the host's leave callback, into
 * the leave queue, or straight onto the channel.
 */
#include "live/LiveLeave.h"

#include "link/CommandChannel.h"
#include "link/ServiceCommand.h"
#include "session/LeaveQueue.h"

#include <QCoreApplication>

namespace corvane {

QStringList LiveLeave::Lines(bool foreignEcu, bool quitting, bool acs)
{
    QStringList lines;
    if (foreignEcu)
        return lines;
    // The simulation-mode service line needs a reply, so it is left out while quitting. The 0,
    // lines go in either way.
    if (!quitting)
        lines << ServiceCommand(kServiceSimulationMode, 0); // "1,SER,18,0,6083"
    lines << QStringLiteral("0,WSM,0");
    if (acs)
        lines << QStringLiteral("0,TCO,2");
    return lines;
}

bool LiveLeave::Withdraw(const QStringList& lines) { return queue_ && queue_->Withdraw(lines); }

void LiveLeave::Owe(const QStringList& lines)
{
    if (queue_)
        queue_->Queue(lines);
}

void LiveLeave::Deliver(const QStringList& lines, bool quitting, CommandChannel& channel,
                        const std::function<void(const QString& line)>& send)
{
    if (leave && !quitting) {
        // The window goes at once; the lines follow it on the line.
        leave(lines);
        return;
    }
    channel.AllowExchanges();
    if (queue_ && !quitting) {
        queue_->Queue(lines);
        return;
    }
    // Lines starting with 0, go straight onto the channel. Every other line passes through send,
    // which waits for its reply.
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("0,")))
            channel.SendLine(line);
        else
            send(line);
    }
    QCoreApplication::processEvents();
}

} // namespace corvane
