/*
 * Holds one chart series' points with running extremes; the first point after Clear seeds both,
 * and later points only widen them.
 */
#include "live/StripSeries.h"

#include <algorithm>

namespace corvane {

void StripSeries::Clear()
{
    points_.clear();
    largest_ = 0;
    smallest_ = 0;
}

void StripSeries::AddPoint(double x, double y)
{
    if (points_.isEmpty()) {
        largest_ = y;
        smallest_ = y;
    } else {
        largest_ = std::max(largest_, y);
        smallest_ = std::min(smallest_, y);
    }
    points_.append(QPointF(x, y));
}

// Pads outward by 5%: a largest of 200 gives 210, and a largest of -10 gives -9.5, which still
// lies above the point.
double StripSeries::YMax() const { return largest_ >= 0 ? largest_ * 1.05 : largest_ * 0.95; }
double StripSeries::YMin() const { return smallest_ >= 0 ? smallest_ * 0.95 : smallest_ * 1.05; }

} // namespace corvane
