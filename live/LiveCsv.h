#pragma once
// Live values as CSV rows for logging a run from a script: the fast-tick reads of the live
// window (RAC, then RAI and RFI on ACS firmware, RSS and RSY otherwise), one row per sample.
#include "link/CommandChannel.h"
#include "link/RacReply.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corvane {

// The good replies of one sample; a read that failed is absent and leaves its columns empty.
struct LiveCsvReads {
    std::optional<RacValues> rac;
    std::optional<Reply> rai, rfi, rss, rsy;
};

// The column names, and one row (empty without a good engine read, RAC).
QString LiveCsvHeader(bool acs);
QString LiveCsvRow(double seconds, bool acs, const LiveCsvReads& reads);

class LiveCsvSampler {
public:
    LiveCsvSampler(CommandChannel& channel, bool acs) : channel_(channel), acs_(acs) {}

    QString Header() const { return LiveCsvHeader(acs_); }
    // One row at `seconds` since the start; empty when the engine read failed (further reads
    // that fail leave their columns empty).
    QString Sample(double seconds);

private:
    std::optional<Reply> Read(const QString& command);

    CommandChannel& channel_;
    bool acs_;
};

struct LiveCsvResult {
    int rows = 0;
    int failed = 0;
};

// Samples `count` times (0: until `stop` returns true) every `intervalMs`, waiting in the event
// loop between samples; writes the header and each row through `write`.
LiveCsvResult RunLiveCsv(CommandChannel& channel, bool acs, int count, int intervalMs,
                         const std::function<void(const QString& line)>& write,
                         const std::function<bool()>& stop = {});

} // namespace corvane
