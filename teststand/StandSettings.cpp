#include "teststand/StandSettings.h"

#include "common/SettingsStore.h"

namespace corvane::stand {

StandSettings StandSettings::Load(const SettingsStore& store)
{
    const QString section = QStringLiteral("TestStand");
    StandSettings s;
    auto positive = [&](const char* key, int fallback) {
        const int value = store.ReadInt(section, QLatin1String(key), fallback);
        return value > 0 ? value : fallback;
    };
    s.lineTimeoutMs = positive("LineTimeoutMs", s.lineTimeoutMs);
    s.torqueTimeoutMs = positive("TorqueTimeoutMs", s.torqueTimeoutMs);
    s.giveUpSeconds = positive("GiveUpSeconds", s.giveUpSeconds);
    s.weatherUrl = store.ReadText(section, QStringLiteral("WeatherUrl"), s.weatherUrl).trimmed();
    s.latitude = store.ReadNumber(section, QStringLiteral("Latitude"), s.latitude);
    s.longitude = store.ReadNumber(section, QStringLiteral("Longitude"), s.longitude);
    s.weatherTimeoutMs = positive("WeatherTimeoutMs", s.weatherTimeoutMs);
    s.labelLayout = store.ReadText(section, QStringLiteral("LabelLayout"), QString()).trimmed();
    s.labelPrinter = store.ReadText(section, QStringLiteral("LabelPrinter"), QString()).trimmed();
    return s;
}

} // namespace corvane::stand
