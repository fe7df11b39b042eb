/*
 * Reads pulse constants from a reply and converts between lever percentages and pulses, selector
 * positions and auxiliary pulses, and lever percentage and speed set-point, plus their fixed-width
 * command text.
 */
#include "session/PulseControl.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"

#include <algorithm>

namespace corvane {

PulseConstants PulseConstants::FromReply(const Reply* rsp)
{
    PulseConstants defaults;
    if (!rsp)
        return defaults;
    PulseConstants read;
    double* targets[] = {&read.PulseMin, &read.PulseIdle, &read.PulseMax,
                         &read.AuxPulseLow, &read.AuxPulseMid, &read.AuxPulseHigh};
    const double* fallbacks[] = {&defaults.PulseMin, &defaults.PulseIdle, &defaults.PulseMax,
                                 &defaults.AuxPulseLow, &defaults.AuxPulseMid, &defaults.AuxPulseHigh};
    for (int i = 0; i < 6; ++i) {
        // Fields 3..8 map in order to the six targets; for example, field 5 reading 0 leaves
        // PulseMax at 4000.
        const double value = rsp->RecValue(3 + i).value_or(0.0); // absent or 0: the default
        *targets[i] = value != 0.0 ? value : *fallbacks[i];
    }
    return read;
}

double PulseConstants::TrimFromPulse(double pulse) const
{
    const double slope = TrimSlope();
    // Equal PulseIdle and PulseMin give a zero slope, and the function returns 0 instead of
    // dividing by it.
    if (slope == 0.0)
        return 0.0;
    // With the defaults the slope is 10: pulse 2500 gives 50, and pulse 3500 gives 150, clamped to
    // 100.
    return std::clamp((pulse - PulseMin) / slope, 0.0, 100.0);
}

long long PulseConstants::AuxPulse(int position) const
{
    if (position <= 0)
        return RoundEven(AuxPulseLow);
    if (position == 1)
        return RoundEven(AuxPulseMid);
    if (position == 2)
        return RoundEven(AuxPulseHigh);
    return position;
}

double RpmSetpoint(qint32 rpmMin, qint32 rpmMax, double throttlePos)
{
    // The difference is taken in unsigned arithmetic, where wrap-around is defined; for example,
    // min 1000, max 5000 and position 25 give 4000 × 0.25 + 1000 = 2000.
    const qint32 span = qint32(quint32(rpmMax) - quint32(rpmMin));
    return double(span) * throttlePos / 100.0 + double(rpmMin);
}

QString PulseText(double pulse) { return FormatPattern(pulse, QStringLiteral("####")); }
QString SetpointText(double rpm) { return FormatPattern(rpm, QStringLiteral("######")); }

} // namespace corvane
