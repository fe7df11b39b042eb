#include "session/WorkingWindowHost.h"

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
