/*
 * Draws a round gauge in two layers. PaintDial renders the static face, bands, ticks, numerals,
 * captions and legend into dialCache_. PaintNeedles draws the readout, needles and hub over that
 * cache on every paint. Setters that change the dial call Invalidate, which marks the cache dirty
 * and schedules a repaint, while needle values and readout settings only call update, so a moving
 * needle reuses the cached dial. Values reach the screen through AngleOf, which clamps them to the
 * scale, so stored values may lie outside it.
 */
#include "widgets/AnalogGauge.h"

#include "common/NumberText.h"
#include "widgets/InstrumentStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace corvane {

namespace {
// Angles are in degrees, counter-clockwise from three o'clock, as Polar expects.
constexpr double StartAngle = 225.0; // scale minimum, lower left
constexpr double SweepAngle = 270.0; // clockwise to the lower right
constexpr double Pi = 3.14159265358979323846;

// The y term is subtracted because widget y grows downward, so positive angles turn
// counter-clockwise on screen. For example, 225 degrees at radius 10 lands at (-7.07, +7.07) from
// the centre, the lower left.
QPointF Polar(const QPointF& centre, double radius, double degrees)
{
    const double rad = degrees * Pi / 180.0;
    return {centre.x() + radius * std::cos(rad), centre.y() - radius * std::sin(rad)};
}
} // namespace

using namespace InstrumentStyle;

