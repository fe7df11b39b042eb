// Display widgets: what the program sets is what it reads back, and what is drawn stays within
// the scale.
#include "widgets/AnalogGauge.h"
#include "widgets/Led.h"
#include "widgets/NumLed.h"
#include "widgets/TankSlider.h"
#include "support/Printers.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

using namespace corvane;

namespace {

// Bands 0 and 1 are filled through the selection (SelectBand, then SetBandStart and SetBandEnd)
// and band 2 directly through SetBand, and the test expects each band to keep its own pair, so a
// setter only changes the band that is selected at that moment.
TEST(AnalogGauge, BandsSetThroughTheSelectionOrDirectlyAreKeptPerBand)
{
    AnalogGauge gauge;
    // Core speed layout: M = 160, L = 28.
    gauge.SetScaleMax(160);
    gauge.SelectBand(0);
    gauge.SetBandStart(28);
    gauge.SetBandEnd(155);
    gauge.SelectBand(1);
    gauge.SetBandStart(155);
    gauge.SetBandEnd(160);
    gauge.SetBand(2, 0, 28, Qt::yellow);
    gauge.SelectBand(7); // not a band: the selection stays on band 1
    // SelectBand(7) left band 1 selected, so this end lands on band 1 and the expected pair for
    // band 1 becomes {155, 159} instead of {155, 160}.
    gauge.SetBandEnd(159);

    EXPECT_EQ(gauge.ScaleMax(), 160);
    // One row per band, in band order, as {start, end}.
    const double expected[3][2] = {{28, 155}, {155, 159}, {0, 28}};
    for (int band = 0; band < 3; ++band) {
        // Streaming the band index makes a failing check name the band it was about.
        EXPECT_EQ(gauge.BandStart(band), expected[band][0]) << band;
        EXPECT_EQ(gauge.BandEnd(band), expected[band][1]) << band;
    }
    EXPECT_EQ(gauge.BandColour(2), QColor(Qt::yellow));
    // Bands 0 and 1 were never given a colour, so this compares the two default colours.
    EXPECT_NE(gauge.BandColour(0), gauge.BandColour(1)) << "normal and limit bands differ by default";
}

// Each needle stores the raw value it was given, and DisplayedValue shows where that needle is
// drawn, held between the scale minimum and maximum.
TEST(AnalogGauge, NeedlesHoldTheirOwnValuesAndRestOnTheEndStops)
{
    AnalogGauge gauge;
    gauge.SetScaleMax(1000);
    gauge.SetNeedleCaption(0, "Real Core-RPM");
    gauge.SetNeedleCaption(1, "Set Rpm");
    EXPECT_EQ(gauge.NeedleCount(), 2);

    // SetValue writes to the selected needle, so 115 goes to needle 1 before the selection moves
    // back to needle 0.
    gauge.SelectNeedle(1);
    gauge.SetValue(115);
    gauge.SelectNeedle(0);
    gauge.SetValue(1250); // over-temperature: the reading is kept, the needle pins at the end
    // Value() reads the selected needle, which keeps 1250 even though it lies above ScaleMax.
    EXPECT_EQ(gauge.Value(), 1250);
    EXPECT_EQ(gauge.NeedleValue(1), 115);
    EXPECT_EQ(gauge.NeedleCaption(1), "Set Rpm");
    // Needle 0 is drawn at the end stop: 1250 is above the maximum of 1000, so it is shown as
    // 1000, while 115 lies inside the scale and is shown unchanged.
    EXPECT_EQ(gauge.DisplayedValue(0), 1000);
    EXPECT_EQ(gauge.DisplayedValue(1), 115);
    gauge.SetValue(-20);
    // -20 lies below the default minimum of 0, so it is shown as 0.
    EXPECT_EQ(gauge.DisplayedValue(0), 0);
    gauge.SetScaleMin(-50);
    // The raw -20 was kept, so once the minimum is lowered to -50 the same value now lies inside
    // the scale and is shown as it is.
    EXPECT_EQ(gauge.DisplayedValue(0), -20);
}

TEST(AnalogGauge, ReadoutFollowsTheScaleOrTheGivenPattern)
{
    AnalogGauge gauge;
    struct Case {
        double scaleMax;
        QString pattern;
        double value;
        QString text;
    };
    // With no pattern, the number of decimals follows the scale maximum: 160 gives one decimal
    // (112.04 reads "112.0"), 1000 gives none (640.4 reads "640") and 5 gives two (1.356 reads
    // "1.36"). With the pattern "##0" set, 12.56 is rounded to "13".
    const Case cases[] = {
        {160, "", 112.04, "112.0"}, {1000, "", 640.4, "640"}, {5, "", 1.356, "1.36"}, {160, "##0", 12.56, "13"},
    };
    for (const Case& c : cases) {
        gauge.SetScaleMax(c.scaleMax);
        // Every case sets the pattern, so the empty pattern of the earlier cases is in force again
        // after "##0" is no longer used.
        gauge.SetReadoutPattern(c.pattern);
        gauge.SetValue(c.value);
        EXPECT_EQ(gauge.ReadoutText(), c.text) << c.value;
    }
}

TEST(AnalogGauge, ClickIsReportedOnlyForAPressAndReleaseOnTheGauge)
{
    AnalogGauge gauge;
    // The gauge is 200 by 200 and shown, so (100, 100) lies inside it and (400, 100) lies outside.
    gauge.resize(200, 200);
    gauge.show();
    QSignalSpy clicked(&gauge, &AnalogGauge::Clicked);
    QTest::mouseClick(&gauge, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mousePress(&gauge, Qt::LeftButton, {}, QPoint(100, 100));
    // A press that is released outside the gauge must not count as a click, and neither may the
    // right button, so the count stays at 1.
    QTest::mouseRelease(&gauge, Qt::LeftButton, {}, QPoint(400, 100));
    QTest::mouseClick(&gauge, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(NumLed, DisplayedTextReadsBackAsANumber)
{
    NumLed display;
    struct Case {
        QString text;
        double value;
    };
    // Text() returns the string exactly as it was set, while Value() parses it: leading spaces are
    // accepted ("  640" gives 640), and both the empty string and "Err" read as 0.
    for (const Case& c : {Case{"112000", 112000}, Case{"  640", 640}, Case{"-12.5", -12.5}, Case{"", 0}, Case{"Err", 0}}) {
        display.SetText(c.text);
        EXPECT_EQ(display.Text(), c.text);
        EXPECT_DOUBLE_EQ(display.Value(), c.value) << c.text.toStdString();
    }
    display.SetValue(12500);
    EXPECT_EQ(display.Text(), "12500");
    // 0.1 + 0.2 is 0.30000000000000004 as a double, yet "0.3" is expected, so SetValue writes the
    // number with limited precision rather than every digit.
    display.SetValue(0.1 + 0.2);
    EXPECT_EQ(display.Text(), "0.3");
    display.SetDigitColour(QColor(0x00, 0xff, 0xff));
    EXPECT_EQ(display.DigitColour(), QColor(0x00, 0xff, 0xff));
}

// The seven bars of a drawn "8", found in the picture (each a patch of lit pixels apart from the
// others) and named by where they are: "top", "middle", "bottom", and "upper left", "upper
// right", "lower left", "lower right" for the uprights.
struct Bar {
    // One of the seven names listed above.
    QString name;
    // Coordinates of the bar's pixels in the image the "8" was drawn into. The later images must
    // have the same size for these points to land on the same bar.
    QVector<QPoint> pixels;
};

// A pixel counts as lit when it is strongly blue with little red or green. This matches the digit
// colour (0, 0, 255) that the tests set, with some margin for shaded edges.
bool IsLit(const QImage& image, QPoint p)
{
    const QColor c = image.pixelColor(p);
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// grab() paints the widget into a pixmap, so no window has to be shown. The image is taken after
// the new text has been set.
QImage Draw(NumLed& display, const QString& text)
{
    display.SetText(text);
    return display.grab().toImage();
}

// Splits the lit pixels into connected patches and drops the small ones. It then sorts each patch
// as flat or upright by its bounding box and names the patches by their positions. It returns an
// empty vector unless there are exactly three flat and four upright patches.
QVector<Bar> BarsOfAnEight(const QImage& image)
{
    QVector<QVector<QPoint>> patches;
    // One flag per pixel, indexed y * width + x, so every pixel joins at most one patch.
    QVector<bool> seen(image.width() * image.height(), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (seen[y * image.width() + x] || !IsLit(image, {x, y}))
                continue;
            QVector<QPoint> patch;
            // An explicit stack, used through takeLast, does the flood fill without recursion, so
            // a large bar cannot overflow the call stack.
            QVector<QPoint> todo{{x, y}};
            // Pixels are marked when they are pushed rather than when they are popped, so no pixel
            // is ever queued twice.
            seen[y * image.width() + x] = true;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                patch << p;
                // Only the four direct neighbours are joined, so two bars that touch only at a
                // corner stay separate patches.
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    // The bounds check comes first, so the seen index is never computed for a
                    // point outside the image.
                    if (!image.rect().contains(q) || seen[q.y() * image.width() + q.x()] || !IsLit(image, q))
                        continue;
                    seen[q.y() * image.width() + q.x()] = true;
                    todo << q;
                }
            }
            if (patch.size() > 50) // not an edge pixel
                patches << patch;
        }
    struct Shape {
        QVector<QPoint> pixels;
        QPointF centre;
        bool flat;
    };
    QVector<Shape> flat, upright;
    for (const auto& patch : patches) {
        // The box starts at the first pixel and grows as each pixel is OR-ed into it, which avoids
        // having to pick a starting value.
        QRect box(patch.first(), QSize(1, 1));
        QPointF sum;
        for (const QPoint& p : patch) {
            box |= QRect(p, QSize(1, 1));
            sum += p;
        }
        // The centre is the mean of the pixels. A patch is flat when its box is wider than it is
        // tall, so the horizontal bars go to flat and the uprights go to upright.
        const Shape shape{patch, sum / double(patch.size()), box.width() > box.height()};
        (shape.flat ? flat : upright) << shape;
    }
    QVector<Bar> bars;
    // Any other split means the picture is not a clean eight. The caller asserts that seven bars
    // came back.
    if (flat.size() != 3 || upright.size() != 4)
        return bars;
    auto byY = [](const Shape& a, const Shape& b) { return a.centre.y() < b.centre.y(); };
    auto byX = [](const Shape& a, const Shape& b) { return a.centre.x() < b.centre.x(); };
    // Sorted from top to bottom, the flat bars are top, middle and bottom.
    std::sort(flat.begin(), flat.end(), byY);
    // Sorted by height, the first two uprights are the upper pair and the last two are the lower
    // pair. Each pair is then sorted by x, so left comes before right. For example, centres at y
    // 100, 110, 250 and 260 put the first two in the upper pair.
    std::sort(upright.begin(), upright.end(), byY);
    std::sort(upright.begin(), upright.begin() + 2, byX);
    std::sort(upright.begin() + 2, upright.end(), byX);
    bars << Bar{"top", flat[0].pixels} << Bar{"middle", flat[1].pixels} << Bar{"bottom", flat[2].pixels}
         << Bar{"upper left", upright[0].pixels} << Bar{"upper right", upright[1].pixels}
         << Bar{"lower left", upright[2].pixels} << Bar{"lower right", upright[3].pixels};
    return bars;
}

// The bar regions are found once from a drawn "8". Each character is then drawn at the same size,
// and a bar counts as lit when more than half of its pixels are lit.
TEST(NumLed, CharactersLightTheBarsThatDrawThem)
{
    NumLed display;
    // One large digit makes every bar far larger than the 50-pixel limit for patches, and pure
    // blue matches IsLit.
    display.SetDigitCount(1);
    display.resize(240, 320);
    display.SetDigitColour(QColor(0, 0, 255));
    const QVector<Bar> bars = BarsOfAnEight(Draw(display, "8"));
    ASSERT_EQ(bars.size(), 7) << "an 8 shows seven separate bars";

    const struct {
        char character;
        QStringList lit;
    } cases[] = {
        {'0', {"top", "bottom", "upper left", "upper right", "lower left", "lower right"}},
        {'1', {"upper right", "lower right"}},
        {'2', {"top", "middle", "bottom", "upper right", "lower left"}},
        {'4', {"middle", "upper left", "upper right", "lower right"}},
        {'7', {"top", "upper right", "lower right"}},
        {'9', {"top", "middle", "bottom", "upper left", "upper right", "lower right"}},
        {'-', {"middle"}},
        {'E', {"top", "middle", "bottom", "upper left", "lower left"}},
        {' ', {}},
        {'#', {}}, // nothing a bar display can show
    };
    for (const auto& c : cases) {
        const QImage image = Draw(display, QString(QChar(c.character)));
        QStringList lit;
        for (const Bar& bar : bars) {
            int on = 0;
            for (const QPoint& p : bar.pixels)
                on += IsLit(image, p);
            // The bar must be more than half lit: a bar of 300 pixels needs at least 151 lit
            // pixels, so bits of a neighbouring bar that spill in do not count.
            if (on * 2 > bar.pixels.size())
                lit << bar.name;
        }
        QStringList expected = c.lit;
        // Both lists are sorted, so only the set of lit bars is compared, not the order of the
        // bars.
        std::sort(lit.begin(), lit.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lit, expected) << c.character;
    }
}

TEST(NumLed, DigitsAreDrawnInTheDigitColour)
{
    NumLed display;
    display.SetDigitCount(1);
    display.resize(60, 80);
    display.SetDigitColour(QColor(0, 0, 255));
    // Counts the pixels that pass the same blue test as IsLit, over the whole grabbed image.
    auto bluePixels = [&] {
        const QImage image = display.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.blue() > 200 && c.red() < 60 && c.green() < 60;
            }
        return count;
    };
    display.SetText(" ");
    const int blank = bluePixels();
    display.SetText("1");
    const int one = bluePixels();
    display.SetText("8");
    const int eight = bluePixels();
    EXPECT_EQ(blank, 0);
    EXPECT_GT(one, 20);
    // A "1" lights two bars and an "8" lights seven, so an "8" has to show more than twice as much
    // blue.
    EXPECT_GT(eight, one * 2);
}

TEST(Led, TogglesAndShowsItsOnAndOffColours)
{
    Led led;
    led.SetOnColour(QColor(0, 200, 0));
    EXPECT_FALSE(led.IsOn());
    led.Toggle();
    EXPECT_TRUE(led.IsOn());
    EXPECT_EQ(led.CurrentColour(), QColor(0, 200, 0));
    led.Toggle();
    EXPECT_FALSE(led.IsOn());
    // No off colour was set, so this checks the default: its lightness must be less than half that
    // of the on colour.
    EXPECT_LT(led.CurrentColour().lightness(), QColor(0, 200, 0).lightness() / 2) << "default off colour is a dark shade";
    led.SetOffColour(QColor(40, 0, 0));
    // The LED is off, so the new off colour is shown at once.
    EXPECT_EQ(led.CurrentColour(), QColor(40, 0, 0));
}

TEST(TankSlider, LevelFillsTheTankWithinItsMaximumAndCaptionLinesAreSeparate)
{
    TankSlider tank;
    struct Case {
        double maximum;
        double level;
        double fraction;
    };
    // The fill is level / maximum, held between 0 and 1: 935 / 2500 = 0.374, 3000 gives 1.0 and
    // -10 gives 0. A maximum of 0 gives 0. Level() and Maximum() still return the values as they
    // were set.
    for (const Case& c : {Case{2500, 935, 0.374}, Case{2500, 3000, 1.0}, Case{2500, -10, 0.0}, Case{0, 500, 0.0}}) {
        tank.SetMaximum(c.maximum);
        tank.SetLevel(c.level);
        EXPECT_EQ(tank.Maximum(), c.maximum);
        EXPECT_EQ(tank.Level(), c.level);
        EXPECT_NEAR(tank.FillFraction(), c.fraction, 1e-12) << c.maximum << " " << c.level;
    }
    tank.SelectCaptionLine(1);
    tank.SetCaption("37%");
    tank.SelectCaptionLine(3);
    tank.SetCaption("Flow= 0.0 ml/min");
    EXPECT_EQ(tank.CaptionLine(1), "37%");
    EXPECT_EQ(tank.CaptionLine(3), "Flow= 0.0 ml/min");
    EXPECT_EQ(tank.CaptionLine(0), "");
}

} // namespace
