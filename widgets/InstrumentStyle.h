#pragma once
// Shared look of the instrument widgets: the dark panel colours, the bezel and face of a dial and
// fonts sized from the widget instead of fixed pixel sizes, so the instruments scale with the
// window and stay sharp on high-density screens.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace corvane::InstrumentStyle {

QColor PanelColour();       // window background behind the instruments
QColor FaceColour();        // dial and display face
QColor FaceEdgeColour();    // lighter rim of a face
QColor TextColour();        // numerals and captions
QColor DimTextColour();     // secondary texts
QColor GreenColour();
QColor YellowColour();
QColor RedColour();
QColor NeedleColour(int needle); // needle 0 white, needle 1 amber
QColor FocusColour();       // focus ring of widgets that take input

// Font of the widget's family with the given height in logical pixels (never below 6).
QFont SizedFont(const QWidget* widget, double pixelHeight, bool bold = false);

// As SizedFont, made smaller where needed so that the text fits into maxWidth.
QFont FittedFont(const QWidget* widget, const QString& text, double pixelHeight, double maxWidth, bool bold = false);

// Rounded bezel with a dark face inside; returns the face rectangle.
QRectF DrawPanelFrame(QPainter& painter, const QRectF& rect, double radius);

// Dotted ring around a focused input widget.
void DrawFocusRing(QPainter& painter, const QRectF& rect, double radius);

// Distance between numbered ticks for a scale of the given span: a round step (1, 2, 2.5 or 5
// times a power of ten) giving at most maxCount intervals, preferring one that divides the span.
double NiceStep(double span, int maxCount = 10);

// Minor divisions between two numbered ticks of the given step (4 for steps of 2, else 5).
int MinorDivisions(double step);

// Text of a scale numeral, rounded to the precision of the step (no "0.30000000000000004").
QString ScaleText(double value, double step);

// Value limited to the closed range between the two bounds, in either order.
double Clamp(double value, double bound1, double bound2);

} // namespace corvane::InstrumentStyle
