#pragma once
// The test stand's own settings (section "TestStand"): instrument time-outs, the give-up time
// of the procedures, the weather source and the label layout and printer. Every key is read
// with its default; the stand's place has none: without it no weather is fetched.
#include "common/Timings.h"

#include <QString>
#include <optional>

namespace corvane {

class SettingsStore;

namespace stand {

// Where the stand is, for the weather at it (degrees, north and east positive).
struct WeatherPlace {
    double latitude = 0;
    double longitude = 0;
    // A latitude within ±90 and a longitude within ±180, both finite.
    bool Valid() const;
    // "48.1000, 11.5800"
    QString Text() const;
};

struct StandSettings {
    int lineTimeoutMs = Timings{}.instrumentLineTimeoutMs;
    int torqueTimeoutMs = Timings{}.instrumentTorqueTimeoutMs;
    int giveUpSeconds = Timings{}.standGiveUpSeconds;
    QString weatherUrl = QStringLiteral("https://api.open-meteo.com/v1/forecast");
    std::optional<WeatherPlace> place; // keys "Latitude" and "Longitude", both or none
    int weatherTimeoutMs = Timings{}.weatherTimeoutMs;
    QString labelLayout;   // empty: the layout shipped with the program
    QString labelPrinter;  // empty: the first Dymo LabelWriter of the system
    QString reportPrinter; // the queue the report went to last

    static StandSettings Load(const SettingsStore& store);
    static void StorePlace(SettingsStore& store, const WeatherPlace& place);
    // The printers chosen: keys "LabelPrinter" and "ReportPrinter".
    static void StorePrinters(SettingsStore& store, const StandSettings& settings);
};

} // namespace stand
} // namespace corvane
