#pragma once
// Decoding and display texts of the live values: turbine state names, the speed read-out, the
// battery formula, run-time, tank and flow captions, identity line. Pure functions, no ECU.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace corvane {

class EcuIdentity;

// A fault inside one turn of the live poll loop: the turn is abandoned, the loop goes on.
class LiveFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// State number as the ECU reports it, limited to 0..13 and rounded (halves to even).
int StateIndex(double state);
// Name of a state index from the shared state name table.
QString StateName(int stateIndex);
// True for the states in which the engine is off or slowing down (0 and 8).
inline bool IsOffOrSlowing(int stateIndex) { return stateIndex == 0 || stateIndex == 8; }

// Core speed rounded down to 100 rpm, as the digital read-out shows it.
double RpmReadout(double rpm);
// The pump counts as running from this voltage on.
constexpr double kPumpRunningVolts = 0.025;

// Battery volts from the RSY analogue count (field 5): count / 1023 * 2.51 * 57000 / 10000.
double RsyBatteryVolts(double count);

// Run time as hours "h:" minutes "m:" seconds "s", each with the "##" pattern (0 is empty):
// 3725 -> "1h:2m:5s", 65 -> "h:1m:5s".
QString RunTimeText(double seconds);

// Tank caption: level as percent of the tank with "###" followed by "%". An empty tank size
// gives "%" alone rather than a division by zero.
QString TankCaption(double level, double tankSize);
// Flow caption: "Flow= 0.0 ml/min" for exactly 0, else "Flow=" + "###.#" + " ml/min".
QString FlowText(double flow);

// Air speed chart label from the RAI figures.
QString DistanceLine(double distance, double maxSpeed, double avgSpeed);

// The identity line of the live window ("Type: " + hardware + ",Version: " ...).
QString TypeInfoLine(const EcuIdentity& id);

// Engines whose core speed scale ends at 180 (thousand rpm).
bool IsSmallEngine(const QString& ecuType);

} // namespace corvane
