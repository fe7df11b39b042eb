#pragma once
// What corvane-cli's commands learn about their exchanges beyond each reply: how many went out,
// how many got no good answer, how many were refused; and the ways an operation ends early as
// a whole: the line is lost, the operation runs past its total bound, too many exchanges in a
// row get no good answer, or SIGINT/SIGTERM arrived. Ending early stops the channel's exchanges
// (the one in flight returns at once, later ones fail without sending), so a command always
// reaches its normal close.
#include <QObject>
#include <QString>
#include <QTimer>

namespace corvane {

class CommandChannel;
struct Timings;

namespace cli {

// The longest one exchange may take on the channel: three tries, each of echo and reply
// time-outs and the settle before a retry.
int ExchangeBoundMs(const Timings& timings);

// SIGINT and SIGTERM stop the channel's exchanges and wake every watch; the command then ends
// normally. Call once, with the channel the commands use.
void InstallStopSignals(CommandChannel& channel);

// Whether a watch ended its operation because the line was lost: its command then says so in
// its own words (with the watch's StopReason).
bool LineLossReported();

class ExchangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ExchangeWatch(CommandChannel& channel, QObject* parent = nullptr);

    // Adds `exchanges` to the operation's total bound (counted from the first call).
    void Expect(int exchanges);
    // Adds a span of time to the total bound (waits between samples, block lines).
    void ExpectMs(qint64 ms);
    // Ends the operation once `count` exchanges in a row got no good answer (0: never).
    void GiveUpAfterFailuresInARow(int count) { giveUpInARow_ = count; }
    // Ends the operation now with this reason (the channel's exchanges stop).
    void Stop(const QString& reason);

    int Exchanges() const { return exchanges_; }
    int NoAnswer() const { return noAnswer_; }
    int Refused() const { return refused_; }
    int Failed() const { return noAnswer_ + refused_; }
    bool LineLost() const { return lineLost_; }
    bool Stopped() const { return !stopReason_.isEmpty(); }
    bool StoppedBySignal() const;
    // Why the operation ended early ("" while it runs on).
    QString StopReason() const { return stopReason_; }

    // The exit code the exchanges so far call for: 3 when one got no good answer, the line was
    // lost or the operation was ended early; else 4 when one was refused; else 0.
    int Outcome() const;

Q_SIGNALS:
    void Stopping();

private:
    void ExchangeEnded();

    CommandChannel& channel_;
    QTimer bound_;
    qint64 boundMs_ = 0;
    QString lastLine_;
    int exchanges_ = 0;
    int noAnswer_ = 0;
    int refused_ = 0;
    int inARow_ = 0;
    int giveUpInARow_ = 0;
    bool lineLost_ = false;
    QString stopReason_;
};

} // namespace cli
} // namespace corvane
