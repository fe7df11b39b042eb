/*
 * Provides shared colours, fonts, panel drawing and scale arithmetic for the instrument widgets.
 * Fonts derive from the widget's font with a pixel size of at least 6. NiceStep, MinorDivisions
 * and ScaleText together choose tick steps, minor divisions and tick label text.
 */
#include "widgets/InstrumentStyle.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "common/NumberText.h"

namespace corvane::InstrumentStyle {

QColor PanelColour() { return QColor(0x1b, 0x1e, 0x22); }
QColor FaceColour() { return QColor(0x10, 0x12, 0x15); }
QColor FaceEdgeColour() { return QColor(0x4a, 0x50, 0x58); }
QColor TextColour() { return QColor(0xf2, 0xf4, 0xf6); }
QColor DimTextColour() { return QColor(0x9a, 0xa3, 0xad); }
QColor GreenColour() { return QColor(0x22, 0xc5, 0x3e); }
QColor YellowColour() { return QColor(0xf5, 0xc5, 0x18); }
QColor RedColour() { return QColor(0xee, 0x2e, 0x2e); }
QColor NeedleColour(int needle) { return needle == 0 ? QColor(0xff, 0xff, 0xff) : QColor(0xff, 0x9a, 0x1f); }
QColor FocusColour() { return QColor(0x3d, 0xa5, 0xff); }

QFont SizedFont(const QWidget* widget, double pixelHeight, bool bold)
{
    QFont font = widget->font();
    // The pixel height is rounded to the nearest whole pixel, with a minimum of 6.
    font.setPixelSize(std::max(6, int(pixelHeight + 0.5)));
    font.setBold(bold);
    return font;
}

QFont FittedFont(const QWidget* widget, const QString& text, double pixelHeight, double maxWidth, bool bold)
{
    QFont font = SizedFont(widget, pixelHeight, bold);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    // The font shrinks in proportion to the overflow: text 200 wide at 20 px in a room of 100
    // drops to 10 px.
    if (width > maxWidth && maxWidth > 0)
        font.setPixelSize(std::max(6, int(font.pixelSize() * maxWidth / width)));
    return font;
}

QRectF DrawPanelFrame(QPainter& painter, const QRectF& rect, double radius)
{
    painter.save();
    QLinearGradient rim(rect.topLeft(), rect.bottomLeft());
    rim.setColorAt(0.0, QColor(0x5c, 0x63, 0x6c));
    rim.setColorAt(1.0, QColor(0x26, 0x2a, 0x2f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim);
    painter.drawRoundedRect(rect, radius, radius);
    // The rim is 4% of the shorter side, at least 1.5. The returned face rectangle is where
    // callers draw their content.
    const double inset = std::max(1.5, std::min(rect.width(), rect.height()) * 0.04);
    const QRectF face = rect.adjusted(inset, inset, -inset, -inset);
    painter.setBrush(FaceColour());
    painter.drawRoundedRect(face, std::max(0.0, radius - inset), std::max(0.0, radius - inset));
    painter.restore();
    return face;
}

void DrawFocusRing(QPainter& painter, const QRectF& rect, double radius)
{
    painter.save();
    QPen pen(FocusColour(), 1.5, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The ring is inset by half the pen width so the stroke stays inside rect.
    painter.drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}

// Tries 1, 2, 2.5 and 5 times a power of ten, then the same times the next decade. It returns the
// first step that gives at most maxCount intervals and divides the span into a whole number of at
// least four. Failing that it returns the first step within maxCount, or else the span itself. A
// span of 100 with maxCount 9 gives a magnitude of 10, where 10 makes 10 intervals and 20 makes 5,
// so 20 is chosen. A non-positive or non-finite span gives 1.
double NiceStep(double span, int maxCount)
{
    span = std::abs(span);
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / maxCount;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    static const double factors[] = {1, 2, 2.5, 5, 10, 20, 25, 50};
    double fallback = 0;
    for (double factor : factors) {
        const double step = factor * magnitude;
        const double count = span / step;
        if (count > maxCount + 1e-9)
            continue;
        if (fallback == 0)
            fallback = step;
        if (std::abs(count - std::round(count)) < 1e-6 && count >= 3.999)
            return step;
    }
    return fallback > 0 ? fallback : span;
}

int MinorDivisions(double step)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    const double leading = step / magnitude;
    // A step with leading digit 2, such as 20 or 0.2, gets 4 minor divisions; every other step,
    // including 2.5, gets 5.
    return std::abs(leading - 2) < 1e-6 ? 4 : 5;
}

QString ScaleText(double value, double step)
{
    // Values are rounded to a hundredth of the step's decade, so that floating error does not show
    // in tick labels. Values closer to zero than half that unit print as 0.
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)) - 2);
    double rounded = std::round(value / magnitude) * magnitude;
    if (std::abs(rounded) < magnitude / 2)
        rounded = 0;
    return GeneralNumber(rounded);
}

double Clamp(double value, double bound1, double bound2)
{
    const double low = std::min(bound1, bound2);
    const double high = std::max(bound1, bound2);
    return std::clamp(value, low, high);
}

} // namespace corvane::InstrumentStyle
