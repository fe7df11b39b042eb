/*
 * Draws a fuel tank gauge whose state is only a maximum, a level and four caption strings; each
 * setter stores its value and repaints. paintEvent lays everything out from the face rect that
 * DrawPanelFrame returns. It derives a text height, keeps room at the bottom for the non-empty
 * captions and places the tank above them. The fill height comes from FillFraction, and its colour
 * is chosen by thresholds.
 */
#include "widgets/TankSlider.h"

#include "widgets/InstrumentStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace corvane {

using namespace InstrumentStyle;

TankSlider::TankSlider(QWidget* parent)
    : QWidget(parent)
{
    // Grows vertically with the layout, which suits the tall tank.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void TankSlider::SetMaximum(double maximum)
{
    // Non-finite values are ignored. A zero or negative maximum is kept and draws an empty tank.
    if (!std::isfinite(maximum))
        return;
    maximum_ = maximum;
    update();
}

void TankSlider::SetLevel(double level)
{
    // The level is stored unclamped, so Level() returns what was set.
    if (!std::isfinite(level))
        return;
    level_ = level;
    update();
}

double TankSlider::FillFraction() const
{
    // Written as a negation so that zero and negative maximums both give 0. Example: a level of 30
    // with a maximum of 120 gives 0.25, and 150 with 100 gives 1.
    if (!(maximum_ > 0))
        return 0;
    return Clamp(level_ / maximum_, 0.0, 1.0);
}

void TankSlider::SelectCaptionLine(int line)
{
    if (line >= 0 && line < CaptionLines)
        selectedLine_ = line;
}

void TankSlider::SetCaption(const QString& text) { SetCaptionLine(selectedLine_, text); }

void TankSlider::SetCaptionLine(int line, const QString& text)
{
    // Out-of-range lines are ignored, and unchanged text skips the repaint.
    if (line < 0 || line >= CaptionLines || captions_[line] == text)
        return;
    captions_[line] = text;
    update();
}

QString TankSlider::CaptionLine(int line) const
{
    return line >= 0 && line < CaptionLines ? captions_[line] : QString();
}

void TankSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF face = DrawPanelFrame(painter, rect(), std::min(width(), height()) * 0.07);
    // Example: a face of 120 by 230 gives min(13.2, 12.65) = 12.65.
    const double textH = std::max(8.0, std::min(face.width() * 0.11, face.height() * 0.055));

    int usedLines = 0;
    for (const QString& line : captions_)
        usedLines += line.isEmpty() ? 0 : 1;
    // Empty lines take no room, so the tank grows taller and the later lines move up.
    const double captionsH = usedLines * textH * 1.45 + textH * 0.4;

    // Tank body.
    const double margin = face.width() * 0.1;
    const QRectF tank(face.left() + face.width() * 0.3, face.top() + margin, face.width() * 0.45,
                      std::max(10.0, face.height() - captionsH - margin * 1.6));
    const double radius = tank.width() * 0.18;
    QPainterPath shape;
    shape.addRoundedRect(tank, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x07, 0x08, 0x0a));
    painter.drawPath(shape);

    const double fraction = FillFraction();
    // Red below 0.15, yellow from 0.15 up to 0.30, green from 0.30 up; a fraction of 0.2 draws
    // yellow.
    const QColor fuel = fraction < 0.15 ? RedColour() : fraction < 0.30 ? YellowColour() : GreenColour();
    if (fraction > 0) {
        const QRectF filled(tank.left(), tank.bottom() - tank.height() * fraction, tank.width(), tank.height() * fraction);
        QLinearGradient gradient(tank.topLeft(), tank.topRight());
        gradient.setColorAt(0, fuel.darker(160));
        gradient.setColorAt(0.4, fuel);
        gradient.setColorAt(1, fuel.darker(190));
        painter.save();
        // Clipping to the rounded outline keeps the fill inside the tank's corners. save and
        // restore drop the clip before the rim is drawn.
        painter.setClipPath(shape);
        painter.fillRect(filled, gradient);
        painter.setPen(QPen(fuel.lighter(150), std::max(1.0, tank.width() * 0.03)));
        // A lighter line marks the surface of the contents.
        painter.drawLine(filled.topLeft(), filled.topRight());
        painter.restore();
    }
    // Glass rim and a light reflection.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(FaceEdgeColour().lighter(130), std::max(1.2, tank.width() * 0.04)));
    painter.drawPath(shape);
    painter.setPen(QPen(QColor(255, 255, 255, 40), std::max(1.0, tank.width() * 0.06), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(tank.left() + tank.width() * 0.18, tank.top() + radius),
                     QPointF(tank.left() + tank.width() * 0.18, tank.bottom() - radius));

    // Quarter marks on the left: E, 1/4, 1/2, 3/4, F.
    static const char* marks[] = {"E", "\u00BC", "\u00BD", "\u00BE", "F"};
    painter.setFont(SizedFont(this, textH * 0.95, true));
    for (int i = 0; i <= 4; ++i) {
        // Mark 0 (E) lies on the tank bottom and mark 4 (F) on its top, a quarter of the height
        // apart; E is drawn red.
        const double y = tank.bottom() - tank.height() * i / 4.0;
        painter.setPen(QPen(TextColour(), std::max(1.0, textH * 0.12)));
        painter.drawLine(QPointF(tank.left() - face.width() * 0.07, y), QPointF(tank.left() - face.width() * 0.015, y));
        painter.setPen(i == 0 ? RedColour() : TextColour());
        painter.drawText(QRectF(face.left(), y - textH, tank.left() - face.width() * 0.08 - face.left(), 2 * textH),
                         Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(marks[i]));
    }

    // Caption lines.
    double y = tank.bottom() + margin * 0.6;
    for (int line = 0; line < CaptionLines; ++line) {
        if (captions_[line].isEmpty())
            continue;
        const bool main = line == 1;
        painter.setPen(main ? TextColour() : DimTextColour().lighter(120));
        painter.setFont(FittedFont(this, captions_[line], main ? textH * 1.2 : textH, face.width() * 0.94, main));
        painter.drawText(QRectF(face.left(), y, face.width(), textH * 1.45), Qt::AlignCenter, captions_[line]);
        y += textH * 1.45;
    }
}

} // namespace corvane
