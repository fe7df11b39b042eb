#pragma once
// Fixed numbers and texts of the ECU's line protocol, as the virtual ECU answers them.
#include <QString>

namespace corvane::sim {

// Access codes: a command carrying another code is refused with "NA".
inline constexpr QLatin1String kServiceCode("6083");  // last argument of every "SER" command
inline constexpr QLatin1String kDefaultsCode("4618"); // second argument of "WDF" (factory defaults)

// Reply statuses ("<address>,HS,<status>[,fields]").
namespace status {
inline constexpr QLatin1String kOk("OK");
inline constexpr QLatin1String kProbe("DF");          // answer to a bare carriage return
inline constexpr QLatin1String kBadArgument("PA");    // missing or unknown index / number
inline constexpr QLatin1String kOutOfRange("PR");     // value outside its range, or not a number
inline constexpr QLatin1String kNotAllowed("NA");     // locked, wrong code, or not in this state
inline constexpr QLatin1String kUnknownCommand("UC"); // mnemonic the firmware does not know
} // namespace status

// Service numbers: "A,SER,<number>,<argument>,6083".
enum ServiceNumber : int {
    kServiceCalibrate = 0,           // calibrate the temperature sensor at the given temperature
    kServiceResetOperationCounter = 1,
    kServiceBossKey = 2,             // 0 locks every parameter write, 1 releases
    kServiceAccessKey = 3,           // 0 locks, 1 releases
    kServiceGlowPlug = 5,            // 1 on, 0 off (engine off only)
    kServiceValves = 6,              // 0 fuel, 1 smoker, 3 gas
    kServiceUnlockKey1 = 7,
    kServiceUnlockKey2 = 8,
    kServiceLearnRc = 10,
    kServiceStarter = 11,            // 1 on, 0 off (engine off only)
    kServiceBenchPump = 12,          // pump voltage (engine off only)
    kServiceSimulationMode = 18,     // 1 on: the sensors below replace the real ones; 0 off
    kServiceSimTemperatureCounts = 19,
    kServiceSimBoardSensorCounts = 20,
    kServiceSimRpm1Counts = 21,
    kServiceSimRpm2Counts = 22,
    kServiceConfirmLineSpeed = 24,  // sent after a line speed change
    kServiceResetFlow = 36,          // flow sensor: impulse counter to zero
    kServiceReadFlow = 37,           // flow sensor: frequency, impulses so far
    kServiceReadFlowCalibration = 38,
    kServiceFlowCalImpulses1 = 39,
    kServiceFlowCalImpulses2 = 40,
    kServiceFlowCalFrequency1 = 41,
    kServiceFlowCalFrequency2 = 42,
    kServiceSetSerial = 51,
};

// Yes/no fields of a reply (the change-enabled and item-list flags of "RPL", the lamps of
// "RA1", the GPS fix of "RG2").
inline QLatin1String FlagField(bool on)
{
    return on ? QLatin1String("1") : QLatin1String("0");
}

// Firmware letters (the character after "IV-" or "V." in the hardware text): firmware from
// these letters on stores a pilot name with the serial number.
inline constexpr QLatin1String kFirstPilotLetterIV("p");
inline constexpr QLatin1String kFirstPilotLetterV("a");

} // namespace corvane::sim
