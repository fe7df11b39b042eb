/*
 * Decodes RacValues from fields 3..7 of a good reply.
 */
#include "link/RacReply.h"

#include "link/Reply.h"

namespace corvane {

std::optional<RacValues> DecodeRacReply(const Reply& reply)
{
    // Carries(7) means fields 0..7 all came, so each dereference below has a value.
    if (!reply.Good() || !reply.Carries(7))
        return std::nullopt;
    RacValues values;
    values.rpm = *reply.RecValue(3);
    values.egt = *reply.RecValue(4);
    values.pump = *reply.RecValue(5);
    values.state = *reply.RecValue(6);
    values.throttle = *reply.RecValue(7);
    return values;
}

} // namespace corvane
