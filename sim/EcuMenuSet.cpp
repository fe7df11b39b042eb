/*
 * Builds the virtual ECU's factory parameter menus for an engine type and looks up, reads and
 * writes parameters by menu and parameter index or by name fragments. Small anonymous helpers fill
 * EcuParameter and EcuMenu records, and the EcuMenuSet constructor chooses speed ranges and extra
 * shaft parameters from the type string. Index access reaches every parameter of a menu, hidden
 * ones included. Name lookup reaches only the visible part, and the first match wins.
 */
#include "sim/EcuMenuSet.h"

#include <cmath>

namespace corvane::sim {

namespace {

// Numeric parameter with its range and shown decimals; it is writable unless changeEnabled is
// false.
EcuParameter Value(const char* name, double value, double minimum, double maximum, int decimals = 0,
                   bool changeEnabled = true)
{
    EcuParameter p;
    p.name = QString::fromLatin1(name);
    p.value = value;
    p.minimum = minimum;
    p.maximum = maximum;
    p.decimals = decimals;
    p.changeEnabled = changeEnabled;
    return p;
}

// Numeric parameter with changeEnabled false, so it can be shown but not changed.
EcuParameter ReadOnly(const char* name, double value, double minimum, double maximum, int decimals = 0)
{
    return Value(name, value, minimum, maximum, decimals, false);
}

// The value is an item index, so the range is 0 to the last index, e.g. six items give 0..5.
// Decimals stay 0.
EcuParameter Choice(const char* name, int value, const QStringList& items, bool changeEnabled = true)
{
    EcuParameter p;
    p.name = QString::fromLatin1(name);
    p.value = value;
    p.minimum = 0;
    p.maximum = items.size() - 1;
    p.items = items;
    p.changeEnabled = changeEnabled;
    return p;
}

// Hidden parameters follow the visible ones, so they keep indices from visibleCount on. With 12
// visible and 2 hidden, the indices are 0..11 and 12..13.
EcuMenu MakeMenu(const char* name, QVector<EcuParameter> visible, QVector<EcuParameter> hidden)
{
    EcuMenu m;
    m.name = QString::fromLatin1(name);
    m.visibleCount = visible.size();
    m.parameters = visible + hidden;
    return m;
}

// Prefix test against each listed prefix; an empty list gives false.
bool StartsWithAny(const QString& type, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (type.startsWith(QLatin1String(p)))
            return true;
    return false;
}

} // namespace

// Class 1 is tested first. The TM28 and TM29 checks are prefixes, e.g. "TM281" gives 2, while
// TM22, TM24, TM26 and TM27 must match exactly, so "TM22X" gives 0.
int ShaftClass(const QString& type)
{
    if (StartsWithAny(type, {"TM17", "TM18", "TM19", "TM20"}))
        return 1;
    if (StartsWithAny(type, {"TM28", "TM29"}) || type == QLatin1String("TM22") || type == QLatin1String("TM24")
        || type == QLatin1String("TM26") || type == QLatin1String("TM27"))
        return 2;
    return 0;
}

EcuMenuSet::EcuMenuSet(const QString& type)
{
    // Small types get the higher speed set: idle 52000, full 155000, limit 162000, top 170000,
    // against 35000/120000/126000/135000 for the others.
    const bool small = StartsWithAny(type, {"TM02", "TM21"}) || type == QLatin1String("TM22")
        || type == QLatin1String("TM27") || type == QLatin1String("TM28");
    const int shaftClass = ShaftClass(type);
    const bool shaft = shaftClass != 0;
    const double idleRpm = small ? 52000 : 35000;
    const double fullRpm = small ? 155000 : 120000;
    const double limitRpm = small ? 162000 : 126000;
    const double topRpm = small ? 170000 : 135000;
    // Shared item list for the on/off choices of the Test menu (value 0 OFF, 1 ON).
    const QStringList onOff = {QStringLiteral("OFF"), QStringLiteral("ON")};

    // Menus are appended in a fixed order, and their positions are the menu indices the protocol
    // uses. Run is 0, and the order runs through Pump, MinMax, Limits, Basic, Info, RC_Test,
    // Statistics and Test to GPS-Menu.
    menus_.append(MakeMenu("Run",
        {ReadOnly("EGT", 20, 0, 1200),
         ReadOnly("RPM", 0, 0, topRpm),
         Choice("OFF-Cond", 0, {"MANUAL", "OVERRPM", "OVTEMP", "LOTEMP", "HITEMP", "RC-OFF"}, false),
         Choice("Batt-Cond", 1, {"WEAK", "GOOD", "EMPTY", "ERROR"}, false),
         ReadOnly("RestFuel(ml)", 2500, 0, 9999),
         ReadOnly("FuelFlow(ml/min)", 0, 0, 2000, 1),
         Value("Tank-Size(ml)", 2500, 100, 9999),
         ReadOnly("FailSafe-Count", 0, 0, 255),
         Value("FailSafeTime(s)", 1.0, 0.1, 5, 1),
         ReadOnly("Throttle(%)", 0, -10, 120),
         ReadOnly("Pump(V)", 0, 0, 12, 2),
         ReadOnly("Ubatt(V)", 7.6, 0, 15, 2)},
        {Value("EGT-Offset(C)", 0, -20, 20), Value("RPM-Filter", 3, 1, 10)}));

    menus_.append(MakeMenu("Pump",
        {Value("PumpStart", 0.5, 0, 6, 2),
         Value("Uacc1", 0.25, 0.05, 4, 2),
         Value("Uacc2", 0.95, 0.05, 2, 2),
         Value("Udecel", 0.40, 0.05, 2, 2),
         Value("PumpIdle(V)", 0.80, 0.2, 3, 2),
         Value("Pump-Limit(V)", 6.0, 1, 12, 2),
         Value("Ign-PumpDelay(s)", 1.5, 0, 5, 1),
         Choice("Pump-Type", 0, {"Standard", "HighFlow", "Brushless"})},
        {Value("Pump-Gain", 1.0, 0.1, 5, 2), Value("Pump-PWM(Hz)", 1000, 250, 4000)}));

    // The speed ranges follow the type. For a small type, Minimum-RPM runs 42000..72000 and
    // Maximum-RPM runs 105000..170000.
    menus_.append(MakeMenu("MinMax",
        {Value("Minimum-RPM", idleRpm, idleRpm - 10000, idleRpm + 20000),
         Value("Maximum-RPM", fullRpm, fullRpm - 50000, topRpm),
         Value("Idle-EGT(C)", 450, 300, 700),
         Value("Start-RPM", 7000, 3000, 15000),
         Value("AccelTime(s)", 3.5, 1, 10, 1),
         Value("DecelTime(s)", 2.5, 1, 10, 1),
         Value("Min-Batt(V)", 6.6, 5, 12, 1)},
        {Value("RPM-Trim", 0, -2000, 2000)}));

    // Built as a list first, so that shaft types can append visible entries before the hidden
    // Temp-Gain is added.
    QVector<EcuParameter> limits = {
        Value("MaxTemp(C)", 750, 500, 900),
        Value("MaxRpm", limitRpm, fullRpm - 50000, topRpm),
        Value("MaxPump(V)", 4.8, 1, 12, 2),
        Value("LowTemp-Off(C)", 100, 50, 300),
        Value("StartTemp-Lim(C)", 850, 500, 950),
        Value("OverRpm-Delay(s)", 0.3, 0.1, 2, 1)};
    // Only shaft types (class 1 or 2) get the three extra shaft speed limits, placed after the
    // common ones.
    if (shaft) {
        limits.append(Value("LowLimit-MaxRPM", idleRpm + 10000, idleRpm, fullRpm));
        limits.append(Value("Max.Limit-RPM", fullRpm, idleRpm, topRpm));
        limits.append(Value("WheelRpm-MaxLim", 75000, 10000, 150000));
    }
    menus_.append(MakeMenu("Limits", limits, {Value("Temp-Gain", 1.0, 0.5, 2, 2)}));

    QVector<EcuParameter> basic = {
        ReadOnly("Max-Thrust(N)", small ? 60 : 140, 10, 1000),
        Choice("Throttle-Curve", 0, {"Linear", "Expo1", "Expo2"}),
        Choice("Start-Mode", 1, {"Gas", "Kerosene"}),
        Choice("Aux-Mode", 0, {"Start/Stop", "Smoke", "Off"}),
        Choice("Temp-Unit", 0, {"Celsius", "Fahrenheit"}),
        Value("Glow-Power(V)", 3.0, 1, 6, 1),
        ReadOnly("ECU-Address", 1, 0, 9)};
    // Class 1 defaults to ratios 8.0 and 1.0, class 2 to 10.0 and 1.25.
    if (shaft) {
        basic.append(Value("Turb-Ratio", shaftClass == 1 ? 8.0 : 10.0, 0.5, 20, 2));
        basic.append(Value("TShaft-GearRatio", shaftClass == 1 ? 1.0 : 1.25, 0.5, 20, 2));
    }
    // The code is the number after the first two characters, e.g. "TM12" gives 12. A rest that is
    // not an integer gives 0.
    menus_.append(MakeMenu("Basic", basic, {ReadOnly("Engine-Code", type.mid(2).toInt(), 0, 99)}));

    menus_.append(MakeMenu("Info",
        {ReadOnly("FW-Version", 10.4, 0, 99, 1),
         ReadOnly("HW-Rev", 3, 0, 99),
         ReadOnly("LastRun(s)", 0, 0, 99999),
         ReadOnly("TotalTime(min)", 0, 0, 999999),
         ReadOnly("Type-No", type.mid(2).toInt(), 0, 99)},
        {ReadOnly("Boot-Count", 17, 0, 99999)}));

    menus_.append(MakeMenu("RC_Test",
        {ReadOnly("Throttle-Pulse", 0, 0, 5000),
         ReadOnly("Aux-Pulse", 0, 0, 5000),
         Value("Thr-Min", 2000, 1600, 2800),
         Value("Thr-Idle", 2400, 2000, 3200),
         Value("Thr-Max", 4000, 3200, 4400),
         Value("Aux-Low", 2000, 1600, 2800),
         Value("Aux-Mid", 3000, 2400, 3600),
         Value("Aux-High", 4000, 3200, 4400)},
        {Value("Pulse-Filter", 2, 0, 8)}));

    menus_.append(MakeMenu("Statistics",
        {ReadOnly("Runs-OK", 42, 0, 99999),
         ReadOnly("Runs-Aborted", 3, 0, 99999),
         ReadOnly("Op-Time(min)", 512, 0, 999999),
         ReadOnly("Starts", 45, 0, 99999),
         ReadOnly("Peak-EGT(C)", 812, 0, 1200),
         ReadOnly("Fuel-Used(l)", 96.5, 0, 99999, 1)},
        {ReadOnly("Service-Due(h)", 25, 0, 999)}));

    menus_.append(MakeMenu("Test",
        {Choice("Glow-Test", 0, onOff),
         Value("Pump-Test(V)", 0, 0, 3, 2),
         Choice("Valve1-Test", 0, onOff),
         Choice("Valve2-Test", 0, onOff),
         Value("Starter-Test(%)", 0, 0, 100)},
        {Choice("Burn-In", 0, onOff)}));

    menus_.append(MakeMenu("GPS-Menu",
        {Choice("GPS-Mode", 1, {"Off", "NMEA", "UBX"}),
         Choice("GPS-Baud", 1, {"4800", "9600", "38400"}),
         ReadOnly("Home-Lat", 48.1374, -90, 90, 4),
         ReadOnly("Home-Lon", 11.5755, -180, 180, 4),
         Choice("Speed-Unit", 0, {"km/h", "mph", "kn"}),
         ReadOnly("Sat-Count", 0, 0, 32)},
        {Value("GPS-Rate(Hz)", 5, 1, 10)}));
}

// Returns null for any index outside 0..MenuCount()-1, and the non-const overload below checks the
// same way.
const EcuMenu* EcuMenuSet::Menu(int menu) const
{
    return menu >= 0 && menu < menus_.size() ? &menus_[menu] : nullptr;
}

EcuMenu* EcuMenuSet::Menu(int menu)
{
    return menu >= 0 && menu < menus_.size() ? &menus_[menu] : nullptr;
}

// The parameter index covers hidden parameters too. It is null when either index is out of range.
const EcuParameter* EcuMenuSet::Parameter(int menu, int parameter) const
{
    const EcuMenu* m = Menu(menu);
    return m && parameter >= 0 && parameter < m->parameters.size() ? &m->parameters[parameter] : nullptr;
}

EcuParameter* EcuMenuSet::Parameter(int menu, int parameter)
{
    EcuMenu* m = Menu(menu);
    return m && parameter >= 0 && parameter < m->parameters.size() ? &m->parameters[parameter] : nullptr;
}

bool EcuMenuSet::Find(const QString& fragment1, const QString& fragment2, int* menu, int* parameter) const
{
    for (int m = 0; m < menus_.size(); ++m) {
        // Only the visible part is scanned, so hidden service parameters can never be found by
        // name.
        for (int p = 0; p < menus_[m].visibleCount; ++p) {
            const QString& name = menus_[m].parameters[p].name;
            // Both fragments must occur anywhere in the name, ignoring case. With "RPM" and
            // "Minimum", only "Minimum-RPM" qualifies.
            if (name.contains(fragment1, Qt::CaseInsensitive) && name.contains(fragment2, Qt::CaseInsensitive)) {
                *menu = m;
                *parameter = p;
                return true;
            }
        }
    }
    return false;
}

// The outputs of Find are used only when it succeeds; otherwise the fallback is returned
// unchanged.
double EcuMenuSet::ValueOf(const QString& fragment1, const QString& fragment2, double fallback) const
{
    int m = 0, p = 0;
    return Find(fragment1, fragment2, &m, &p) ? menus_[m].parameters[p].value : fallback;
}

// An unmatched name leaves every menu unchanged. A match is written even if the parameter is
// read-only.
void EcuMenuSet::SetValueOf(const QString& fragment1, const QString& fragment2, double value)
{
    int m = 0, p = 0;
    if (Find(fragment1, fragment2, &m, &p))
        menus_[m].parameters[p].value = value;
}

// Choice values are item indices, so they are always printed as whole numbers whatever decimals
// holds.
QString EcuMenuSet::ValueText(const EcuParameter& parameter)
{
    return ValueText(parameter.value, parameter.IsChoice() ? 0 : parameter.decimals);
}

QString EcuMenuSet::ValueText(double value, int decimals)
{
    // Rounds half away from zero, e.g. 2.5 gives "3" and -2.5 gives "-3".
    if (decimals <= 0)
        return QString::number(std::llround(value));
    QString text = QString::number(value, 'f', decimals);
    // A small negative value that rounds to zero, e.g. -0.004 with 2 decimals, would read "-0.00".
    // The leading minus is dropped to give "0.00".
    return text == QLatin1String("-0.00") || text == QLatin1String("-0.0") ? text.mid(1) : text;
}

} // namespace corvane::sim