AnalogGauge::AnalogGauge(QWidget* parent)
    : QWidget(parent)
{
    // Default colours only: every band starts and ends at 0, so none is drawn until a range is
    // set.
    bands_[0].colour = GreenColour();
    bands_[1].colour = RedColour();
    bands_[2].colour = YellowColour();
    // The widget is not opaque, because the transparent cache lets the parent show outside the
    // circle.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Together with heightForWidth, this keeps the gauge square in layouts.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AnalogGauge::SelectNeedle(int needle)
{
    if (ValidNeedle(needle))
        selectedNeedle_ = needle;
}

void AnalogGauge::SetValue(double value) { SetNeedleValue(selectedNeedle_, value); }

double AnalogGauge::Value() const { return needles_[selectedNeedle_].value; }

void AnalogGauge::SetNeedleValue(int needle, double value)
{
    // Invalid indices and NaN or infinite values are ignored, and an unchanged value skips the
    // repaint.
    if (!ValidNeedle(needle) || !std::isfinite(value))
        return;
    if (needles_[needle].value == value)
        return;
    needles_[needle].value = value;
    update();
}

double AnalogGauge::NeedleValue(int needle) const { return ValidNeedle(needle) ? needles_[needle].value : 0; }

// Clamp accepts its bounds in either order, so a reversed scale also works.
double AnalogGauge::DisplayedValue(int needle) const { return Clamp(NeedleValue(needle), scaleMin_, scaleMax_); }

void AnalogGauge::SetNeedleCount(int count)
{
    // The count is kept between 1 and NeedleSlots.
    needleCount_ = std::clamp(count, 1, NeedleSlots);
    Invalidate();
}

void AnalogGauge::SetNeedleCaption(int needle, const QString& caption)
{
    if (!ValidNeedle(needle))
        return;
    needles_[needle].caption = caption;
    // A non-empty caption on a needle beyond the count raises the count to include that needle;
    // clearing a caption never lowers the count.
    if (needle >= needleCount_ && !caption.isEmpty())
        needleCount_ = needle + 1;
    Invalidate();
}

QString AnalogGauge::NeedleCaption(int needle) const { return ValidNeedle(needle) ? needles_[needle].caption : QString(); }

void AnalogGauge::SetScaleMax(double maximum)
{
    if (!std::isfinite(maximum))
        return;
    scaleMax_ = maximum;
    Invalidate();
}

void AnalogGauge::SetScaleMin(double minimum)
{
    if (!std::isfinite(minimum))
        return;
    scaleMin_ = minimum;
    Invalidate();
}

void AnalogGauge::SetMajorStep(double step)
{
    // Zero, negative or non-finite steps are stored as 0, which makes MajorStep choose a step
    // automatically.
    majorStep_ = step > 0 && std::isfinite(step) ? step : 0;
    Invalidate();
}

// The automatic step allows at most 9 intervals; a scale from 0 to 100 gets 20, so ticks fall at
// 0, 20 and so on up to 100.
double AnalogGauge::MajorStep() const { return majorStep_ > 0 ? majorStep_ : NiceStep(scaleMax_ - scaleMin_, 9); }

void AnalogGauge::SelectBand(int band)
{
    if (ValidBand(band))
        selectedBand_ = band;
}

void AnalogGauge::SetBandStart(double start)
{
    if (!std::isfinite(start))
        return;
    // selectedBand_ needs no check here, because SelectBand only ever stores valid indices.
    bands_[selectedBand_].start = start;
    Invalidate();
}

void AnalogGauge::SetBandEnd(double end)
{
    if (!std::isfinite(end))
        return;
    bands_[selectedBand_].end = end;
    Invalidate();
}

void AnalogGauge::SetBandColour(const QColor& colour)
{
    // The colour is not checked; an invalid colour makes PaintDial skip the band.
    bands_[selectedBand_].colour = colour;
    Invalidate();
}

void AnalogGauge::SetBand(int band, double start, double end)
{
    if (!ValidBand(band) || !std::isfinite(start) || !std::isfinite(end))
        return;
    bands_[band].start = start;
    bands_[band].end = end;
    Invalidate();
}

void AnalogGauge::SetBand(int band, double start, double end, const QColor& colour)
{
    if (!ValidBand(band))
        return;
    // The colour is stored even when start or end is not finite, in which case SetBand leaves the
    // range unchanged.
    bands_[band].colour = colour;
    SetBand(band, start, end);
}

double AnalogGauge::BandStart(int band) const { return ValidBand(band) ? bands_[band].start : 0; }
double AnalogGauge::BandEnd(int band) const { return ValidBand(band) ? bands_[band].end : 0; }
QColor AnalogGauge::BandColour(int band) const { return ValidBand(band) ? bands_[band].colour : QColor(); }

void AnalogGauge::SetCaption(const QString& caption)
{
    caption_ = caption;
    // An accessible name already set to some other text is left as it is.
    if (accessibleName().isEmpty() || accessibleName() == caption_)
        setAccessibleName(caption);
    Invalidate();
}

void AnalogGauge::SetUnits(const QString& units)
{
    units_ = units;
    Invalidate();
}

void AnalogGauge::SetReadoutPattern(const QString& pattern)
{
    readoutPattern_ = pattern;
    // The pattern affects only the readout, which is drawn outside the cache, so a plain update is
    // enough.
    update();
}

QString AnalogGauge::ReadoutText() const
{
    QString pattern = readoutPattern_;
    if (pattern.isEmpty()) {
        const double span = std::abs(scaleMax_ - scaleMin_);
        // Without a pattern the span decides the decimals: a span up to 10 gets two, up to 200
        // gets one, and larger spans get none. A 0 to 150 scale therefore uses "##0.0".
        pattern = span <= 10 ? "#0.00" : span <= 200 ? "##0.0" : "####0";
    }
    // The readout always shows needle 0's raw value, whichever needle is selected.
    return FormatPattern(needles_[0].value, pattern);
}

void AnalogGauge::SetReadoutVisible(bool visible)
{
    readoutVisible_ = visible;
    update();
}

QSize AnalogGauge::sizeHint() const { return {220, 220}; }
QSize AnalogGauge::minimumSizeHint() const { return {90, 90}; }

void AnalogGauge::Invalidate()
{
    dialDirty_ = true;
    update();
}

QRectF AnalogGauge::DialRect() const
{
    // The dial occupies the largest centred square, whatever the widget's shape.
    const double side = std::min(width(), height());
    return QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side);
}

