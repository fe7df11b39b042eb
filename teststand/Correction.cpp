/*
 * Turns the stand window's texts into correction figures: the ISA factor from pressure and
 * temperature, the total factor, and the two rated-thrust quotients, each shown as a
 * single-precision text or a dash. Every step passes std::optional and hands on no value as soon
 * as an input is missing, a divisor is zero or a result is not finite. UpdateCorrectionFactors is
 * where the parsing, the factor and Divide steps meet, and CorrectionColour picks the digit colour
 * from the same two use flags.
 */
#include "teststand/Correction.h"

#include "common/NumberInput.h"
#include "common/NumberText.h"

#include <QRegularExpression>
#include <cmath>

namespace corvane::stand {

std::optional<double> LocaleNumber(const QString& text) { return OperatorNumber(text); }

QString LocaleText(double value)
{
    // Six significant digits, as the weather gives them; no group separators, so that
    // LocaleNumber reads the text back.
    return DisplayNumber(QString::number(value, 'g', 6).toDouble());
}

// Rounds to 7 significant digits first and reads that back, so NumText gets the single-precision
// value, e.g. 1.0723456789 becomes 1.072346; infinity and NaN give the dash.
QString SingleText(double value)
{
    if (!std::isfinite(value))
        return kNoFigure;
    return NumText(QString::number(value, 'g', 7).toDouble());
}

std::optional<double> PointNumber(const QString& text)
{
    // The pattern demands digits at the start, so "abc" or an empty text gives no value instead of
    // whatever LeadingNumber would make of it.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double value = LeadingNumber(text);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> IsaFactor(std::optional<double> pressureMbar, std::optional<double> temperatureC)
{
    // !(x > 0) also refuses NaN. Example: 950 mbar and 25 °C give (1013.25 / 950) × (298 / 288) ≈
    // 1.066579 × 1.034722 ≈ 1.1036, while 1013.25 mbar and 15 °C give exactly 1.
    if (!pressureMbar || !temperatureC || !(*pressureMbar > 0))
        return std::nullopt;
    const double factor = (1013.25 / *pressureMbar) * ((*temperatureC + 273.0) / 288.0);
    if (!std::isfinite(factor))
        return std::nullopt;
    return factor;
}

// A factor that is not in use is ignored even when missing. With neither flag set the result is
// 1.0, and a missing factor that is in use makes the whole result missing.
std::optional<double> TotalFactor(bool useIsa, std::optional<double> isa, bool useStand, std::optional<double> stand)
{
    double factor = 1.0;
    if (useIsa) {
        if (!isa)
            return std::nullopt;
        factor *= *isa;
    }
    if (useStand) {
        if (!stand)
            return std::nullopt;
        factor *= *stand;
    }
    if (!std::isfinite(factor))
        return std::nullopt;
    return factor;
}

std::optional<double> Divide(std::optional<double> a, std::optional<double> b)
{
    // A zero divisor is refused explicitly, and the finiteness check catches an overflowing
    // quotient.
    if (!a || !b || *b == 0.0)
        return std::nullopt;
    const double q = *a / *b;
    if (!std::isfinite(q))
        return std::nullopt;
    return q;
}

CorrectionTexts UpdateCorrectionFactors(bool useIsa, const QString& isaText, bool useStand, const QString& standText,
                                        const QString& ratedThrustText)
{
    // The ISA and rated-thrust texts are read point-only, while the stand factor is read by the
    // locale rule.
    const std::optional<double> isa = PointNumber(isaText);
    const std::optional<double> total = TotalFactor(useIsa, isa, useStand, LocaleNumber(standText));
    const std::optional<double> rated = PointNumber(ratedThrustText);
    auto text = [](std::optional<double> v) { return v ? SingleText(*v) : kNoFigure; };
    CorrectionTexts texts;
    texts.totalFactor = text(total);
    // The ISA quotient uses the ISA text whether or not useIsa is set.
    texts.ratedIsa = text(Divide(rated, isa));
    texts.ratedCor = text(Divide(rated, total));
    return texts;
}

unsigned CorrectionColour(bool useIsa, bool useStand)
{
    // The combined case is tested first so that orange wins over the single-flag colours.
    if (useIsa && useStand)
        return 0xFF8000;
    if (useIsa)
        return 0xFFFF00;
    if (useStand)
        return 0xFF00FF;
    return 0x00FF00;
}

} // namespace corvane::stand
