/*
 * Splits reply lines into fields and turns the status field into an error code.
 */
#include "link/Reply.h"

#include "common/NumberText.h"

namespace corvane {

int ErrorCodeForStatus(const QString& status)
{
    static const struct { const char* code; int error; } table[] = {
        {"UC", 6}, {"PA", 7}, {"NA", 8}, {"PR", 9}, {"PL", 10}, {"DF", 11},
    };
    for (const auto& entry : table)
        if (status == QLatin1String(entry.code))
            return entry.error;
    // An empty status gives 0, so a reply without field 2 carries no error.
    return status.isEmpty() ? 0 : kUnknownStatusError;
}

Reply ParseReply(const QString& line)
{
    Reply parsed;
    parsed.line = line;
    // The appended terminator stops the inner scan at the end, and a trailing comma still yields
    // an empty last field: "1,HS," gives "1", "HS" and "", three fields.
    const QString extended = line + QLatin1Char('\r');
    int position = 0;
    int index = 0;
    while (position < extended.size()) {
        int end = position;
        while (extended[end] != u',' && extended[end] != u'\r')
            ++end;
        // Fields past the eleventh are scanned but dropped.
        if (index < Reply::kFields) {
            parsed.fields_[index] = extended.mid(position, end - position);
            parsed.values_[index] = LeadingNumber(parsed.fields_[index]);
            parsed.count_ = index + 1;
        }
        ++index;
        position = end + 1;
    }
    if (parsed.fields_[2] != QLatin1String("OK") && parsed.fields_[1] != QLatin1String("WSA"))
        parsed.RecError = ErrorCodeForStatus(parsed.fields_[2]);
    return parsed;
}

} // namespace corvane
