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

void LeaveQueue::QueueSteps(const QList<LineStep>& steps, std::function<void(bool)> done)
{
    if (steps.isEmpty())
        return;
    steps_.append({steps, std::move(done)});
    ScheduleFlush();
}

void LeaveQueue::SendSteps()
{
    while (!steps_.isEmpty()) {
        const Steps steps = steps_.takeFirst();
        const bool confirmed = RunLineSteps(channel_, steps.steps);
        if (steps.done)
            steps.done(confirmed);
    }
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
    if (pending_.isEmpty() && steps_.isEmpty())
        return true;
    waitingForLine_ = !flushing_ && channel_.Busy();
    if (flushing_ || waitingForLine_)
        return false;
    flushing_ = true;
    // A leaving window stopped its own reads; the lines it left go out all the same. The line
    // stays stopped for everyone else until it is given back.
    const bool stopped = channel_.ExchangesStopped();
    channel_.AllowExchanges();
    // Every line is written in order, whatever became of the one before (a stop or an end of
    // PC control is worth trying even on a line that just failed); what was not confirmed stays
    // pending for the next flush.
    const QStringList lines = pending_;
    QStringList undelivered;
    bool lineGood = !channel_.LastExchangeFailed() && channel_.Port().IsOpen();
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("0,"))) {
            // A broadcast is written without waiting: no ECU answers it.
            channel_.SendLine(line);
        } else {
            lineGood = !channel_.SendCommand(line).ComFailed;
        }
        if (!lineGood)
            undelivered << line;
    }
    pending_ = undelivered;
    SendSteps();
    if (stopped)
        channel_.StopExchanges();
    flushing_ = false;
    if (pending_.size() != lines.size())
        Q_EMIT PendingChanged(int(pending_.size()));
    if (pending_.isEmpty())
        Q_EMIT Delivered();
    return pending_.isEmpty();
}

bool LeaveQueue::Withdraw(const QStringList& lines)
{
    if (flushing_)
        return false;
    QStringList rest = pending_;
    for (const QString& line : lines) {
        if (!rest.removeOne(line))
            return false;
    }
    pending_ = rest;
    Q_EMIT PendingChanged(int(pending_.size()));
    return true;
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
