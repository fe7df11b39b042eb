#pragma once
// The engine values of a RAC reply ("1,RAC,1"), decoded in one place for every window and
// command that shows or records them.
#include <optional>

namespace corvane {

class Reply;

struct RacValues {
    double rpm = 0;      // field 3: core speed
    double egt = 0;      // field 4: exhaust gas temperature
    double pump = 0;     // field 5: pump voltage
    double state = 0;    // field 6: turbine state as sent
    double throttle = 0; // field 7: throttle position in percent
};

// The values of a good RAC reply; nothing when the exchange failed, the ECU refused it, or the
// reply lacks any of the five fields (no value is made up for a field that did not come).
std::optional<RacValues> DecodeRacReply(const Reply& reply);

} // namespace corvane
