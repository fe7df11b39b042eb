#pragma once
// The key figures of a run under the thrust chart of the report: the highest corrected thrust
// against the rated thrust, the lowest speed at which the corrected thrust reached the rated
// thrust, and the highest EGT.
#include "teststand/StandProtocol.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace corvane::stand {

struct ThrustFigures {
    std::optional<double> maxForceCor; // none: no row with a corrected thrust
    double rated = 0;
    std::optional<double> reachedAtRpm; // none: the rated thrust was not reached
    std::optional<double> maxEgt;       // none: no rows
};

ThrustFigures ComputeThrustFigures(const QList<RowValues>& rows, double ratedThrust);

// The figures as printed, one line each.
QStringList ThrustFigureLines(const ThrustFigures& figures);

} // namespace corvane::stand
