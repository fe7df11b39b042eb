#pragma once
// One ECU reply as a value: how the exchange ended and the reply line split into its fields.
// Every exchange hands its own; nothing of an earlier reply shows through a later one.
#include <QString>
#include <array>
#include <optional>

namespace corvane {

class Reply {
public:
    static constexpr int kFields = 11; // fields 0..10; those beyond are dropped

    // The reply line as received; empty when the exchange failed.
    QString line;
    // No whole reply line in the reply form arrived in time (after the retries), or nothing was
    // sent (a refused command, a stopped or quarantined line).
    bool ComFailed = false;
    // The exchange ended by a time-out.
    bool RxTimeout = false;
    // 0, or 6..11 by the status table (kUnknownStatusError for a status the program does not know).
    int RecError = 0;

    // Fields the line carried (at most kFields).
    int FieldCount() const { return count_; }
    bool Carries(int field) const { return field >= 0 && field < count_; }
    // The text of a field; empty when the reply did not carry it.
    QString RecField(int field) const { return Carries(field) ? fields_[field] : QString(); }
    // The leading number of a field ("." as decimal point, 0 for text that is no number); no
    // number at all when the reply did not carry the field.
    std::optional<double> RecValue(int field) const
    {
        return Carries(field) ? std::optional<double>(values_[field]) : std::nullopt;
    }

    // A whole reply ("HS") with status OK: its fields may be used.
    bool Good() const
    {
        return !ComFailed && RecField(1) == QLatin1String("HS") && RecField(2) == QLatin1String("OK");
    }
    // A whole reply whose status the ECU gave as an error.
    bool Refused() const { return !ComFailed && RecError != 0; }

    // The outcome of an exchange that got no reply.
    static Reply Failed(bool timedOut)
    {
        Reply reply;
        reply.ComFailed = true;
        reply.RxTimeout = timedOut;
        return reply;
    }

private:
    friend Reply ParseReply(const QString& line);

    std::array<QString, kFields> fields_;
    std::array<double, kFields> values_{};
    int count_ = 0;
};

// Splits a reply line: 11 fields at most, each with its leading number, and the error code
// from field 2 unless it is "OK" or field 1 is "WSA".
Reply ParseReply(const QString& line);

// RecError of a status: 6..11 by the status table; an error status the program does not know
// gives kUnknownStatusError, so it is never taken for "OK".
constexpr int kUnknownStatusError = 12;
int ErrorCodeForStatus(const QString& status);

} // namespace corvane
