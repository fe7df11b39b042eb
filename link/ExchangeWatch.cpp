/*
 * Tracks one operation's exchanges on a CommandChannel and ends the operation early when needed.
 * The constructor subscribes to the channel's signals. Each finished exchange is judged from the
 * reply and sent line last reported. A single-shot timer enforces a total bound that grows with
 * each Expect or ExpectMs call. Every live watch sits in a process-wide list, so StopAll can reach
 * them all. Stop records the reason, stops the timer and the channel's exchanges, and emits
 * Stopping. The destructor may reopen the channel.
 */
#include "link/ExchangeWatch.h"

#include "common/Timings.h"
#include "link/CommandChannel.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// Every watch alive, registered in the constructor and removed in the destructor.
std::vector<ExchangeWatch*>& Watches()
{
    static std::vector<ExchangeWatch*> watches;
    return watches;
}

} // namespace

// Example: echo 500 ms, reply 1000 ms, settle 200 ms gives 3 × 1700 + 100 = 5200 ms.
int ExchangeBoundMs(const Timings& timings)
{
    return 3 * (timings.echoTimeoutMs + timings.replyTimeoutMs + timings.flushSettleMs) + 100;
}

ExchangeWatch::ExchangeWatch(CommandChannel& channel, QObject* parent) : QObject(parent), channel_(channel)
{
    Watches().push_back(this);
    bound_.setSingleShot(true);
    // The message gives the total bound in seconds with one decimal: a bound of 52000 ms reads
    // "52.0 s".
    connect(&bound_, &QTimer::timeout, this, [this] {
        Stop(QStringLiteral("gave up: the operation ran past its bound of %1 s").arg(boundMs_ / 1000.0, 0, 'f', 1));
    });
    // Kept until ExchangeEnded consumes it, so the exchange ending is judged by the latest reply
    // reported.
    connect(&channel_, &CommandChannel::Replied, this, [this](const Reply& reply) { lastReply_ = reply; });
    connect(&channel_, &CommandChannel::LastSentLine, this, [this](const QString& line) { lastSent_ = line; });
    connect(&channel_, &CommandChannel::ExchangeEnded, this, &ExchangeWatch::ExchangeEnded);
    // lineLost_ is set before Stop, so LineLost() is already true when Stopping is emitted.
    connect(&channel_, &CommandChannel::DeviceLost, this, [this](const QString& reason) {
        lineLost_ = true;
        Stop(QStringLiteral("the ECU line was lost") + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')'));
    });
}

ExchangeWatch::~ExchangeWatch()
{
    std::erase(Watches(), this);
    // The channel is reopened only when this watch stopped it, not after an operation that ran to
    // its end.
    if (reopenAtEnd_ && Stopped())
        channel_.AllowExchanges();
}

void ExchangeWatch::StopAll(const QString& reason)
{
    // Loops over a copy, because the stops may change the registry while the loop runs.
    for (ExchangeWatch* watch : std::vector<ExchangeWatch*>(Watches()))
        watch->Stop(reason);
}

void ExchangeWatch::Expect(int exchanges)
{
    // Multiplied in 64 bits: 10 exchanges at 5200 ms gives a 52000 ms bound added.
    ExpectMs(qint64(exchanges) * ExchangeBoundMs(channel_.Timing()));
}

void ExchangeWatch::ExpectMs(qint64 ms)
{
    // After a stop the timer stays off; zero or negative spans change nothing.
    if (Stopped() || ms <= 0)
        return;
    // The new span is added to what is left: 3 s left plus 5 s restarts the timer at 8 s, while
    // boundMs_ keeps the whole total for the time-out message.
    const qint64 left = bound_.isActive() ? bound_.remainingTime() : 0;
    boundMs_ += ms;
    // Clamped because QTimer::start takes an int.
    bound_.start(int(std::min<qint64>(left + ms, std::numeric_limits<int>::max())));
}

void ExchangeWatch::Stop(const QString& reason)
{
    // Only the first stop counts; its reason is the one kept and Stopping is emitted once.
    if (Stopped())
        return;
    stopReason_ = reason;
    bound_.stop();
    // The channel is stopped before Stopping is emitted, so handlers already see no further
    // exchanges going out.
    channel_.StopExchanges();
    Q_EMIT Stopping();
}

void ExchangeWatch::ExchangeEnded()
{
    ++exchanges_;
    // A block read or a probe gives no reply value: it is judged by its owner, not here.
    const Reply reply = std::exchange(lastReply_, Reply());
    if (reply.ComFailed) {
        ++noAnswer_;
        if (firstFailure_.isEmpty())
            firstFailure_ = QStringLiteral("%1 got no good answer").arg(lastSent_);
        // With a limit of 3, the third failure in a row stops the operation; the return skips the
        // refusal check.
        if (giveUpInARow_ > 0 && ++inARow_ >= giveUpInARow_)
            Stop(QStringLiteral("gave up: %1 exchanges in a row got no good answer").arg(inARow_));
        return;
    }
    // A refused reply still got an answer, so it breaks the run of failures.
    inARow_ = 0;
    if (reply.Refused()) {
        ++refused_;
        // Overwritten on each refusal, so the latest status is kept, while firstFailure_ keeps
        // only the first.
        refusedStatus_ = reply.RecField(2);
        if (firstFailure_.isEmpty())
            firstFailure_ = QStringLiteral("%1 was refused (status %2)").arg(lastSent_, reply.RecField(2));
    }
}

QString ExchangeWatch::FailureText(const QString& what) const
{
    QString text = QStringLiteral("%1 of %2 %3 failed (%4 without a good answer, %5 refused)")
                       .arg(Failed())
                       .arg(Exchanges())
                       .arg(what)
                       .arg(NoAnswer())
                       .arg(Refused());
    // The stop reason and "the rest was not done" are appended only when the operation ended
    // early.
    if (Stopped())
        text += QStringLiteral("; ") + StopReason() + QStringLiteral(", the rest was not done");
    return text;
}

} // namespace corvane
