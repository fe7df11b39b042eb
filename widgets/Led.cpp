/*
 * Paints a round indicator lamp as a grey bezel ring, a lens filled with a radial gradient in the
 * current colour, and a soft white highlight. The setters only store state and ask for a repaint;
 * paintEvent derives the whole picture at paint time from on_, onColour_ and offColour_, so the
 * order in which colours and state are set does not matter.
 */
#include "widgets/Led.h"

#include "widgets/InstrumentStyle.h"

#include <QPainter>
#include <QRadialGradient>

namespace corvane {

Led::Led(QWidget* parent)
    : QWidget(parent)
    , onColour_(InstrumentStyle::GreenColour())
{
    // A fixed size policy keeps the lamp at its size hint instead of stretching with the layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Led::SetOn(bool on)
{
    // An unchanged state returns early, so repeated calls cause no repaint.
    if (on == on_)
        return;
    on_ = on;
    update();
}

void Led::SetOnColour(const QColor& colour)
{
    onColour_ = colour;
    update();
}

void Led::SetOffColour(const QColor& colour)
{
    offColour_ = colour;
    update();
}

QColor Led::OffColour() const
{
    // A default-constructed QColor is invalid, so offColour_ counts as set only after SetOffColour
    // got a valid colour.
    if (offColour_.isValid())
        return offColour_;
    // darker(420) divides the brightness by 4.2; for example, a value of 210 becomes 50.
    QColor dark = onColour_.darker(420);
    return dark;
}

void Led::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QPointF c(width() / 2.0, height() / 2.0);
    // The smaller side keeps the lamp round in a non-square widget, and the half-pixel inset keeps
    // the antialiased edge inside it; for example, 30×24 gives r = 11.5.
    const double r = side / 2.0 - 0.5;

    // Bezel ring.
    QLinearGradient ring(c - QPointF(0, r), c + QPointF(0, r));
    ring.setColorAt(0, QColor(0x60, 0x66, 0x6e));
    ring.setColorAt(1, QColor(0x18, 0x1a, 0x1d));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(c, r, r);

    // Lens: a lit lamp glows from the centre, an unlit one is a dark dome.
    const double lens = r * 0.78;
    const QColor colour = CurrentColour();
    // The gradient centre sits up and to the left of the lens, so the lamp looks lit from that
    // side.
    QRadialGradient glow(c - QPointF(lens * 0.25, lens * 0.25), lens * 1.2);
    if (on_) {
        glow.setColorAt(0.0, colour.lighter(170));
        glow.setColorAt(0.45, colour);
        glow.setColorAt(1.0, colour.darker(160));
    } else {
        glow.setColorAt(0.0, colour.lighter(150));
        glow.setColorAt(1.0, colour.darker(150));
    }
    painter.setBrush(glow);
    // The outline width grows with the radius but never drops below 0.8 pixels.
    painter.setPen(QPen(QColor(0, 0, 0, 180), std::max(0.8, r * 0.06)));
    painter.drawEllipse(c, lens, lens);

    // Highlight.
    QRadialGradient shine(c - QPointF(lens * 0.35, lens * 0.4), lens * 0.5);
    shine.setColorAt(0, QColor(255, 255, 255, on_ ? 190 : 90));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shine);
    painter.drawEllipse(c - QPointF(lens * 0.3, lens * 0.35), lens * 0.45, lens * 0.35);
}

} // namespace corvane
