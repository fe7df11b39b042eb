#pragma once
// Waiting on conditions instead of fixed sleeps. QTest::qWaitFor waits from the test's own
// code; WhenTrue acts from inside an event loop the code under test is running (a window's
// loop, a search, a blocking exchange), as soon as a condition holds.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace corvane::test {

// Runs `action` once, as soon as `condition` holds (looked at every few milliseconds by
// whichever event loop is running), or when `timeoutMs` has passed without it, so that a test
// whose condition never comes fails on its checks instead of hanging. Nothing happens after
// `context` is destroyed.
inline void WhenTrue(QObject* context, std::function<bool()> condition, std::function<void()> action,
                     int timeoutMs = 20000)
{
    auto* timer = new QTimer(context);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, context, [timer, clock, condition, action, timeoutMs] {
        if (!condition() && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

} // namespace corvane::test
