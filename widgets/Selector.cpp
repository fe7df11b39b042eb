/*
 * Draws and drives a three-position rotary switch. Layout derives the knob size, centre and text
 * height from the widget size, and paintEvent, PointForPosition and PositionAt all read that same
 * geometry, so a hit test matches what is drawn. Setters store state and schedule a repaint. Only
 * OperatorSet emits PositionChanged, and it is reached only from mouse and key input while the
 * input mode lets the operator move the selector.
 */
#include "widgets/Selector.h"

#include "widgets/InstrumentStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace corvane {

using namespace InstrumentStyle;

namespace {
constexpr double Pi = 3.14159265358979323846;
// Angles run counterclockwise from the right, in degrees. y is subtracted because widget y grows
// downward, so 90 degrees lands straight above the centre.
QPointF Polar(const QPointF& centre, double radius, double degrees)
{
    const double rad = degrees * Pi / 180.0;
    return {centre.x() + radius * std::cos(rad), centre.y() - radius * std::sin(rad)};
}
} // namespace

Selector::Selector(QWidget* parent)
    : QWidget(parent)
{
    // Matches the display-only mode a new selector starts in; SetInputMode switches the policy
    // later.
    setFocusPolicy(Qt::NoFocus);
}

void Selector::SetPosition(int position)
{
    // Out-of-range values are pulled in, so 5 becomes 2 and -1 becomes 0. An unchanged position
    // returns before the accessible description or a repaint is touched.
    position = std::clamp(position, 0, PositionCount - 1);
    if (position == position_)
        return;
    position_ = position;
    setAccessibleDescription(captions_[position_]);
    update();
}

