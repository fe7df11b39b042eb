/*
 * Reads and writes the stand's keys in section "TestStand". Load starts from the struct defaults
 * and replaces each one with its stored value: time-outs that are zero or negative keep the
 * default, texts are trimmed, and the layout and printer keys fall back to empty. The place is
 * kept only when both coordinates pass Valid; a missing key reads as NaN and fails. StorePlace and
 * StorePrinters each write back only their own two keys.
 */
#include "teststand/StandSettings.h"

#include "common/SettingsStore.h"

#include <cmath>
#include <limits>

namespace corvane::stand {

bool WeatherPlace::Valid() const
{
    // NaN or infinity fails isfinite, so an unset coordinate never makes a valid place. A latitude
    // of 91 fails the range check.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

QString WeatherPlace::Text() const
{
    return QStringLiteral("%1, %2").arg(latitude, 0, 'f', 4).arg(longitude, 0, 'f', 4);
}

StandSettings StandSettings::Load(const SettingsStore& store)
{
    const QString section = QStringLiteral("TestStand");
    StandSettings s;
    auto positive = [&](const char* key, int fallback) {
        const int value = store.ReadInt(section, QLatin1String(key), fallback);
        // A stored value of zero or below falls back to the default. For example, GiveUpSeconds 0
        // keeps the default give-up time.
        return value > 0 ? value : fallback;
    };
    s.lineTimeoutMs = positive("LineTimeoutMs", s.lineTimeoutMs);
    s.torqueTimeoutMs = positive("TorqueTimeoutMs", s.torqueTimeoutMs);
    s.giveUpSeconds = positive("GiveUpSeconds", s.giveUpSeconds);
    s.weatherUrl = store.ReadText(section, QStringLiteral("WeatherUrl"), s.weatherUrl).trimmed();
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const WeatherPlace place{store.ReadNumber(section, QStringLiteral("Latitude"), none),
                             store.ReadNumber(section, QStringLiteral("Longitude"), none)};
    if (place.Valid())
        s.place = place;
    s.weatherTimeoutMs = positive("WeatherTimeoutMs", s.weatherTimeoutMs);
    s.labelLayout = store.ReadText(section, QStringLiteral("LabelLayout"), QString()).trimmed();
    s.labelPrinter = store.ReadText(section, QStringLiteral("LabelPrinter"), QString()).trimmed();
    s.reportPrinter = store.ReadText(section, QStringLiteral("ReportPrinter"), QString()).trimmed();
    return s;
}

void StandSettings::StorePlace(SettingsStore& store, const WeatherPlace& place)
{
    const QString section = QStringLiteral("TestStand");
    store.WriteNumber(section, QStringLiteral("Latitude"), place.latitude);
    store.WriteNumber(section, QStringLiteral("Longitude"), place.longitude);
}

void StandSettings::StorePrinters(SettingsStore& store, const StandSettings& settings)
{
    const QString section = QStringLiteral("TestStand");
    store.WriteText(section, QStringLiteral("LabelPrinter"), settings.labelPrinter);
    store.WriteText(section, QStringLiteral("ReportPrinter"), settings.reportPrinter);
}

} // namespace corvane::stand
