#pragma once
// What one operation learns about its exchanges beyond each reply: how many went out, how many
// got no good answer, how many were refused; and the ways it ends early as a whole: the line is
// lost, it runs past its total bound (derived from the exchanges it makes), too many exchanges
// in a row get no good answer, or its owner stops it. Ending early stops the channel's exchanges
// (the one in flight returns at once, later ones fail without sending), so the operation always
// reaches its normal end; `AllowExchanges` on the watch's end opens the line again.
#include "link/Reply.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace corvane {

class CommandChannel;
struct Timings;

// The longest one exchange may take on the channel: three tries, each of echo and reply
// time-outs and the settle before a retry.
int ExchangeBoundMs(const Timings& timings);

class ExchangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ExchangeWatch(CommandChannel& channel, QObject* parent = nullptr);
    ~ExchangeWatch() override;

    // Adds `exchanges` to the operation's total bound (counted from the first call).
    void Expect(int exchanges);
    // Adds a span of time to the total bound (waits between samples, block lines).
    void ExpectMs(qint64 ms);
    // Ends the operation once `count` exchanges in a row got no good answer (0: never).
    void GiveUpAfterFailuresInARow(int count) { giveUpInARow_ = count; }
    // Ends the operation now with this reason (the channel's exchanges stop).
    void Stop(const QString& reason);
    // Stops every watch alive (a stop signal, the program closing).
    static void StopAll(const QString& reason);
    // A window's operation: when the watch ends after stopping, the channel takes exchanges
    // again (the CLI leaves it stopped: its command is over).
    void ReopenLineAtEnd(bool reopen) { reopenAtEnd_ = reopen; }

    int Exchanges() const { return exchanges_; }
    int NoAnswer() const { return noAnswer_; }
    int Refused() const { return refused_; }
    int Failed() const { return noAnswer_ + refused_; }
    bool LineLost() const { return lineLost_; }
    bool Stopped() const { return !stopReason_.isEmpty(); }
    // Every exchange got a good answer and nothing ended the operation early.
    bool Complete() const { return Failed() == 0 && !Stopped(); }
    // Why the operation ended early ("" while it runs on).
    QString StopReason() const { return stopReason_; }
    // "3 of 120 reads failed (2 without a good answer, 1 refused)" plus the stop reason.
    QString FailureText(const QString& what = QStringLiteral("reads")) const;
    // The first exchange that failed, in words: "1,RMI, 2 was refused (status NA)" or
    // "1,RPL, 0, 3 got no good answer"; empty while none failed.
    QString FirstFailure() const { return firstFailure_; }
    // The status the ECU gave with the latest exchange it refused ("NA"); empty while none was.
    QString RefusedStatus() const { return refusedStatus_; }

Q_SIGNALS:
    void Stopping();

private:
    void ExchangeEnded();

    CommandChannel& channel_;
    QTimer bound_;
    qint64 boundMs_ = 0;
    Reply lastReply_; // of the SendCommand that is ending
    QString lastSent_;
    QString firstFailure_;
    QString refusedStatus_;
    int exchanges_ = 0;
    int noAnswer_ = 0;
    int refused_ = 0;
    int inARow_ = 0;
    int giveUpInARow_ = 0;
    bool lineLost_ = false;
    bool reopenAtEnd_ = false;
    QString stopReason_;
};

} // namespace corvane
