#pragma once
// Name tables shared by several windows.
#include <QString>
#include <QStringList>

namespace corvane {

// Line break used in reports and files.
inline const QString kLineBreak = QStringLiteral("\r\n");

// Turbine state names by the state number the ECU reports (0..19).
const QStringList& TurbineStateNames();
// The name of a state; empty text for a number outside the table.
QString TurbineStateName(int state);

} // namespace corvane
