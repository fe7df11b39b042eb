#pragma once
// The lines a closing window leaves behind (an end to simulation mode, outputs off, PC control
// handed back to the radio). The window leaves the screen at once; its lines go out here, on
// the line behind it, in the order given, before the main window's connection check resumes.
//
// Every line is written, in order. A line is delivered when its exchange got a good answer; a
// broadcast (address 0) gets no answer of its own and counts as delivered when the exchange
// before it in the same flush was, or, without one, when the link's last exchange was good.
// What was not delivered stays pending, in order, and goes out again when the line next answers
// (the connection check calls Flush once the same ECU has identified itself), before anything
// else; a different ECU drops it.
#include "link/LineSteps.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

namespace corvane {

class CommandChannel;

class LeaveQueue : public QObject {
    Q_OBJECT
public:
    explicit LeaveQueue(CommandChannel& channel, QObject* parent = nullptr);

    // Queues the lines and sends them as soon as the line is free (on a later turn of the event
    // loop, so that the closing window is gone first).
    void Queue(const QStringList& lines);
    // Queues steps that depend on each other (a store, the reads the serial write is built from,
    // the write): they run after the pending lines, in order, until the first that gets no good
    // answer, is refused or whose read fails; the rest of them are dropped, never kept for later.
    // `done` learns whether every line was confirmed.
    void QueueSteps(const QList<LineStep>& steps, std::function<void(bool confirmed)> done = {});
    // Sends what is pending now, if the line is free. True when nothing is left pending.
    bool Flush();
    // Forgets what is pending (the ECU it was meant for is gone); returns the dropped lines.
    QStringList Drop();
    // Takes back lines still pending (each once), for a window that takes over again what it
    // had handed back; true when every one of them was pending.
    bool Withdraw(const QStringList& lines);

    bool HasPending() const { return !pending_.isEmpty() || !steps_.isEmpty(); }
    QStringList Pending() const { return pending_; }
    bool Flushing() const { return flushing_; }

Q_SIGNALS:
    void PendingChanged(int count);
    // Every pending line went out.
    void Delivered();

private:
    void ScheduleFlush();
    void SendSteps();

    struct Steps {
        QList<LineStep> steps;
        std::function<void(bool)> done;
    };
    QList<Steps> steps_;

    CommandChannel& channel_;
    QStringList pending_;
    bool flushing_ = false;
    bool waitingForLine_ = false; // a flush found the line busy: try when the exchange ends
    bool scheduled_ = false;
};

} // namespace corvane
