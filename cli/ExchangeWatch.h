#pragma once
// corvane-cli's view of an operation's exchanges (link/ExchangeWatch): the same counts and
// bounds, plus the stop signals and the exit code the exchanges call for.
#include "link/ExchangeWatch.h"

namespace corvane::cli {

// SIGINT and SIGTERM stop the channel's exchanges and wake every watch; the command then ends
// normally. Call once, with the channel the commands use.
void InstallStopSignals(CommandChannel& channel);

// Whether a watch ended its operation because the line was lost: its command then says so in
// its own words (with the watch's StopReason).
bool LineLossReported();

class ExchangeWatch : public corvane::ExchangeWatch {
    Q_OBJECT
public:
    explicit ExchangeWatch(CommandChannel& channel, QObject* parent = nullptr);

    bool StoppedBySignal() const;
    // The exit code the exchanges so far call for: 3 when one got no good answer, the line was
    // lost or the operation was ended early; else 4 when one was refused; else 0.
    int Outcome() const;
};

} // namespace corvane::cli
