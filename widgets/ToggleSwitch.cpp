/*
 * Paints and drives a two-state switch drawn either as a lever or as a lit push button, as the
 * style field selects. Each setter stores its value and schedules a repaint. Only OperatorToggle
 * flips the state and emits the signals; it is reached from a left click released inside the
 * widget or from Space, Return or Enter. The pressed flag links the mouse handlers to the button
 * painter, which darkens the cap while it is set.
 */
#include "widgets/ToggleSwitch.h"

#include "widgets/InstrumentStyle.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace corvane {

using namespace InstrumentStyle;

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QWidget(parent)
{
    // StrongFocus lets both Tab and a click give focus, which keyPressEvent needs for keyboard
    // toggling.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ToggleSwitch::SetOn(bool on)
{
    // An unchanged state skips the repaint; neither path emits a signal, unlike OperatorToggle.
    if (on == on_)
        return;
    on_ = on;
    update();
}

void ToggleSwitch::SetStyle(Style style)
{
    style_ = style;
    // The size hints depend on the style, so layouts must be told to ask for them again.
    updateGeometry();
    update();
}

void ToggleSwitch::SetCaption(const QString& caption)
{
    // The accessible name follows the caption only while it is empty or still equal to the
    // previous caption, so a name set elsewhere is kept.
    if (accessibleName().isEmpty() || accessibleName() == caption_)
        setAccessibleName(caption);
    caption_ = caption;
    update();
}

void ToggleSwitch::SetOnText(const QString& text)
{
    onText_ = text;
    update();
}

void ToggleSwitch::SetOffText(const QString& text)
{
    offText_ = text;
    update();
}

// The button is wide and short (150 by 52) and the lever square (110 by 110); the minimum sizes
// keep those shapes at roughly half.
QSize ToggleSwitch::sizeHint() const { return style_ == Style::Button ? QSize(150, 52) : QSize(110, 110); }
QSize ToggleSwitch::minimumSizeHint() const { return style_ == Style::Button ? QSize(70, 28) : QSize(60, 60); }

void ToggleSwitch::SetOffKeyHint(const QString& key)
{
    offKeyHint_ = key;
    // The tooltip joins the current off text with the key, e.g. "OFF: F5"; it is built here only,
    // and SetOffText does not rebuild it.
    setToolTip(key.isEmpty() ? QString() : offText_ + QStringLiteral(": ") + key);
    update();
}

void ToggleSwitch::OperatorToggle()
{
    on_ = !on_;
    // Only operator toggles refresh the accessible description; SetOn leaves it unchanged.
    setAccessibleDescription(StateText());
    update();
    // The state is already flipped and repainted when these fire, so a Clicked handler sees the
    // new IsOn().
    Q_EMIT Toggled(on_);
    Q_EMIT Clicked();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (style_ == Style::Button)
        PaintButton(painter);
    else
        PaintLever(painter);
    // Drawn last, a translucent dark wash over the whole widget marks it disabled on top of either
    // style.
    if (!isEnabled())
        painter.fillRect(rect(), QColor(0x1b, 0x1e, 0x22, 120));
}

void ToggleSwitch::PaintLever(QPainter& painter)
{
    // The corner radius is 8 percent of the smaller side, e.g. about 8.8 px for a 110 by 110
    // widget.
    const QRectF face = DrawPanelFrame(painter, rect(), std::min(width(), height()) * 0.08);
    if (hasFocus())
        DrawFocusRing(painter, face.adjusted(1, 1, -1, -1), std::min(width(), height()) * 0.06);
    // Text height, margins and lever size all scale from the face's smaller side, so the drawing
    // keeps its proportions at any size.
    const double unit = std::min(face.width(), face.height());
    const double textH = unit * 0.13;
    double top = face.top() + unit * 0.06;
    if (!caption_.isEmpty()) {
        painter.setPen(TextColour());
        painter.setFont(FittedFont(this, caption_, textH, face.width() * 0.92, true));
        painter.drawText(QRectF(face.left(), top, face.width(), textH * 1.4), Qt::AlignCenter, caption_);
        // The caption row is 1.4 text heights tall plus a little spacing; without a caption the
        // body starts right at the top margin.
        top += textH * 1.5;
    }
    const QRectF body(face.left(), top, face.width(), face.bottom() - top);
    // The lever is bounded by 55 percent of the body's width and 90 percent of its height,
    // whichever is smaller.
    const double size = std::min(body.width() * 0.55, body.height() * 0.9);
    const QPointF nut(body.left() + body.width() * 0.32, body.center().y());

    // On and off texts: the active one lit, the other dim.
    painter.setFont(SizedFont(this, textH * 1.05, true));
    // The column starts just past the nut's reach; the on text fills its top 45 percent and the
    // off text its bottom 45 percent, matching the lever's up and down.
    const QRectF textColumn(nut.x() + size * 0.42, body.top(), body.right() - nut.x() - size * 0.42 - unit * 0.04, body.height());
    painter.setPen(on_ ? GreenColour() : DimTextColour().darker(150));
    painter.drawText(QRectF(textColumn.left(), textColumn.top(), textColumn.width(), textColumn.height() * 0.45),
                     Qt::AlignLeft | Qt::AlignVCenter, onText_);
    painter.setPen(on_ ? DimTextColour().darker(150) : TextColour());
    painter.drawText(QRectF(textColumn.left(), textColumn.top() + textColumn.height() * 0.55, textColumn.width(), textColumn.height() * 0.45),
                     Qt::AlignLeft | Qt::AlignVCenter, offText_);

    // Mounting nut.
    const double nutR = size * 0.26;
    QRadialGradient metal(nut - QPointF(nutR * 0.3, nutR * 0.3), nutR * 1.3);
    metal.setColorAt(0, QColor(0xc8, 0xcd, 0xd3));
    metal.setColorAt(1, QColor(0x44, 0x49, 0x4f));
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.setBrush(metal);
    painter.drawEllipse(nut, nutR, nutR);

    // Bat handle, pointing up when on.
    const double direction = on_ ? -1 : 1;
    const double length = size * 0.48;
    const QPointF tip(nut.x(), nut.y() + direction * length);
    QPainterPath bat;
    // The bat widens from 0.56 nut radii at the nut to 0.84 at the tip, where a ball of about half
    // the nut's radius caps it.
    bat.moveTo(nut.x() - nutR * 0.28, nut.y());
    bat.lineTo(tip.x() - nutR * 0.42, tip.y());
    bat.lineTo(tip.x() + nutR * 0.42, tip.y());
    bat.lineTo(nut.x() + nutR * 0.28, nut.y());
    bat.closeSubpath();
    QLinearGradient chrome(QPointF(nut.x() - nutR, 0), QPointF(nut.x() + nutR, 0));
    chrome.setColorAt(0, QColor(0x8a, 0x90, 0x97));
    chrome.setColorAt(0.45, QColor(0xf4, 0xf6, 0xf8));
    chrome.setColorAt(1, QColor(0x6a, 0x70, 0x77));
    painter.setBrush(chrome);
    painter.drawPath(bat);
    painter.drawEllipse(tip, nutR * 0.48, nutR * 0.48);
}

void ToggleSwitch::PaintButton(QPainter& painter)
{
    const double radius = std::min(width(), height()) * 0.18;
    const QRectF face = DrawPanelFrame(painter, rect(), radius);
    // The cap is inset on all four sides by 8 percent of the face height, leaving the frame
    // visible as a bezel.
    const QRectF cap = face.adjusted(face.height() * 0.08, face.height() * 0.08, -face.height() * 0.08, -face.height() * 0.08);
    const QColor lamp = on_ ? GreenColour() : RedColour();
    QLinearGradient fill(cap.topLeft(), cap.bottomLeft());
    const bool down = pressed_;
    fill.setColorAt(0, down ? QColor(0x20, 0x23, 0x27) : QColor(0x3a, 0x40, 0x47));
    fill.setColorAt(1, down ? QColor(0x30, 0x35, 0x3b) : QColor(0x22, 0x26, 0x2b));
    // The cap's border is the state lamp, at least 1.5 px wide.
    painter.setPen(QPen(lamp, std::max(1.5, face.height() * 0.06)));
    painter.setBrush(fill);
    painter.drawRoundedRect(cap, radius * 0.7, radius * 0.7);
    if (hasFocus())
        DrawFocusRing(painter, cap.adjusted(-2, -2, 2, 2), radius * 0.8);
    // The caption replaces the state text only when that text is empty.
    const QString text = !caption_.isEmpty() && StateText().isEmpty() ? caption_ : StateText();
    painter.setPen(TextColour());
    const bool hint = !on_ && !offKeyHint_.isEmpty();
    // With a key hint, the main text is lifted by the bottom 22 percent of the cap, which the hint
    // then occupies.
    const QRectF textRect = hint ? cap.adjusted(0, 0, 0, -cap.height() * 0.22) : cap;
    painter.setFont(FittedFont(this, text, cap.height() * 0.4, cap.width() * 0.88, true));
    painter.drawText(textRect, Qt::AlignCenter, text);
    if (hint) {
        painter.setPen(TextColour().darker(130));
        painter.setFont(FittedFont(this, offKeyHint_, cap.height() * 0.22, cap.width() * 0.4, false));
        painter.drawText(cap.adjusted(0, 0, 0, -cap.height() * 0.06), Qt::AlignHCenter | Qt::AlignBottom, offKeyHint_);
    }
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    // Taking focus on press shows the focus ring and routes later keys here.
    setFocus(Qt::MouseFocusReason);
    update();
    event->accept();
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press that started here and a release inside the rect; dragging out
    // before releasing cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // pressed_ is cleared in every case, before toggling, so the next paint shows the cap
    // released.
    pressed_ = false;
    update();
    event->accept();
    if (click)
        OperatorToggle();
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        OperatorToggle();
        return;
    default:
        // Other keys go to QWidget, which passes them on to the parent.
        QWidget::keyPressEvent(event);
    }
}

void ToggleSwitch::focusInEvent(QFocusEvent* event)
{
    // Repainting is needed because both painters draw the focus ring only while hasFocus() holds.
    update();
    QWidget::focusInEvent(event);
}

void ToggleSwitch::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace corvane
