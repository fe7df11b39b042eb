#pragma once
// The engine type table: which engine pictures an ECU's type string shows, and the engine
// class the live display uses (0 no output shaft, 1 and 2 shaft-power engines).
#include <QString>
#include <QStringList>

namespace corvane {

struct EngineTypeMatch {
    QStringList pictures; // object names of the pictures to show; every other one is hidden
    int engineClass = 0;
};

// The 24 engine picture names, in table order.
const QStringList& EnginePictureNames();

// Applies the table to a type string: prefix entries match any text beginning with the
// entry, exact entries only the text itself; no match (and the empty text) shows nothing.
EngineTypeMatch MatchEngineType(const QString& ecuType);

} // namespace corvane
