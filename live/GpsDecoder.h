#pragma once
// Decoding of the three GPS reads (RG2, RG1, RG3) into the texts and numbers of the GPS window,
// with the altitude statistics that survive closing and reopening the live window.
#include <QString>

namespace corvane {

class Reply;

// Lowest and highest altitude seen and their spread; one instance for the program run.
struct GpsAltitudeStats {
    double GpsAltMin = 0;
    double GpsAltMax = 0;
    double GpsAltDelta = 0;
};

struct GpsDisplay {
    QString fix;         // FixLabel
    QString satellites;  // SatLabel
    QString latitude;    // LatiLabel
    QString longitude;   // LongiLabel
    QString time;        // TimeLabel
    double altitude = 0; // AltitudeNumLED (whole part)
    QString altMin, altMax, altDelta; // GpsAltMinLabel, GpsAltMaxLabel, GpsAltDeltaLabel
    double groundSpeed = 0; // GroundSpeedNumLED, one decimal
    double course = 0;      // CourseNumLED, one decimal
    double distance = 0;    // DistanceNumLED, one decimal
    double maxRadius = 0;   // MaxRadNumLED, whole part
    double gForce = 0;      // GForceNumLED, one decimal
    QString maxG;           // MaxGLabel, two decimals
};

// GPS time of day hhmmss as " h: m: s" (each number with its sign blank): 93015 -> " 9: 30: 15".
QString GpsTimeText(double hhmmss);
double OneDecimal(double value);
double TwoDecimals(double value);

class GpsDecoder {
public:
    explicit GpsDecoder(GpsAltitudeStats& stats) : stats_(stats) {}

    // Starts a run of the live loop: letters and the previous fix are forgotten.
    void Reset();
    void DecodeRg2(const Reply& reply, GpsDisplay& display);
    void DecodeRg1(const Reply& reply, GpsDisplay& display);
    void DecodeRg3(const Reply& reply, GpsDisplay& display);
    // A click on the altitude display: min and max restart from the altitude shown.
    void ResetAltitude(GpsDisplay& display);

    QString LatLetter() const { return latLetter_; }
    QString LonLetter() const { return lonLetter_; }

private:
    void ShowStats(GpsDisplay& display) const;

    GpsAltitudeStats& stats_;
    QString latLetter_;
    QString lonLetter_;
    QString prevFix_;
};

} // namespace corvane
