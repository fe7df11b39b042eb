#include "session/WorkingWindowHost.h"

#include "link/CommandChannel.h"
#include "session/AppContext.h"
#include "session/LeaveQueue.h"

#include <QEvent>
#include <QTimer>
#include <QVariant>

namespace corvane {

WorkingWindowHost::WorkingWindowHost(QTimer& timer1, QObject* parent) : QObject(parent), timer1_(timer1) {}

bool WorkingWindowHost::TakeOver(QObject* window)
{
    if (holder_ && holder_ != window)
        return false;
    StopConnectionCheck();
    if (holder_ == window)
        return true;
    Watch(window);
    Q_EMIT ButtonsEnabledChanged(false);
    return true;
}

void WorkingWindowHost::GiveBack(QObject* window)
{
    if (!holder_ || holder_ != window)
        return;
    Unwatch(window);
    Release();
}

bool WorkingWindowHost::Handover(QObject* from, QObject* to)
{
    if (!holder_ || holder_ != from || !to)
        return false;
    Unwatch(from);
    Watch(to);
    return true;
}

void WorkingWindowHost::BeginLeave(QObject* window)
{
    if (channel_ && holder_ == window)
        channel_->StopExchanges();
    if (window)
        window->setProperty(kUnloading, true);
}

void WorkingWindowHost::Leave(QObject* window, const QList<LineStep>& steps, std::function<void(bool)> done)
{
    BeginLeave(window);
    if (window)
        window->setProperty(kUnloading, false);
    // A window that does not hold the line gives nothing back as it closes: its work is over.
    if (channel_ && holder_ != window)
        channel_->AllowExchanges();
    if (queue_)
        QueueLeaveSteps(*queue_, steps, std::move(done));
    else if (done)
        done(false);
}

void QueueLeaveSteps(LeaveQueue& queue, const QList<LineStep>& steps, std::function<void(bool)> done)
{
    if (AnyStepReads(steps)) {
        queue.QueueSteps(steps, std::move(done));
        return;
    }
    QStringList lines;
    for (const LineStep& step : steps)
        lines << step.line;
    queue.Queue(lines);
}

void LeaveWindow(AppContext& context, QObject* window, const QList<LineStep>& steps, std::function<void(bool)> done)
{
    if (context.host && context.host->LeavesOnItsLine()) {
        context.host->Leave(window, steps, std::move(done));
        return;
    }
    if (context.leaveQueue) {
        QueueLeaveSteps(*context.leaveQueue, steps, std::move(done));
        return;
    }
    // A rig without the program's host: the window's work is over, the steps go out now.
    CommandChannel& channel = context.channel;
    channel.AllowExchanges();
    if (AnyStepReads(steps)) {
        const bool confirmed = RunLineSteps(channel, steps);
        if (done)
            done(confirmed);
        return;
    }
    for (const LineStep& step : steps) {
        if (step.line.startsWith(QLatin1String("0,")))
            channel.SendLine(step.line);
        else
            channel.SendCommand(step.line);
    }
}

void WorkingWindowHost::Watch(QObject* window)
{
    holder_ = window;
    closePending_ = false;
    window->installEventFilter(this);
    destroyedConnection_ = connect(window, &QObject::destroyed, this, [this] {
        holder_ = nullptr;
        Release();
    });
}

void WorkingWindowHost::Unwatch(QObject* window)
{
    window->removeEventFilter(this);
    disconnect(destroyedConnection_);
    holder_ = nullptr;
}

void WorkingWindowHost::Release()
{
    // Reads stopped by a window's leaving may start again: the line is free.
    if (channel_)
        channel_->AllowExchanges();
    Q_EMIT ButtonsEnabledChanged(true);
    StartConnectionCheck();
}

bool WorkingWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == holder_ && event->type() == QEvent::Close) {
        // A close handler may still refuse; decide once the event has been handled.
        closePending_ = true;
        QPointer<QObject> window = watched;
        QTimer::singleShot(0, this, [this, window] {
            if (window && !window->property("visible").toBool() && !window->property(kUnloading).toBool())
                GiveBack(window);
        });
    } else if (watched == holder_ && event->type() == QEvent::Hide && closePending_ && !event->spontaneous()) {
        // A close handler that asked something (a save dialog) ran an event loop of its own,
        // so the check above came while the window was still up: the close went through now.
        QPointer<QObject> window = watched;
        QTimer::singleShot(0, this, [this, window] {
            if (window && !window->property("visible").toBool() && !window->property(kUnloading).toBool())
                GiveBack(window);
        });
    }
    return QObject::eventFilter(watched, event);
}

void WorkingWindowHost::SetChecking(bool checking)
{
    checking_ = checking;
    if (checking_)
        return;
    // Queued actions may start further checks or queue again: take them out first.
    std::vector<std::function<void()>> actions;
    actions.swap(waiting_);
    // Run them once the check has unwound, not inside its call.
    for (auto& action : actions)
        QTimer::singleShot(0, this, std::move(action));
}

void WorkingWindowHost::WhenLineFree(std::function<void()> action)
{
    if (checking_)
        waiting_.push_back(std::move(action));
    else
        action();
}

void WorkingWindowHost::StopConnectionCheck()
{
    const bool was = timer1_.isActive();
    timer1_.stop();
    if (was)
        Q_EMIT ConnectionCheckRunningChanged(false);
}

void WorkingWindowHost::StartConnectionCheck()
{
    const bool was = timer1_.isActive();
    timer1_.start();
    if (!was)
        Q_EMIT ConnectionCheckRunningChanged(true);
}
bool WorkingWindowHost::ConnectionCheckRunning() const { return timer1_.isActive(); }

} // namespace corvane
