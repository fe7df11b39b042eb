#pragma once
// One series of a live strip chart: its points since the chart was cleared and the y range the
// chart shows, which always spans every point: the largest value * 1.05 down to the smallest
// * 0.95 (for negative values the factors swap, so the range still holds the point).
#include <QPointF>
#include <QVector>
#include <limits>

namespace corvane {

class StripSeries {
public:
    static constexpr double kSpanSeconds = 120.0; // x span 0..120 s, never moved

    void Clear();
    void AddPoint(double x, double y);

    const QVector<QPointF>& Points() const { return points_; }
    bool IsEmpty() const { return points_.isEmpty(); }
    double Largest() const { return largest_; }
    double Smallest() const { return smallest_; }
    double YMin() const;
    double YMax() const;

private:
    QVector<QPointF> points_;
    double largest_ = 0;
    double smallest_ = 0;
};

} // namespace corvane
