// Strip chart: running extremes per track, clearing by axis, the scrolling x window and the
// y ranges the chart windows set from those extremes.
#include "widgets/CustomPlot.h"
#include "widgets/StripChart.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace corvane;

namespace {

class StripChartTest : public ::testing::Test {
protected:
    StripChart chart;
};

TEST_F(StripChartTest, TracksKeepTheirLargestAndSmallestYAcrossPoints)
{
    struct Case {
        double y;
        double max;
        double min;
    };
    const Case cases[] = {{12500, 12500, 12500}, {33000, 33000, 12500}, {-40, 33000, -40}, {20000, 33000, -40}, {0, 33000, -40}};
    double x = 0;
    for (const Case& c : cases) {
        chart.AddPoint(0, x++, c.y);
        EXPECT_EQ(chart.TrackMax(0), c.max) << c.y;
        EXPECT_EQ(chart.TrackMin(0), c.min) << c.y;
    }
    EXPECT_EQ(chart.TrackPointCount(0), 5);
    EXPECT_EQ(chart.TrackMax(1), 0) << "an empty track reads 0";
    EXPECT_EQ(chart.TrackMin(1), 0);

    // A point that is not a number is not drawn and does not spoil the extremes.
    chart.AddPoint(0, x++, std::numeric_limits<double>::quiet_NaN());
    chart.AddPoint(0, x++, std::numeric_limits<double>::infinity());
    EXPECT_EQ(chart.TrackPointCount(0), 5);
    EXPECT_EQ(chart.TrackMax(0), 33000);

    // Points older than the visible window still count: the extremes cover the whole run.
    chart.SetXSpan(0, 120);
    chart.AddPoint(0, 500, 15000);
    EXPECT_EQ(chart.TrackMax(0), 33000);
    EXPECT_EQ(chart.TrackMin(0), -40);
}

TEST_F(StripChartTest, ClearingStartsTheExtremesAfreshForTheClearedTracksOnly)
{
    for (int track = 0; track < StripChart::TrackCount; ++track) {
        chart.AddPoint(track, 0, 100 + track);
        chart.AddPoint(track, 1, -100 - track);
    }
    chart.ClearAxis(1); // tracks 2 and 3
    EXPECT_EQ(chart.TrackPointCount(2), 0);
    EXPECT_EQ(chart.TrackPointCount(3), 0);
    EXPECT_EQ(chart.TrackMax(2), 0);
    EXPECT_EQ(chart.TrackMax(0), 100);
    EXPECT_EQ(chart.TrackMin(1), -101);

    chart.AddPoint(2, 2, 7);
    EXPECT_EQ(chart.TrackMax(2), 7);
    EXPECT_EQ(chart.TrackMin(2), 7) << "the first point after clearing sets both extremes";

    chart.Clear();
    for (int track = 0; track < StripChart::TrackCount; ++track) {
        EXPECT_EQ(chart.TrackPointCount(track), 0) << track;
        EXPECT_EQ(chart.Plot()->graph(track)->dataCount(), 0) << track;
    }
    chart.AddPoint(0, 0, 640);
    EXPECT_EQ(chart.TrackMax(0), 640);
    EXPECT_EQ(chart.TrackMin(0), 640);
}

TEST_F(StripChartTest, TracksSitOnTheirAxesAndCarryTheirCaptions)
{
    EXPECT_EQ(chart.TrackAxis(0), 0);
    EXPECT_EQ(chart.TrackAxis(1), 0);
    EXPECT_EQ(chart.TrackAxis(2), 1);
    EXPECT_EQ(chart.TrackAxis(3), 1);
    EXPECT_EQ(chart.Plot()->graph(2)->valueAxis(), chart.Plot()->yAxis2);

    chart.SelectTrack(2);
    chart.SetCaption("EGT");
    chart.SelectTrack(3);
    chart.SetCaption("---");
    chart.SetTrackCaption(0, "Real RPM");
    EXPECT_EQ(chart.TrackCaption(0), "Real RPM");
    EXPECT_EQ(chart.TrackCaption(1), "");
    EXPECT_EQ(chart.TrackCaption(2), "EGT");
    EXPECT_EQ(chart.TrackCaption(3), "---");
    EXPECT_TRUE(chart.Plot()->legend->visible());
    EXPECT_EQ(chart.Plot()->legend->itemCount(), 3) << "tracks without a caption stay out of the legend";

    chart.SetTrackAxis(1, 1);
    chart.AddPoint(1, 0, 5);
    chart.ClearAxis(1);
    EXPECT_EQ(chart.TrackPointCount(1), 0) << "a moved track is cleared with its new axis";
}

TEST_F(StripChartTest, YRangesAreSetPerSelectedAxisAndZeroHeightIsDrawnWidened)
{
    chart.SelectAxis(1);
    chart.SetYMax(700);
    chart.SetYMin(400);
    chart.SelectAxis(0);
    chart.SetYMax(126000 * 1.05);
    chart.SetYMin(33000 * 0.95);
    EXPECT_DOUBLE_EQ(chart.YMax(0), 132300);
    EXPECT_DOUBLE_EQ(chart.YMin(0), 31350);
    EXPECT_EQ(chart.YMin(1), 400);
    EXPECT_EQ(chart.YMax(1), 700);
    EXPECT_DOUBLE_EQ(chart.Plot()->yAxis2->range().lower, 400);
    EXPECT_DOUBLE_EQ(chart.Plot()->yAxis->range().upper, 132300);

    // A constant 0 gives the range 0 to 0: kept as set, drawn around 0.
    chart.SetYRange(0, 0, 0);
    EXPECT_EQ(chart.YMin(0), 0);
    EXPECT_EQ(chart.YMax(0), 0);
    EXPECT_LT(chart.Plot()->yAxis->range().lower, 0);
    EXPECT_GT(chart.Plot()->yAxis->range().upper, 0);

    // Negative values scaled by 0.95 and 1.05 come out reversed; drawn the right way up.
    chart.SetYRange(0, -20 * 0.95, -20 * 1.05);
    EXPECT_DOUBLE_EQ(chart.Plot()->yAxis->range().lower, -21);
    EXPECT_DOUBLE_EQ(chart.Plot()->yAxis->range().upper, -19);
}

TEST_F(StripChartTest, XWindowScrollsOnceThePointsPassTheEndOfTheSpan)
{
    chart.SetXSpan(0, 120);
    struct Case {
        double x;
        double from;
        double to;
    };
    const Case cases[] = {{0, 0, 120}, {60.5, 0, 120}, {120, 0, 120}, {150.25, 30.25, 150.25}, {140, 30.25, 150.25}, {600, 480, 600}};
    for (const Case& c : cases) {
        chart.AddPoint(0, c.x, 1);
        EXPECT_DOUBLE_EQ(chart.VisibleXFrom(), c.from) << c.x;
        EXPECT_DOUBLE_EQ(chart.VisibleXTo(), c.to) << c.x;
    }
    EXPECT_EQ(chart.XSpanFrom(), 0);
    EXPECT_EQ(chart.XSpanTo(), 120);

    chart.Clear();
    EXPECT_DOUBLE_EQ(chart.VisibleXFrom(), 0);
    EXPECT_DOUBLE_EQ(chart.VisibleXTo(), 120);

    // A span ending at the last sample drawn shows all samples, even a single one at x = 0.
    chart.AddPoint(0, 0, 5);
    chart.SetXSpan(0, 0);
    EXPECT_DOUBLE_EQ(chart.VisibleXFrom(), 0);
    EXPECT_GT(chart.VisibleXTo(), 0);
}

} // namespace
