#pragma once
// Thrust correction to standard conditions: the ISA factor from the ambient pressure and
// temperature, the total factor with the test-stand factor, the rated-thrust texts and the
// colour of the corrected displays. A factor that cannot be formed (pressure 0, a text that is
// no number) is no value: it is shown as a dash and never becomes infinite or not-a-number.
#include <QString>
#include <optional>

namespace corvane::stand {

// The dash shown for a figure that has no value.
inline const QString kNoFigure = QStringLiteral("\u2014");

// Number typed in the user's locale (ambient values, test-stand factor), by the operator-input
// rule (OperatorNumber): the locale's decimal separator, or "." where "." is not the locale's
// group separator ("1,072" is 1.072 in de_DE and refused in en_US; "1.072" is refused in de_DE).
// No value for text that is no number by that rule.
std::optional<double> LocaleNumber(const QString& text);
// A number in the user's locale, as Get_Weather writes the ambient texts; without group
// separators, so that LocaleNumber reads it back.
QString LocaleText(double value);

// Number written by the program: leading blank, ".", single precision (7 significant digits).
QString SingleText(double value);
// Point-only reading of such a text; no value when it does not start with a number.
std::optional<double> PointNumber(const QString& text);

// (1013.25 / P) x ((T + 273) / 288); no value for a pressure that is not above 0.
std::optional<double> IsaFactor(std::optional<double> pressureMbar, std::optional<double> temperatureC);

// The factor of the measurement cycle: the ISA factor when in use (else 1), times the
// test-stand factor when that is in use.
std::optional<double> TotalFactor(bool useIsa, std::optional<double> isa, bool useStand, std::optional<double> stand);

struct CorrectionTexts {
    QString totalFactor;   // TotalFaktor_Text
    QString ratedIsa;      // RatedThrustISA_Text
    QString ratedCor;      // RatedThrustCor_Text
};

// UpdateCorrectionFactors from the texts of the window.
CorrectionTexts UpdateCorrectionFactors(bool useIsa, const QString& isaText, bool useStand, const QString& standText,
                                        const QString& ratedThrustText);

// Digit colour (0xRRGGBB) of the corrected displays: yellow ISA only, magenta test-stand only,
// orange both, green neither.
unsigned CorrectionColour(bool useIsa, bool useStand);

// a / b, no value when either is missing or the result is not finite.
std::optional<double> Divide(std::optional<double> a, std::optional<double> b);

} // namespace corvane::stand
