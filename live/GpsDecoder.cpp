/*
 * Turns GPS replies into GpsDisplay fields. DecodeRg2 stores the hemisphere letters that DecodeRg1
 * then appends to latitude and longitude, so they appear only after an RG2 has been decoded. Reset
 * clears the letters and the previous fix. The altitude extremes live in a GpsAltitudeStats held
 * by reference, so they outlive each decoder.
 */
#include "live/GpsDecoder.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"

namespace corvane {

QString GpsTimeText(double t)
{
    // Splits hhmmss by whole parts: 93015 gives h = 9, r = 3015, m = 30 and s = 15.
    const double h = WholePart(t / 10000.0);
    const double r = t - h * 10000.0;
    const double m = WholePart(r / 100.0);
    const double s = WholePart(r - m * 100.0);
    return NumText(h) + QLatin1Char(':') + NumText(m) + QLatin1Char(':') + NumText(s);
}

// Cuts rather than rounds: 12.37 becomes 123.7, whose whole part 123 gives 12.3.
double OneDecimal(double value) { return WholePart(value * 10.0) / 10.0; }
double TwoDecimals(double value) { return WholePart(value * 100.0) / 100.0; }

void GpsDecoder::Reset()
{
    latLetter_.clear();
    lonLetter_.clear();
    prevFix_.clear();
}

void GpsDecoder::DecodeRg2(const Reply& reply, GpsDisplay& display)
{
    // Field 3 carries both letters: its first character goes with latitude and its last with
    // longitude.
    const QString letters = reply.RecField(3);
    latLetter_ = letters.left(1);
    lonLetter_ = letters.right(1);
    display.fix = GeneralNumber(reply.RecValue(4).value_or(0));
    display.satellites = GeneralNumber(reply.RecValue(5).value_or(0));
}

void GpsDecoder::DecodeRg1(const Reply& reply, GpsDisplay& display)
{
    display.latitude = reply.RecField(3) + latLetter_;
    display.longitude = reply.RecField(4) + lonLetter_;
    display.altitude = WholePart(reply.RecValue(5).value_or(0));
    display.groundSpeed = OneDecimal(reply.RecValue(6).value_or(0));
    display.course = OneDecimal(reply.RecValue(7).value_or(0));
    display.time = GpsTimeText(reply.RecValue(8).value_or(0));

    const QString fixNow = display.fix;
    // The extremes change only when both this read and the previous one report fix 1. The first
    // good read after a lost fix, or after Reset empties prevFix_, is therefore skipped.
    if (LeadingNumber(fixNow) == 1.0 && !prevFix_.isEmpty() && LeadingNumber(prevFix_) == 1.0) {
        // The raw altitude is compared, not the whole part shown on the display.
        const double altitude = reply.RecValue(5).value_or(0);
        if (altitude < stats_.GpsAltMin)
            stats_.GpsAltMin = altitude;
        if (altitude > stats_.GpsAltMax)
            stats_.GpsAltMax = altitude;
        stats_.GpsAltDelta = stats_.GpsAltMax - stats_.GpsAltMin;
    }
    prevFix_ = fixNow;
    ShowStats(display);
}

void GpsDecoder::DecodeRg3(const Reply& reply, GpsDisplay& display)
{
    display.distance = OneDecimal(reply.RecValue(3).value_or(0));
    display.maxRadius = WholePart(reply.RecValue(4).value_or(0));
    display.gForce = OneDecimal(reply.RecValue(5).value_or(0));
    display.maxG = GeneralNumber(TwoDecimals(reply.RecValue(6).value_or(0)));
}

void GpsDecoder::ResetAltitude(GpsDisplay& display)
{
    // Only the extremes start again here; the difference and the three figures follow at the
    // next good position read.
    stats_.GpsAltMin = display.altitude;
    stats_.GpsAltMax = display.altitude;
}

void GpsDecoder::ShowStats(GpsDisplay& display) const
{
    // Each statistic is cut to its whole part before formatting.
    display.altMin = GeneralNumber(WholePart(stats_.GpsAltMin));
    display.altMax = GeneralNumber(WholePart(stats_.GpsAltMax));
    display.altDelta = GeneralNumber(WholePart(stats_.GpsAltDelta));
}

} // namespace corvane
