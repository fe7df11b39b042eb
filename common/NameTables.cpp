/*
 * Keeps the turbine state names in one list built on first use and handed out by reference. It
 * turns a state number into its name, using the list's 20 entries for states 0..19.
 */
#include "common/NameTables.h"

namespace corvane {

const QStringList& TurbineStateNames()
{
    static const QStringList names = {
        QStringLiteral("--OFF--"),   QStringLiteral("Stby/START"), QStringLiteral("Ignite..."),
        QStringLiteral("acceler."),  QStringLiteral("Stabilise"),  QStringLiteral("LearnHi"),
        QStringLiteral("LearnLo"),   QStringLiteral("RUN..."),     QStringLiteral("SlowDown"),
        QStringLiteral("Manual"),    QStringLiteral("SwitchOff"),  QStringLiteral("RUN (reg.)"),
        QStringLiteral("AccelrDly"), QStringLiteral("SpeedCtrl"),  QStringLiteral("RPM2 Reg."),
        QStringLiteral("PreHeat 1"), QStringLiteral("PreHeat 2"),  QStringLiteral("MainFuel Start"),
        QStringLiteral("Burner Decay"), QStringLiteral("Kerosene full On"),
    };
    return names;
}

QString TurbineStateName(int state)
{
    const QStringList& names = TurbineStateNames();
    // The bounds check turns negative numbers and numbers of 20 and above into empty text, never
    // an out-of-range access.
    return state >= 0 && state < names.size() ? names.at(state) : QString();
}

} // namespace corvane
