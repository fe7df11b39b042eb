#pragma once
// The test stand's own settings (section "TestStand"): instrument time-outs, the give-up time
// of the procedures, the weather source and the label layout and printer. Every key is read
// with its default.
#include <QString>

namespace corvane {

class SettingsStore;

namespace stand {

struct StandSettings {
    int lineTimeoutMs = 500;
    int torqueTimeoutMs = 200;
    int giveUpSeconds = 120;
    QString weatherUrl = QStringLiteral("https://api.open-meteo.com/v1/forecast");
    double latitude = 52.52;
    double longitude = 13.41;
    int weatherTimeoutMs = 5000;
    QString labelLayout;   // empty: the layout shipped with the program
    QString labelPrinter;  // empty: the first label printer found

    static StandSettings Load(const SettingsStore& store);
};

} // namespace stand
} // namespace corvane
