#include "session/LeaveQueue.h"

#include "link/CommandChannel.h"
#include "link/SerialPort.h"

#include <QTimer>

namespace corvane {

LeaveQueue::LeaveQueue(CommandChannel& channel, QObject* parent) : QObject(parent), channel_(channel)
{
    // A flush that found the line busy tries again when the exchange in flight has ended.
    connect(&channel_, &CommandChannel::ExchangeEnded, this, [this] {
        if (waitingForLine_ && !flushing_)
            ScheduleFlush();
    });
}

void LeaveQueue::Queue(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    pending_ += lines;
    Q_EMIT PendingChanged(int(pending_.size()));
    ScheduleFlush();
}

void LeaveQueue::ScheduleFlush()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        Flush();
    });
}

bool LeaveQueue::Flush()
{
    if (pending_.isEmpty())
        return true;
    waitingForLine_ = !flushing_ && channel_.Busy();
    if (flushing_ || waitingForLine_)
        return false;
    flushing_ = true;
    bool lineGood = !channel_.ComFailed;
    bool sentAny = false;
    while (!pending_.isEmpty()) {
        const QString line = pending_.first();
        if (line.startsWith(QLatin1String("0,"))) {
            // A broadcast is written without waiting: no ECU answers it.
            if (!lineGood || !channel_.Port().IsOpen())
                break;
            channel_.SendLine(line);
        } else {
            channel_.SendCommand(line);
            lineGood = !channel_.ComFailed;
            if (!lineGood)
                break;
        }
        pending_.removeFirst();
        sentAny = true;
    }
    flushing_ = false;
    if (sentAny)
        Q_EMIT PendingChanged(int(pending_.size()));
    if (pending_.isEmpty())
        Q_EMIT Delivered();
    return pending_.isEmpty();
}

QStringList LeaveQueue::Drop()
{
    const QStringList dropped = pending_;
    pending_.clear();
    if (!dropped.isEmpty())
        Q_EMIT PendingChanged(0);
    return dropped;
}

} // namespace corvane