void Selector::SetInputMode(int mode)
{
    if (mode == inputMode_)
        return;
    inputMode_ = mode;
    // Focus is dropped before the policy changes, so a selector made display-only keeps no focus
    // ring and takes no keys. Any mode other than 2 counts as display only.
    if (!OperatorCanMove() && hasFocus())
        clearFocus();
    setFocusPolicy(OperatorCanMove() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(OperatorCanMove() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void Selector::SetPositionCaption(int position, const QString& caption)
{
    if (position < 0 || position >= PositionCount)
        return;
    captions_[position] = caption;
    update();
}

QString Selector::PositionCaption(int position) const
{
    return position >= 0 && position < PositionCount ? captions_[position] : QString();
}

void Selector::SetCaption(const QString& caption)
{
    // The accessible name follows the caption while it is empty or still equals the previous
    // caption, so a name set separately is kept. The comparison must run before caption_ changes.
    if (accessibleName().isEmpty() || accessibleName() == caption_)
        setAccessibleName(caption);
    caption_ = caption;
    update();
}

// Positions 0, 1 and 2 sit at 140, 90 and 40 degrees, left to right over the knob.
double Selector::AngleOf(int position) { return 140.0 - 50.0 * position; }

Selector::Geometry Selector::Layout() const
{
    Geometry g;
    // Example for 160 by 120 with a caption: textHeight is min(16, 14.4) = 14.4 and top is 25.9.
    // The knob is min(32, (94.1 - 31.7) / 2.45) = 25.5, and the centre lies at y 81.9.
    g.textHeight = std::max(8.0, std::min(width() * 0.1, height() * 0.12));
    const double t = g.textHeight;
    const double top = caption_.isEmpty() ? t * 0.3 : t * 1.8;
    const double bodyH = height() - top;
    // Room above the knob for the marks and the middle caption, a small margin below it.
    g.knob = std::max(8.0, std::min(width() * 0.2, (bodyH - 2.2 * t) / 2.45));
    g.centre = QPointF(width() / 2.0, top + g.knob * 1.35 + t * 1.5);
    return g;
}

QPointF Selector::PointForPosition(int position) const
{
    const Geometry g = Layout();
    // Captions sit further out than the dots, which paintEvent draws at 1.2 knob radii.
    return Polar(g.centre, g.knob * 1.35 + g.textHeight * 0.8, AngleOf(std::clamp(position, 0, PositionCount - 1)));
}

int Selector::PositionAt(const QPointF& point) const
{
    const Geometry g = Layout();
    const QPointF d = point - g.centre;
    const double angle = std::atan2(-d.y(), d.x()) * 180.0 / Pi;
    // Example: a point straight right of the centre has angle 0, which is 140, 90 and 40 degrees
    // from positions 0, 1 and 2, so position 2 is picked. A point straight left (180) picks 0.
    if (angle < -25 && angle > -155)
        return -1; // below the knob: no position there
    int best = 0;
    double bestDistance = 1e9;
    for (int p = 0; p < PositionCount; ++p) {
        double distance = std::abs(angle - AngleOf(p));
        // Wraps the difference so an angle near -180 counts as close to 180.
        if (distance > 180)
            distance = 360 - distance;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = p;
        }
    }
    return best;
}

void Selector::OperatorSet(int position)
{
    position = std::clamp(position, 0, PositionCount - 1);
    if (position == position_)
        return;
    // The signal goes out after SetPosition, so listeners reading Position() see the new value.
    // The early return above sends no signal when the selector is turned onto its current
    // position.
    SetPosition(position);
    Q_EMIT PositionChanged(position_);
}

void Selector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF face = DrawPanelFrame(painter, rect(), std::min(width(), height()) * 0.08);
    if (hasFocus())
        DrawFocusRing(painter, face.adjusted(1, 1, -1, -1), std::min(width(), height()) * 0.06);
    const Geometry g = Layout();
    const bool live = OperatorCanMove() && isEnabled();

    if (!caption_.isEmpty()) {
        painter.setPen(DimTextColour());
        painter.setFont(FittedFont(this, caption_, g.textHeight, width() * 0.9, true));
        painter.drawText(QRectF(0, g.textHeight * 0.3, width(), g.textHeight * 1.3), Qt::AlignCenter, caption_);
    }

    // Position marks and captions. Side captions start beside their mark and run outward,
    // shrinking where the face is too narrow, so they never cover a mark.
    const QFont captionFont = SizedFont(this, g.textHeight, true);
    for (int p = 0; p < PositionCount; ++p) {
        const double a = AngleOf(p);
        const bool active = p == position_;
        const QPointF dot = Polar(g.centre, g.knob * 1.2, a);
        const double dotRadius = g.knob * 0.09;
        painter.setPen(Qt::NoPen);
        painter.setBrush(active ? GreenColour() : QColor(0x3a, 0x40, 0x46));
        painter.drawEllipse(dot, dotRadius, dotRadius);

        const QPointF at = PointForPosition(p);
        const double gap = dotRadius + g.textHeight * 0.25;
        // The cosine sorts the marks into sides: about -0.77 for position 0 (left), 0 for position
        // 1 (centre) and 0.77 for position 2 (right).
        const double side = std::cos(a * Pi / 180.0);
        double left = 0;
        double right = 0;
        if (side > 0.3) {
            // A right-side caption starts past its dot and may run to the face edge. The left side
            // mirrors this and ends before its dot.
            left = std::max(at.x() - g.textHeight, dot.x() + gap);
            right = face.right() - 2;
        } else if (side < -0.3) {
            left = face.left() + 2;
            right = std::min(at.x() + g.textHeight, dot.x() - gap);
        } else {
            left = face.left() + 2;
            right = face.right() - 2;
        }
        QFont font = captionFont;
        // Adds four pixels of slack. The font is refitted only when the caption overflows its
        // allowed width.
        const double natural = QFontMetricsF(font).horizontalAdvance(captions_[p]) + 4;
        if (natural > right - left)
            font = FittedFont(this, captions_[p], g.textHeight, right - left, true);
        const double w = std::min(natural, right - left);
        QRectF box(0, at.y() - g.textHeight * 0.7, w, g.textHeight * 1.4);
        if (side > 0.3)
            box.moveLeft(left);
        else if (side < -0.3)
            box.moveRight(right);
        else
            box.moveLeft(std::clamp(at.x() - w / 2, left, right - w));
        painter.setFont(font);
        painter.setPen(active ? GreenColour() : DimTextColour());
        painter.drawText(box, Qt::AlignCenter, captions_[p]);
    }

    // Knob with its pointer bar.
    QRadialGradient knob(g.centre - QPointF(g.knob * 0.3, g.knob * 0.35), g.knob * 1.4);
    knob.setColorAt(0, QColor(0x5c, 0x63, 0x6b));
    knob.setColorAt(1, QColor(0x14, 0x16, 0x19));
    painter.setPen(QPen(QColor(0, 0, 0), std::max(1.0, g.knob * 0.04)));
    painter.setBrush(knob);
    painter.drawEllipse(g.centre, g.knob, g.knob);
    const double a = AngleOf(position_);
    painter.setPen(QPen(live ? TextColour() : DimTextColour(), std::max(2.0, g.knob * 0.2), Qt::SolidLine, Qt::RoundCap));
    // A negative radius points opposite the angle, so the bar crosses the centre with a short tail
    // behind it.
    painter.drawLine(Polar(g.centre, -g.knob * 0.55, a), Polar(g.centre, g.knob * 0.88, a));
}

void Selector::mousePressEvent(QMouseEvent* event)
{
    // Ignored events go on to the parent, so a display-only selector does not swallow clicks.
    if (!OperatorCanMove() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Taking focus on a click lets the arrow keys work afterwards.
    setFocus(Qt::MouseFocusReason);
    const int position = PositionAt(event->position());
    if (position >= 0)
        OperatorSet(position);
}

void Selector::keyPressEvent(QKeyEvent* event)
{
    if (!OperatorCanMove()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    // OperatorSet clamps, so Left at position 0 or Right at position 2 emits nothing.
    case Qt::Key_Down: OperatorSet(position_ - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Up: OperatorSet(position_ + 1); break;
    case Qt::Key_Home: OperatorSet(0); break;
    case Qt::Key_End: OperatorSet(PositionCount - 1); break;
    // Unhandled keys go to the base class and are not accepted, so other key handling still sees
    // them.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void Selector::focusInEvent(QFocusEvent* event)
{
    // Repaints so the focus ring appears or disappears.
    update();
    QWidget::focusInEvent(event);
}

void Selector::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace corvane
