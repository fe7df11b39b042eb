/*
 * Summarises a run's rows for the report: the highest finite EGT, the highest corrected force, and
 * the lowest speed at which the corrected force met the rated thrust. ThrustFigureLines then
 * formats these as four tab-separated lines. A figure with no value prints as "----" or "not
 * reached".
 */
#include "teststand/ThrustFigures.h"

#include <algorithm>
#include <cmath>

namespace corvane::stand {

ThrustFigures ComputeThrustFigures(const QList<RowValues>& rows, double ratedThrust)
{
    ThrustFigures f;
    f.rated = ratedThrust;
    for (const RowValues& v : rows) {
        // Rows without a corrected force still count for EGT; non-finite EGT readings are skipped.
        if (std::isfinite(v.egt))
            f.maxEgt = std::max(f.maxEgt.value_or(v.egt), v.egt);
        if (!v.forceCor)
            continue;
        f.maxForceCor = std::max(f.maxForceCor.value_or(*v.forceCor), *v.forceCor);
        // The lowest rpm1 among all rows at or above rated is kept, not the first such row. With a
        // rated thrust of zero or less, it stays empty.
        if (ratedThrust > 0 && *v.forceCor >= ratedThrust)
            f.reachedAtRpm = std::min(f.reachedAtRpm.value_or(v.rpm1), v.rpm1);
    }
    return f;
}

QStringList ThrustFigureLines(const ThrustFigures& f)
{
    const QString none = QStringLiteral("----");
    const QString rated = f.rated > 0 ? QString::number(f.rated, 'f', 1) + QStringLiteral(" N") : QStringLiteral("not given");
    QString max = f.maxForceCor ? QString::number(*f.maxForceCor, 'f', 1) + QStringLiteral(" N") : none;
    // The share of rated is added only when both figures exist. For example, 540 N against 600 N
    // reads "540.0 N (90.0 % of rated)".
    if (f.maxForceCor && f.rated > 0)
        max += QStringLiteral(" (%1 % of rated)").arg(QString::number(*f.maxForceCor / f.rated * 100.0, 'f', 1));
    return {QStringLiteral("Max. F_COR:\t") + max,
            QStringLiteral("Rated thrust:\t") + rated,
            QStringLiteral("F_COR reached rated at:\t")
                + (f.reachedAtRpm ? QString::number(*f.reachedAtRpm, 'f', 0) + QStringLiteral(" 1/min") : QStringLiteral("not reached")),
            QStringLiteral("Max. EGT:\t") + (f.maxEgt ? QString::number(*f.maxEgt, 'f', 0) + QStringLiteral(" \u00B0C") : none)};
}

} // namespace corvane::stand
