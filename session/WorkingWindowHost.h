#pragma once
// The take-over of the ECU line by a working window. While a working window is open the main
// window's connection check (Timer1) is stopped and its six buttons are disabled, so that no two
// ECU exchanges interleave; when the window closes, both come back.
//
// Any window can take part: call TakeOver(window) when it opens (the main window's buttons do
// this for the windows they open). The host watches the window and gives the line back when the
// window is closed for good (closed and no longer visible) or destroyed; GiveBack(window) does it
// explicitly. A window that talks to the ECU as it opens should do so through WhenLineFree, so
// that it never starts while a connection check is still on the line. The host only knows QObject, so it serves widgets without depending on them.
#include "link/LineSteps.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <vector>

class QTimer;

namespace corvane {

class CommandChannel;
class LeaveQueue;

class WorkingWindowHost : public QObject {
    Q_OBJECT
public:
    // A window that leaves the screen at once when closed but still winds up its own exchanges
    // sets this property to true meanwhile; the line is given back when it then closes for real.
    static constexpr const char* kUnloading = "corvaneUnloading";

    // `timer1` is the main window's connection-check timer.
    explicit WorkingWindowHost(QTimer& timer1, QObject* parent = nullptr);

    // Stops Timer1 and disables the six buttons until `window` closes. False (nothing changed)
    // when another window holds the line already; taking over twice with the same window is
    // harmless.
    bool TakeOver(QObject* window);
    // Re-enables the buttons and restarts Timer1 (the window's unload step).
    void GiveBack(QObject* window);
    // The line the working windows leave on: their exchanges and the queue their leave steps go
    // to. Without it (a test rig) Leave sends the steps itself.
    void SetLeaveLine(CommandChannel& channel, LeaveQueue& queue)
    {
        channel_ = &channel;
        queue_ = &queue;
    }

    // The one way a working window leaves; it has left the screen already (after any question
    // it asks).
    // BeginLeave, as it hides while its own work is still on the stack: the read in flight ends
    // at once without waiting out its time-outs, every further read fails at once with nothing
    // sent, and the window counts as unloading, so the line stays taken until Leave.
    void BeginLeave(QObject* window);
    // Leave, when its work has wound up (with or without BeginLeave before): as BeginLeave, then
    // the steps go out on the line behind the window through the leave queue, before the
    // connection check resumes, and the line is given back as the window closes. Steps of
    // lines only are each worth sending (a stop, outputs off, the end of PC control): every one
    // is written and what was not confirmed is sent again when the same ECU answers. Steps with
    // a read depend on each other (a store and the serial write built from what was read): they
    // end at the first failure, and `done` learns whether every line was confirmed.
    void Leave(QObject* window, const QList<LineStep>& steps = {}, std::function<void(bool confirmed)> done = {});
    bool LeavesOnItsLine() const { return queue_ != nullptr; }

    // Passes the line from one holder to another without giving it back in between (a button
    // takes the line at once and hands it to the window it then creates). False when `from`
    // does not hold it.
    bool Handover(QObject* from, QObject* to);

    // The program is ending: working windows go without asking about the engine (the main
    // window asked). A window holding unsaved data still asks, unless the end is `quiet` (a stop
    // signal: nobody may be there to answer). An answer that keeps such a window open cancels
    // the end.
    void SetEnding(bool quiet = false)
    {
        ending_ = true;
        quiet_ = quiet;
    }
    void CancelEnding() { ending_ = quiet_ = false; }
    bool Ending() const { return ending_; }
    bool EndingQuietly() const { return ending_ && quiet_; }

    bool IsTakenOver() const { return holder_ != nullptr; }
    QObject* Holder() const { return holder_; }
    bool ButtonsEnabled() const { return holder_ == nullptr; }

    // For windows that only pause the connection check (About, port setup, modem window).
    void StopConnectionCheck();
    void StartConnectionCheck();
    bool ConnectionCheckRunning() const;
    QTimer& Timer1() { return timer1_; }

    // A connection check in progress holds the line for a moment (its waits pump events, so a
    // click can arrive in the middle of it). The check reports itself here; WhenLineFree runs
    // `action` at once when no check is running, else as soon as the running one has finished.
    void SetChecking(bool checking);
    bool Checking() const { return checking_; }
    void WhenLineFree(std::function<void()> action);

Q_SIGNALS:
    void ButtonsEnabledChanged(bool enabled);
    void ConnectionCheckRunningChanged(bool running);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QObject* window);
    void Unwatch(QObject* window);
    void Release();

    QTimer& timer1_;
    CommandChannel* channel_ = nullptr;
    LeaveQueue* queue_ = nullptr;
    QPointer<QObject> holder_;
    QMetaObject::Connection destroyedConnection_;
    bool checking_ = false;
    bool closePending_ = false; // the holder was asked to close; its handler may still be asking
    bool ending_ = false;
    bool quiet_ = false;
    std::vector<std::function<void()>> waiting_;
};

struct AppContext;

// Queues leave steps by the rule of Leave: lines each worth sending, or steps that depend on
// each other.
void QueueLeaveSteps(LeaveQueue& queue, const QList<LineStep>& steps, std::function<void(bool confirmed)> done = {});

// How a working window leaves: through the context's host; in a rig without one (tests, the
// command-line tool) through the context's leave queue, or at once without that either.
void LeaveWindow(AppContext& context, QObject* window, const QList<LineStep>& steps = {},
                 std::function<void(bool confirmed)> done = {});

} // namespace corvane