double AnalogGauge::AngleOf(double value) const
{
    const double span = scaleMax_ - scaleMin_;
    // A zero span puts every value at the start angle instead of dividing by zero.
    if (span == 0)
        return StartAngle;
    // On a 0 to 100 scale, the value 50 gives fraction 0.5 and angle 225 - 135 = 90, straight up.
    // The value 150 clamps to 1 and gives -45, the lower right end stop.
    const double fraction = Clamp((value - scaleMin_) / span, 0.0, 1.0);
    return StartAngle - SweepAngle * fraction;
}

void AnalogGauge::PaintDial(QPainter& painter, const QRectF& dial)
{
    const QPointF c = dial.center();
    const double outer = dial.width() / 2.0;

    // Bezel and face.
    QRadialGradient rim(c, outer);
    rim.setColorAt(0.90, QColor(0x5a, 0x61, 0x6a));
    rim.setColorAt(0.96, QColor(0x2c, 0x30, 0x35));
    rim.setColorAt(1.00, QColor(0x14, 0x16, 0x19));
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim);
    painter.drawEllipse(c, outer - 0.5, outer - 0.5);
    const double r = outer * 0.92; // face radius, everything below scales with it
    QRadialGradient face(c, r);
    face.setColorAt(0.0, QColor(0x22, 0x26, 0x2b));
    face.setColorAt(1.0, FaceColour());
    painter.setBrush(face);
    painter.drawEllipse(c, r, r);

    // Coloured bands along the outer edge.
    const double bandRadius = r * 0.885;
    const double bandWidth = r * 0.085;
    const QRectF bandRect(c.x() - bandRadius, c.y() - bandRadius, 2 * bandRadius, 2 * bandRadius);
    for (const Band& band : bands_) {
        const double from = Clamp(band.start, scaleMin_, scaleMax_);
        const double to = Clamp(band.end, scaleMin_, scaleMax_);
        // Bands that are empty after clamping to the scale, or that lack a valid colour, are
        // skipped. This hides unset bands at 0 to 0 even on a scale starting above 0.
        if (from == to || !band.colour.isValid())
            continue;
        const double a1 = AngleOf(from);
        const double a2 = AngleOf(to);
        painter.setPen(QPen(band.colour, bandWidth, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree. a2 - a1 is negative for rising values, which makes
        // Qt sweep clockwise along the scale.
        painter.drawArc(bandRect, int(std::round(a1 * 16)), int(std::round((a2 - a1) * 16)));
    }

    // Ticks and numerals.
    const double span = scaleMax_ - scaleMin_;
    // Ticks need a finite, non-zero span for the step and the loops below.
    if (span != 0 && std::isfinite(span)) {
        const double step = MajorStep();
        const int minor = MinorDivisions(step);
        const double low = std::min(scaleMin_, scaleMax_);
        const double high = std::max(scaleMin_, scaleMax_);
        // This is the first multiple of step at or above the low end. The 1e-9 stops a quotient
        // that lands just above a whole number, through rounding error, from skipping to the next
        // multiple.
        const double first = std::ceil(low / step - 1e-9) * step;
        const QColor tickColour = TextColour();
        painter.setPen(QPen(tickColour, std::max(1.0, r * 0.012), Qt::SolidLine, Qt::FlatCap));
        const double minorStep = step / minor;
        const double firstMinor = std::ceil(low / minorStep - 1e-9) * minorStep;
        // Minor ticks fall at each step / minor; a step of 20 with 4 divisions puts one every 5.
        // The limit of 2000 bounds the loop when the span is huge compared with the step.
        for (int i = 0;; ++i) {
            const double v = firstMinor + i * minorStep;
            // The tolerance keeps the last tick, at exactly high, despite rounding.
            if (v > high + minorStep * 1e-6 || i > 2000)
                break;
            const double a = AngleOf(v);
            painter.drawLine(Polar(c, r * 0.86, a), Polar(c, r * 0.93, a));
        }
        painter.setPen(QPen(tickColour, std::max(1.5, r * 0.03), Qt::SolidLine, Qt::FlatCap));
        // Numerals as large as the room between the ticks allows: long ones get a smaller font.
        int longest = 1;
        for (int i = 0; i <= 200; ++i) {
            const double v = first + i * step;
            if (v > high + step * 1e-6)
                break;
            longest = std::max<int>(longest, ScaleText(v, step).size());
        }
        painter.setFont(SizedFont(this, r * (longest <= 3 ? 0.155 : 0.155 * 3.3 / (longest + 0.3)), true));
        const QFontMetricsF metrics(painter.font());
        for (int i = 0;; ++i) {
            const double v = first + i * step;
            if (v > high + step * 1e-6 || i > 200)
                break;
            const double a = AngleOf(v);
            // Major ticks start further in, at 0.78 of the face radius against 0.86 for minor
            // ticks.
            painter.drawLine(Polar(c, r * 0.78, a), Polar(c, r * 0.93, a));
            const QString text = ScaleText(v, step);
            const QPointF at = Polar(c, r * 0.59, a);
            const double w = metrics.horizontalAdvance(text);
            const double h = metrics.height();
            painter.save();
            painter.setPen(tickColour);
            painter.drawText(QRectF(at.x() - w / 2 - 2, at.y() - h / 2, w + 4, h), Qt::AlignCenter, text);
            painter.restore();
        }
    }

    // Caption and units below the hub, where no needle passes, kept clear of the numerals.
    auto fittedText = [&](const QString& text, double top, double height, double room, double pixelHeight, bool bold,
                          const QColor& colour) {
        painter.setFont(FittedFont(this, text, pixelHeight, room, bold));
        painter.setPen(colour);
        painter.drawText(QRectF(c.x() - room / 2, c.y() + top, room, height), Qt::AlignCenter, text);
    };
    // With one needle and no gauge caption, the needle's caption is shown instead.
    const QString caption = caption_.isEmpty() && needleCount_ == 1 ? needles_[0].caption : caption_;
    if (!caption.isEmpty())
        fittedText(caption, r * 0.13, r * 0.16, r * 0.86, r * 0.11, true, TextColour());
    if (!units_.isEmpty())
        fittedText(units_, r * 0.29, r * 0.13, r * 0.6, r * 0.09, false, DimTextColour());

    // Needle legend in the opening at the bottom.
    if (needleCount_ > 1) {
        painter.setFont(SizedFont(this, std::max(8.0, r * 0.07)));
        const QFontMetricsF metrics(painter.font());
        const double spacing = std::max(r * 0.1, metrics.height() * 1.05);
        for (int n = 0; n < needleCount_; ++n) {
            const double y = c.y() + r * 0.75 + spacing * n;
            const QString text = needles_[n].caption;
            const double w = metrics.horizontalAdvance(text) + r * 0.14;
            const double x = c.x() - w / 2;
            painter.setPen(QPen(NeedleColour(n), std::max(1.5, r * 0.03), Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(x, y), QPointF(x + r * 0.09, y));
            painter.setPen(DimTextColour());
            painter.drawText(QRectF(x + r * 0.13, y - r * 0.06, w, r * 0.12), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
}

void AnalogGauge::PaintNeedles(QPainter& painter, const QRectF& dial)
{
    const QPointF c = dial.center();
    // This must match the face radius used in PaintDial, or needles and scale would disagree.
    const double r = dial.width() / 2.0 * 0.92;

    // Digital readout of the first needle under the hub; red when the value is off the scale.
    if (readoutVisible_) {
        const QString text = ReadoutText();
        // Off-scale is judged on the raw value against the bounds taken in either order.
        const bool offScale = needles_[0].value > std::max(scaleMin_, scaleMax_) || needles_[0].value < std::min(scaleMin_, scaleMax_);
        const QRectF box(c.x() - r * 0.25, c.y() + r * 0.44, r * 0.5, r * 0.2);
        painter.setPen(QPen(FaceEdgeColour(), std::max(1.0, r * 0.01)));
        painter.setBrush(QColor(0x05, 0x06, 0x07));
        painter.drawRoundedRect(box, r * 0.03, r * 0.03);
        painter.setPen(offScale ? RedColour() : TextColour());
        painter.setFont(SizedFont(this, r * 0.15, true));
        painter.drawText(box, Qt::AlignCenter, text);
    }

    // Needles are drawn from last to first, so needle 0, which is longer and wider, ends up on
    // top.
    for (int n = needleCount_ - 1; n >= 0; --n) {
        const double a = AngleOf(needles_[n].value);
        const double length = r * (n == 0 ? 0.86 : 0.80);
        const double base = r * (n == 0 ? 0.05 : 0.035);
        const double tail = r * 0.16;
        // The kite shape has its tip at length, sides at base width across the hub, and a tail
        // split 8 degrees to either side of the opposite direction.
        QPainterPath path;
        path.moveTo(Polar(c, length, a));
        path.lineTo(Polar(c, base, a + 90));
        path.lineTo(Polar(c, tail, a + 180 - 8));
        path.lineTo(Polar(c, tail, a + 180 + 8));
        path.lineTo(Polar(c, base, a - 90));
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 110)); // shadow
        // The shadow is the same path offset in proportion to the radius and drawn before the
        // needle.
        painter.drawPath(path.translated(r * 0.02, r * 0.025));
        painter.setBrush(NeedleColour(n));
        painter.setPen(QPen(QColor(0, 0, 0, 160), std::max(0.8, r * 0.008)));
        painter.drawPath(path);
    }

    // Hub.
    QRadialGradient hub(c - QPointF(r * 0.03, r * 0.03), r * 0.11);
    hub.setColorAt(0, QColor(0x8a, 0x92, 0x9c));
    hub.setColorAt(1, QColor(0x24, 0x28, 0x2d));
    painter.setPen(QPen(QColor(0, 0, 0), std::max(1.0, r * 0.01)));
    painter.setBrush(hub);
    painter.drawEllipse(c, r * 0.085, r * 0.085);
}

void AnalogGauge::paintEvent(QPaintEvent*)
{
    const QRectF dial = DialRect();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (size() * ratio);
    // The cache is rebuilt when it is flagged dirty or when the widget's pixel size or device
    // pixel ratio has changed, such as after a move to a screen with another scale. Sizing it in
    // device pixels keeps the dial sharp.
    if (dialDirty_ || dialCache_.size() != pixels || dialCache_.devicePixelRatio() != ratio) {
        dialCache_ = QPixmap(pixels);
        dialCache_.setDevicePixelRatio(ratio);
        dialCache_.fill(Qt::transparent);
        QPainter cachePainter(&dialCache_);
        cachePainter.setRenderHint(QPainter::Antialiasing);
        cachePainter.setRenderHint(QPainter::TextAntialiasing);
        PaintDial(cachePainter, dial);
        dialDirty_ = false;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The cache covers the whole widget from (0, 0), so the same DialRect serves both layers.
    painter.drawPixmap(0, 0, dialCache_);
    PaintNeedles(painter, dial);
}

void AnalogGauge::resizeEvent(QResizeEvent* event)
{
    // Resizing changes the dial geometry, so the cache must be rebuilt.
    dialDirty_ = true;
    QWidget::resizeEvent(event);
}

void AnalogGauge::mousePressEvent(QMouseEvent* event)
{
    // A click needs a left press and a left release inside the widget; dragging out before
    // releasing cancels it.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void AnalogGauge::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        Q_EMIT Clicked();
}

void AnalogGauge::changeEvent(QEvent* event)
{
    // Font and style changes alter the fonts used for the dial text, so the cached dial is rebuilt
    // on the next paint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        dialDirty_ = true;
    QWidget::changeEvent(event);
}

} // namespace corvane
