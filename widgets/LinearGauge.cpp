/*
 * Draws a framed track with a filled bar, a tick scale, caption and value text, and a lever knob,
 * and turns mouse and key input into values when the input mode allows it. The program setters
 * only limit the value to the range and repaint; every operator change goes through OperatorSet,
 * which limits, snaps and emits ValueChanged, while ValueCommitted marks the end of a drag or a
 * key step. TrackRect is the single layout source for painting, ValueAt and PointForValue, so
 * clicks land on the same track that is drawn.
 */
#include "widgets/LinearGauge.h"

#include "common/NumberText.h"
#include "widgets/InstrumentStyle.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace corvane {

using namespace InstrumentStyle;

namespace {
// Text height for the widget's captions and numerals.
double TextHeight(const QWidget* widget, Qt::Orientation orientation)
{
    // The text height is 17% of the cross dimension or 7% of the long one, whichever is smaller; a
    // vertical 90×240 gauge gives min(15.3, 16.8) = 15.3.
    const double h = orientation == Qt::Vertical ? std::min(widget->width() * 0.17, widget->height() * 0.07)
                                                 : std::min(widget->height() * 0.17, widget->width() * 0.07);
    return std::max(8.0, h);
}
} // namespace

LinearGauge::LinearGauge(QWidget* parent)
    : QWidget(parent)
    , barColour_(GreenColour())
{
    // A new gauge is display only, so it takes no focus until SetInputMode hands it over.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

// Clamp accepts its bounds in either order, so a range with the minimum above the maximum is still
// limited correctly.
double LinearGauge::Limit(double value) const { return Clamp(value, minimum_, maximum_); }

double LinearGauge::Snap(double value) const
{
    if (step_ <= 0)
        return value;
    // Snapping counts from the minimum. With minimum 10 and step 4, the value 17.5 gives 7.5/4 =
    // 1.875, which rounds to 2, so the result is 18.
    return minimum_ + std::round((value - minimum_) / step_) * step_;
}

void LinearGauge::SetValue(double value)
{
    // Non-finite input is dropped, so value_ always stays finite.
    if (!std::isfinite(value))
        return;
    const double limited = Limit(value);
    if (limited == value_)
        return;
    value_ = limited;
    setAccessibleDescription(ValueText());
    update();
}

void LinearGauge::SetMinimum(double minimum)
{
    if (!std::isfinite(minimum))
        return;
    minimum_ = minimum;
    // The current value is pulled into the new range without any signal, even when it moves.
    value_ = Limit(value_);
    update();
}

void LinearGauge::SetMaximum(double maximum)
{
    if (!std::isfinite(maximum))
        return;
    maximum_ = maximum;
    value_ = Limit(value_);
    update();
}

void LinearGauge::SetStep(double step)
{
    // A negative, zero, NaN or infinite step becomes 0, which turns snapping off.
    step_ = step > 0 && std::isfinite(step) ? step : 0;
}

void LinearGauge::SetInputMode(int mode)
{
    if (mode == inputMode_)
        return;
    inputMode_ = mode;
    // When input is withdrawn in the middle of a drag that already changed the value, listeners
    // still get its ValueCommitted. Dropping the focus stops keys from acting.
    if (!OperatorCanMove()) {
        if (dragging_ && dragChanged_)
            Q_EMIT ValueCommitted(value_);
        dragging_ = false;
        dragChanged_ = false;
        if (hasFocus())
            clearFocus();
    }
    setFocusPolicy(OperatorCanMove() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(OperatorCanMove() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void LinearGauge::SetOrientation(Qt::Orientation orientation)
{
    orientation_ = orientation;
    // A vertical gauge expands in height and a horizontal one in width.
    setSizePolicy(orientation == Qt::Vertical ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                  orientation == Qt::Vertical ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    updateGeometry();
    update();
}

void LinearGauge::SetCaption(const QString& caption)
{
    // The accessible name follows the caption only while it is empty or still equal to the
    // previous caption, so a name set elsewhere is kept.
    if (accessibleName().isEmpty() || accessibleName() == caption_)
        setAccessibleName(caption);
    caption_ = caption;
    updateGeometry();
    update();
}

void LinearGauge::SetBarColour(const QColor& colour)
{
    barColour_ = colour;
    update();
}

void LinearGauge::SetValuePattern(const QString& pattern)
{
    valuePattern_ = pattern;
    update();
}

QString LinearGauge::ValueText() const
{
    if (valuePattern_.isEmpty())
        return {};
    const QString text = FormatPattern(value_, valuePattern_);
    // An empty formatting result is shown as "0" rather than as no text.
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QSize LinearGauge::sizeHint() const { return orientation_ == Qt::Vertical ? QSize(90, 240) : QSize(260, 84); }
QSize LinearGauge::minimumSizeHint() const { return orientation_ == Qt::Vertical ? QSize(50, 110) : QSize(120, 48); }

QRectF LinearGauge::TrackRect() const
{
    const double t = TextHeight(this, orientation_);
    if (orientation_ == Qt::Vertical) {
        // Room is left above for the caption and below for the value text: 1.8·t when that text is
        // shown, 0.6·t when it is not, plus 0.5·t. With height 240 and t = 15.3, top is 35.19 and
        // bottom is 204.81.
        const double top = (caption_.isEmpty() ? t * 0.6 : t * 1.8) + t * 0.5;
        const double bottom = height() - (valuePattern_.isEmpty() ? t * 0.6 : t * 1.8) - t * 0.5;
        // The track is 16% of the width, at least 6 pixels, and is centred at 64% of the width,
        // which leaves the left side for the numerals.
        const double w = std::max(6.0, width() * 0.16);
        // The height is at least 1, so ValueAt never divides by zero.
        return QRectF(width() * 0.64 - w / 2, top, w, std::max(1.0, bottom - top));
    }
    const double left = t * 0.9;
    const double right = width() - t * 0.9;
    const double h = std::max(6.0, height() * 0.16);
    const double centre = t * 1.8 + t * 0.6 + h / 2;
    return QRectF(left, centre - h / 2, std::max(1.0, right - left), h);
}

double LinearGauge::ValueAt(const QPointF& position) const
{
    const QRectF track = TrackRect();
    // A vertical track is measured upwards from its bottom, so the minimum sits at the bottom.
    const double fraction = orientation_ == Qt::Vertical ? (track.bottom() - position.y()) / track.height()
                                                         : (position.x() - track.left()) / track.width();
    // Clamping the fraction makes presses beyond either end of the track give that end's value.
    return minimum_ + Clamp(fraction, 0.0, 1.0) * (maximum_ - minimum_);
}

QPointF LinearGauge::PointForValue(double value) const
{
    const QRectF track = TrackRect();
    const double span = maximum_ - minimum_;
    // A zero span puts the knob at the start instead of dividing by zero.
    const double fraction = span == 0 ? 0 : Clamp((value - minimum_) / span, 0.0, 1.0);
    if (orientation_ == Qt::Vertical)
        return {track.center().x(), track.bottom() - fraction * track.height()};
    return {track.left() + fraction * track.width(), track.center().y()};
}

bool LinearGauge::OperatorSet(double value)
{
    // Limiting after snapping is needed because snapping can round out of range. For 0..100 with
    // step 8, the value 100 gives 100/8 = 12.5, which rounds to 13, so it snaps to 104 and is
    // limited back to 100.
    const double limited = Limit(Snap(Limit(value)));
    // The result tells callers whether this input really changed the value, which decides whether
    // anything is committed.
    if (limited == value_)
        return false;
    value_ = limited;
    setAccessibleDescription(ValueText());
    update();
    Q_EMIT ValueChanged(value_);
    return true;
}

void LinearGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double t = TextHeight(this, orientation_);
    const bool vertical = orientation_ == Qt::Vertical;
    // When it is not live, the bar is darkened and the knob drawn in greys.
    const bool live = OperatorCanMove() && isEnabled();

    const QRectF face = DrawPanelFrame(painter, rect(), std::min(width(), height()) * 0.08);
    if (hasFocus())
        DrawFocusRing(painter, face.adjusted(1, 1, -1, -1), std::min(width(), height()) * 0.06);

    // Caption and value text.
    painter.setPen(TextColour());
    // The horizontal caption uses this bold font; the vertical caption is shrunk to fit 90% of the
    // width.
    painter.setFont(SizedFont(this, t, true));
    if (vertical) {
        if (!caption_.isEmpty()) {
            painter.setFont(FittedFont(this, caption_, t, width() * 0.9, true));
            painter.drawText(QRectF(0, t * 0.4, width(), t * 1.4), Qt::AlignCenter, caption_);
        }
        if (!valuePattern_.isEmpty()) {
            painter.setFont(SizedFont(this, t * 1.1, true));
            painter.drawText(QRectF(0, height() - t * 1.9, width(), t * 1.5), Qt::AlignCenter, ValueText());
        }
    } else {
        if (!caption_.isEmpty())
            painter.drawText(QRectF(t * 0.7, t * 0.4, width() * 0.6, t * 1.4), Qt::AlignLeft | Qt::AlignVCenter, caption_);
        if (!valuePattern_.isEmpty()) {
            painter.setFont(SizedFont(this, t * 1.1, true));
            painter.drawText(QRectF(width() * 0.4, t * 0.35, width() * 0.6 - t * 0.7, t * 1.5), Qt::AlignRight | Qt::AlignVCenter,
                             ValueText());
        }
    }

    // Track with the filled part.
    const QRectF track = TrackRect();
    const double span = maximum_ - minimum_;
    const double fraction = span == 0 ? 0 : Clamp((value_ - minimum_) / span, 0.0, 1.0);
    // A radius of half the thickness gives the track fully round ends.
    const double radius = (vertical ? track.width() : track.height()) / 2;
    painter.setPen(QPen(QColor(0x05, 0x05, 0x06), 1));
    painter.setBrush(QColor(0x2a, 0x2e, 0x33));
    painter.drawRoundedRect(track, radius, radius);
    QRectF filled = track;
    if (vertical)
        filled.setTop(track.bottom() - track.height() * fraction);
    else
        filled.setWidth(track.width() * fraction);
    QColor bar = barColour_;
    if (!live)
        bar = bar.darker(125);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    if (fraction > 0)
        painter.drawRoundedRect(filled, radius, radius);

    // Scale: ticks every tenth of the span with numerals at the numbered steps.
    if (span != 0) {
        // Both orientations ask for at most 5 numbered intervals.
        const double step = NiceStep(span, vertical ? 5 : 5);
        const int minor = MinorDivisions(step);
        const double minorStep = step / minor;
        painter.setFont(SizedFont(this, t * 0.85));
        const QFontMetricsF metrics(painter.font());
        const double low = std::min(minimum_, maximum_);
        const double high = std::max(minimum_, maximum_);
        // The first minor tick is at or above the low bound. The 1e-9 tolerance matters because
        // 1.1/0.1 gives 11.000000000000002, which would round up to 12 and skip the tick at 1.1.
        const double firstMinor = std::ceil(low / minorStep - 1e-9) * minorStep;
        // The 2000-iteration cap bounds the loop whatever the span and step.
        for (int i = 0; i < 2000; ++i) {
            const double v = firstMinor + i * minorStep;
            // The small tolerance keeps the tick at the high end from being lost to rounding.
            if (v > high + minorStep * 1e-6)
                break;
            // A tick counts as major, with a numeral, when v is within 1e-6 of a multiple of the
            // step.
            const bool major = std::abs(v / step - std::round(v / step)) < 1e-6;
            // f is counted from minimum_, so a reversed range also reverses the scale.
            const double f = (v - minimum_) / span;
            painter.setPen(QPen(major ? TextColour() : DimTextColour(), major ? std::max(1.2, t * 0.12) : 1.0));
            const double len = major ? t * 0.6 : t * 0.35;
            if (vertical) {
                const double y = track.bottom() - f * track.height();
                const double x = track.left() - t * 0.3;
                painter.drawLine(QPointF(x - len, y), QPointF(x, y));
                if (major) {
                    painter.setPen(TextColour());
                    painter.drawText(QRectF(0, y - t, x - len - t * 0.2, 2 * t), Qt::AlignRight | Qt::AlignVCenter,
                                     ScaleText(v, step));
                }
            } else {
                const double x = track.left() + f * track.width();
                const double y = track.bottom() + t * 0.3;
                painter.drawLine(QPointF(x, y), QPointF(x, y + len));
                if (major) {
                    painter.setPen(TextColour());
                    const QString text = ScaleText(v, step);
                    // The label box is 4 pixels wider than the text, so the centred numeral is not
                    // clipped.
                    const double w = metrics.horizontalAdvance(text) + 4;
                    painter.drawText(QRectF(x - w / 2, y + len, w, t * 1.3), Qt::AlignCenter, text);
                }
            }
        }
    }

    // Lever knob.
    const double across = (vertical ? track.width() : track.height()) * 2.4;
    // The knob is 2.4 track thicknesses across and 0.95 along, at least 8 pixels, placed at the
    // same fraction as the fill.
    const double along = std::max(8.0, (vertical ? track.width() : track.height()) * 0.95);
    QRectF knob;
    if (vertical) {
        const double y = track.bottom() - fraction * track.height();
        knob = QRectF(track.center().x() - across / 2, y - along / 2, across, along);
    } else {
        const double x = track.left() + fraction * track.width();
        knob = QRectF(x - along / 2, track.center().y() - across / 2, along, across);
    }
    QLinearGradient metal(knob.topLeft(), vertical ? knob.bottomLeft() : knob.topRight());
    metal.setColorAt(0, live ? QColor(0xf0, 0xf2, 0xf4) : QColor(0x8a, 0x90, 0x97));
    metal.setColorAt(1, live ? QColor(0x9c, 0xa3, 0xab) : QColor(0x4e, 0x54, 0x5a));
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.setBrush(metal);
    painter.drawRoundedRect(knob, along * 0.25, along * 0.25);
    painter.setPen(QPen(live ? QColor(0x20, 0x20, 0x20) : QColor(0x30, 0x30, 0x30), std::max(1.0, along * 0.12)));
    if (vertical)
        painter.drawLine(QPointF(knob.left() + across * 0.15, knob.center().y()), QPointF(knob.right() - across * 0.15, knob.center().y()));
    else
        painter.drawLine(QPointF(knob.center().x(), knob.top() + across * 0.15), QPointF(knob.center().x(), knob.bottom() - across * 0.15));
}

void LinearGauge::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses go on to the parent widget.
    if (!OperatorCanMove() || !isEnabled() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Taking the focus on a press lets the keys act on the gauge right after a click.
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    // A click alone sets the value; dragChanged_ records whether this press changed it.
    dragChanged_ = OperatorSet(ValueAt(event->position()));
}

void LinearGauge::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without a press that started here, or after the input mode was withdrawn, are ignored.
    if (!dragging_ || !OperatorCanMove()) {
        event->ignore();
        return;
    }
    event->accept();
    if (OperatorSet(ValueAt(event->position())))
        dragChanged_ = true;
}

void LinearGauge::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (OperatorCanMove() && OperatorSet(ValueAt(event->position())))
        dragChanged_ = true;
    // The flags are cleared before emitting, so a handler that calls SetInputMode cannot trigger a
    // second ValueCommitted for the same drag.
    const bool changed = dragChanged_;
    dragging_ = false;
    dragChanged_ = false;
    if (changed)
        Q_EMIT ValueCommitted(value_);
}

void LinearGauge::keyPressEvent(QKeyEvent* event)
{
    if (!OperatorCanMove() || !isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Without a step, a key moves by 1% of the span; 0..100 gives 1.
    const double step = step_ > 0 ? step_ : std::abs(maximum_ - minimum_) / 100.0;
    // The direction flips for a reversed range, so Up and Right always move towards maximum_.
    const double direction = maximum_ >= minimum_ ? 1 : -1;
    double target = value_;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: target = value_ + direction * step; break;
    case Qt::Key_Down:
    case Qt::Key_Left: target = value_ - direction * step; break;
    case Qt::Key_PageUp: target = value_ + direction * step * 10; break;
    case Qt::Key_PageDown: target = value_ - direction * step * 10; break;
    // Home and End still go through OperatorSet, so they are snapped and limited too.
    case Qt::Key_Home: target = minimum_; break;
    case Qt::Key_End: target = maximum_; break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    // A key step that changes the value is reported as both changed and committed; a step at the
    // end of the range emits nothing.
    if (OperatorSet(target))
        Q_EMIT ValueCommitted(value_);
}

void LinearGauge::focusInEvent(QFocusEvent* event)
{
    // Repaints to show or hide the focus ring.
    update();
    QWidget::focusInEvent(event);
}

void LinearGauge::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace corvane
