/*
 * Sends the leaving lines to the ECU exactly once, after any tick that is under way. Start either
 * queues SendAll through a zero-time single shot or, during a tick, hooks it to the tick's end or
 * to the cycle's destruction. SendAll tries each line up to kAttempts times, reports the lines
 * never answered through done, and then deletes the leaver.
 */
#include "teststand/StandLeaver.h"

#include "link/CommandChannel.h"
#include "teststand/StandCycle.h"

#include <QTimer>

namespace corvane::stand {

StandLeaver::StandLeaver(CommandChannel& channel, const QStringList& lines, StandCycle* cycle, QObject* parent)
    : QObject(parent), channel_(channel), lines_(lines), cycle_(cycle)
{
}

void StandLeaver::Start()
{
    if (cycle_ && cycle_->InTick()) {
        connect(cycle_, &StandCycle::TickFinished, this, [this] { QTimer::singleShot(0, this, &StandLeaver::SendAll); });
        connect(cycle_, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &StandLeaver::SendAll); });
        return;
    }
    QTimer::singleShot(0, this, &StandLeaver::SendAll);
}

void StandLeaver::SendAll()
{
    // Both the TickFinished and the destroyed hooks can queue SendAll, and this flag makes the
    // second call return at once.
    if (started_)
        return;
    started_ = true;
    QStringList undelivered;
    for (const QString& line : lines_) {
        bool delivered = false;
        for (int attempt = 0; attempt < kAttempts && !delivered; ++attempt) {
            // A busy check uses up an attempt, so a channel busy three times in a row leaves the
            // line undelivered without it ever being sent.
            if (channel_.Busy()) {
                channel_.WaitMs(100);
                continue;
            }
            const QString reply = channel_.SendCommand(line);
            // An empty reply or a set ComFailed counts as a failed attempt.
            delivered = !reply.isEmpty() && !channel_.ComFailed;
        }
        if (!delivered)
            undelivered << line;
    }
    if (done)
        done(undelivered);
    deleteLater();
}

} // namespace corvane::stand
