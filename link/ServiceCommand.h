#pragma once
// The ECU's service commands: "1,SER," + number + "," + argument + ",6083", the last field being
// the service code every service command carries.
#include <QString>

namespace corvane {

constexpr int kServiceCode = 6083;
constexpr int kDefaultsCode = 4618; // "1,WDF,1,4618" restores the factory configuration

// Service numbers the program uses.
constexpr int kServiceSimulationMode = 18; // argument 1 on, 0 off

inline QString ServiceCommand(int number, int argument)
{
    return QStringLiteral("1,SER,%1,%2,%3").arg(number).arg(argument).arg(kServiceCode);
}

} // namespace corvane
