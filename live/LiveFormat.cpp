/*
 * Turns raw live readings into the numbers and captions the window shows. Each function works only
 * from its arguments, or from the fields of an EcuIdentity for the identity line, and keeps no
 * state between calls.
 */
#include "live/LiveFormat.h"

#include "common/NameTables.h"
#include "common/NumberText.h"
#include "link/EcuIdentity.h"

#include <algorithm>
#include <cmath>

namespace corvane {

int StateIndex(double state)
{
    // The negated test sends NaN as well as negative values to state 0. Values above 13 are
    // clamped before rounding, so 13.6 gives 13 and 2.5 gives 2.
    if (!(state >= 0)) // also NaN
        return 0;
    return int(RoundEven(std::min(state, 13.0)));
}

QString StateName(int stateIndex) { return TurbineStateName(stateIndex); }

// Dividing by 100 before taking the whole part drops the last two digits: 45678 rpm shows as
// 45600.
double RpmReadout(double rpm) { return WholePart(rpm / 100.0) * 100.0; }

double RsyBatteryVolts(double count)
{
    // The count is rounded before scaling: 512 gives 512 / 1023 * 2.51 * 5.7, about 7.16 V.
    return double(RoundEven(count)) / 1023.0 * 2.51 * 57000.0 / 10000.0;
}

QString RunTimeText(double seconds)
{
    // Hours come from the unrounded seconds, while minutes and seconds come from the rounded
    // whole. For 3725, 3725 % 3600 is 125, so minutes are 2 and seconds 5.
    const long long whole = RoundEven(seconds);
    const double hours = WholePart(seconds / 3600.0);
    const double minutes = WholePart(double(whole % 3600) / 60.0);
    const double secs = double(whole % 60);
    const QString hh = QStringLiteral("##");
    return FormatPattern(hours, hh) + QStringLiteral("h:") + FormatPattern(minutes, hh) + QStringLiteral("m:")
        + FormatPattern(secs, hh) + QStringLiteral("s");
}

QString TankCaption(double level, double tankSize)
{
    // Only an exact zero size is caught. Otherwise a level of 3 in a tank of 6 gives 50 before the
    // pattern is applied.
    if (tankSize == 0.0)
        return QStringLiteral("%");
    return FormatPattern(level / tankSize * 100.0, QStringLiteral("###")) + QStringLiteral("%");
}

QString FlowText(double flow)
{
    // Exact zero takes a fixed text in place of the pattern.
    if (flow == 0.0)
        return QStringLiteral("Flow= 0.0 ml/min");
    return QStringLiteral("Flow=") + FormatPattern(flow, QStringLiteral("###.#")) + QStringLiteral(" ml/min");
}

QString DistanceLine(double distance, double maxSpeed, double avgSpeed)
{
    return QStringLiteral("Distance: ") + NumText(distance) + QStringLiteral(", MaxSpeed=") + NumText(maxSpeed)
        + QStringLiteral(", AvgSpeed=") + NumText(avgSpeed);
}

QString TypeInfoLine(const EcuIdentity& id)
{
    QString line = QStringLiteral("Type: ") + id.EcuHardware + QStringLiteral(",Version: ") + NumText(id.EcuVersion)
        + QStringLiteral(" , LastRunTime:") + NumText(id.LastRunTime) + QStringLiteral(" , Total Op Time: ")
        + NumText(id.TotalOpTime) + QStringLiteral(", SN: ") + id.EcuSerial + QStringLiteral(", Type: ") + id.EcuType;
    if (id.AcsFlag)
        line += QStringLiteral(" , ACS");
    return line;
}

bool IsSmallEngine(const QString& ecuType)
{
    // TM02 and TM21 match as prefixes, so longer types beginning with them count too. TM22, TM27
    // and TM28 must match the whole type.
    return ecuType.startsWith(QLatin1String("TM02")) || ecuType.startsWith(QLatin1String("TM21"))
        || ecuType == QLatin1String("TM22") || ecuType == QLatin1String("TM27") || ecuType == QLatin1String("TM28");
}

} // namespace corvane
