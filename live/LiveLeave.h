#pragma once
// How the live window leaves: the lines that hand the ECU back to the radio when the window
// unloads, and their way out - through the working-window host, the leave queue, or at once.
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

class CommandChannel;
class LeaveQueue;

class LiveLeave {
public:
    // Where the lines go: queued to go out after the window has gone. Without a queue they are
    // sent before the unload ends.
    void SetQueue(LeaveQueue* queue) { queue_ = queue; }
    // How the window leaves with its lines (the program's working-window host), in place of the
    // queue; the queue still takes back the lines of an earlier window.
    std::function<void(const QStringList& lines)> leave;

    // The lines, in order. Another ECU gets none: this window never sent it anything to take
    // back. While the program quits no reply could be waited for: only the broadcasts go.
    static QStringList Lines(bool foreignEcu, bool quitting, bool acs);
    // Takes back the lines of an earlier window that are still owed; false when they were not.
    bool Withdraw(const QStringList& lines);
    // Gives lines back to the queue, still owed to the ECU they were meant for.
    void Owe(const QStringList& lines);
    // Sends the lines their way; `send` exchanges a line that goes out at once and awaits a reply.
    void Deliver(const QStringList& lines, bool quitting, CommandChannel& channel,
                 const std::function<void(const QString& line)>& send);

private:
    LeaveQueue* queue_ = nullptr;
};

} // namespace corvane
