// The weather service's JSON answer, and what the test stand makes of it: the ambient texts,
// the ISA factor and the corrected-thrust figures.
//
// Input: the HTTP body of the weather answer.
#include "fuzz/FuzzSupport.h"

#include "teststand/Correction.h"
#include "teststand/WeatherClient.h"

#include <cmath>

using namespace corvane;
using namespace corvane::stand;

namespace {

// A figure on the screen is a dash or a number, never "inf" or "nan".
void CheckFigure(const QString& text)
{
    if (text == kNoFigure)
        return;
    const auto value = PointNumber(text);
    FUZZ_CHECK(value && std::isfinite(*value));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto weather = ParseWeatherJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!weather)
        return 0;
    FUZZ_CHECK(std::isfinite(weather->pressureMbar) && weather->pressureMbar > 0);
    FUZZ_CHECK(std::isfinite(weather->temperatureC) && std::isfinite(weather->humidityPercent));

    // As the stand's window takes them: written as ambient texts, read back from them.
    const QString pressureText = LocaleText(weather->pressureMbar);
    const QString temperatureText = LocaleText(weather->temperatureC);
    const auto pressure = LocaleNumber(pressureText);
    const auto temperature = LocaleNumber(temperatureText);
    FUZZ_CHECK(pressure && temperature);
    FUZZ_CHECK(std::fabs(*pressure - weather->pressureMbar) <= 1e-5 * std::fabs(weather->pressureMbar) + 1e-300);

    const auto isa = IsaFactor(pressure, temperature);
    if (isa)
        FUZZ_CHECK(std::isfinite(*isa));
    const QString isaText = isa ? SingleText(*isa) : kNoFigure;
    CheckFigure(isaText);
    for (const bool useIsa : {false, true})
        for (const bool useStand : {false, true}) {
            const CorrectionTexts texts =
                UpdateCorrectionFactors(useIsa, isaText, useStand, LocaleText(1.072), QStringLiteral(" 1200"));
            CheckFigure(texts.totalFactor);
            CheckFigure(texts.ratedIsa);
            CheckFigure(texts.ratedCor);
        }
    return 0;
}
