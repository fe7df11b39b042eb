/*
 * Draws text as a row of slanted seven-segment cells inside an instrument frame. SetText stores
 * the string; Cells turns each character into a segment mask through SegmentsOf and folds points
 * and commas into the cell before them; paintEvent then scales the cells to fit the face and draws
 * every segment, either lit or faint. A left-button press followed by a release inside the widget
 * emits Clicked.
 */
#include "widgets/NumLed.h"

#include "common/NumberText.h"
#include "widgets/InstrumentStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {
// One bit per segment, so a cell's mask is the OR of its lit segments.
enum Segment { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };
constexpr double Slant = 0.10; // italic lean of the digits, x shift per unit of height
} // namespace

NumLed::NumLed(QWidget* parent)
    : QWidget(parent)
    , digitColour_(QColor(0x3c, 0xf0, 0x5a))
{
    // The height is fixed while the width follows the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void NumLed::SetValue(double value)
{
    SetText(GeneralNumber(value));
}

// The value is parsed back from the shown text, so it reflects SetText as well as SetValue.
double NumLed::Value() const { return LeadingNumber(text_); }

void NumLed::SetText(const QString& text)
{
    // Identical text returns early without a repaint.
    if (text == text_)
        return;
    text_ = text;
    setAccessibleDescription(text);
    update();
}

void NumLed::SetDigitColour(const QColor& colour)
{
    digitColour_ = colour;
    update();
}

void NumLed::SetDigitCount(int count)
{
    // At least one cell is always kept.
    digitCount_ = std::max(1, count);
    updateGeometry();
    update();
}

int NumLed::SegmentsOf(QChar character)
{
    switch (character.unicode()) {
    // Letters that share a digit's shape reuse its mask; for example, 'O' lights like '0'.
    case '0': case 'O': case 'D': return A | B | C | D | E | F;
    case '1': case 'I': return B | C;
    case '2': case 'Z': case 'z': return A | B | G | E | D;
    case '3': return A | B | G | C | D;
    case '4': return F | G | B | C;
    case '5': case 'S': case 's': return A | F | G | C | D;
    case '6': return A | F | G | E | D | C;
    case '7': return A | B | C;
    case '8': case 'B': return A | B | C | D | E | F | G;
    case '9': case 'g': return A | B | C | D | F | G;
    case '-': return G;
    case '_': return D;
    case 'A': case 'a': return A | B | C | E | F | G;
    case 'b': return C | D | E | F | G;
    case 'C': return A | D | E | F;
    case 'c': return D | E | G;
    case 'd': return B | C | D | E | G;
    case 'E': case 'e': return A | D | E | F | G;
    case 'F': case 'f': return A | E | F | G;
    case 'H': return B | C | E | F | G;
    case 'h': return C | E | F | G;
    case 'i': return C;
    case 'J': case 'j': return B | C | D;
    case 'L': case 'l': return D | E | F;
    case 'n': case 'N': return C | E | G;
    case 'o': return C | D | E | G;
    case 'P': case 'p': return A | B | E | F | G;
    case 'r': case 'R': return E | G;
    case 't': case 'T': return D | E | F | G;
    case 'U': return B | C | D | E | F;
    case 'u': case 'v': return C | D | E;
    case 'y': case 'Y': return B | C | D | F | G;
    case '=': return D | G;
    case '\'': return F;
    case '"': return B | F;
    // Any other character, a space included, gives a blank cell.
    default: return 0;
    }
}

QList<NumLed::Cell> NumLed::Cells() const
{
    QList<Cell> cells;
    for (QChar ch : text_) {
        // A point goes onto the previous cell unless there is none or that cell already has one;
        // then a blank cell carries it. So "1..2" gives the cells "1.", " ." and "2".
        if (ch == '.' || ch == ',') {
            if (cells.isEmpty() || cells.last().point)
                cells.append(Cell{});
            cells.last().point = true;
            continue;
        }
        cells.append(Cell{SegmentsOf(ch), false});
    }
    // Blank cells are added on the left, which right-aligns the text; for example, "12" in 6 cells
    // gives 4 blanks and then 1 and 2. A longer text keeps all its cells.
    while (cells.size() < digitCount_)
        cells.prepend(Cell{});
    return cells;
}

QSize NumLed::sizeHint() const { return {int(digitCount_ * 26 + 18), 48}; }
QSize NumLed::minimumSizeHint() const { return {int(digitCount_ * 11 + 8), 22}; }

void NumLed::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = InstrumentStyle::DrawPanelFrame(painter, rect(), std::min(width(), height()) * 0.12);
    painter.fillRect(face.adjusted(1, 1, -1, -1), QColor(0x05, 0x06, 0x07));

    const QList<Cell> cells = Cells();
    const int n = int(cells.size());
    double cellH = face.height() * 0.74;
    double cellW = cellH * 0.52;
    double gap = cellW * 0.32;
    // The available width leaves room for the slant overhang of cellH·Slant.
    const double available = face.width() * 0.94 - cellH * Slant;
    const double needed = n * cellW + (n - 1) * gap;
    // When the row does not fit, all three sizes shrink by the same factor so the digits keep
    // their shape. A face 40 high gives cells 15.39 wide with gaps of 4.93, so 6 cells need about
    // 117 pixels.
    if (needed > available && needed > 0) {
        const double k = available / needed;
        cellH *= k;
        cellW *= k;
        gap *= k;
    }
    const double t = std::max(1.2, cellW * 0.19); // segment thickness
    const double top = face.center().y() - cellH / 2;
    // The row ends 3% of the face width plus half the slant before the right edge.
    double x = face.right() - face.width() * 0.03 - cellH * Slant * 0.5 - (n * cellW + (n - 1) * gap);

    QColor lit = digitColour_;
    QColor unlit = digitColour_;
    // Unlit segments use the same colour at alpha 30.
    unlit.setAlpha(30);

    // Segment outline in cell coordinates (0..w, 0..h), slanted afterwards.
    auto slant = [&](double px, double py, double left) {
        // x is shifted by (cellH − py)·Slant, so the bottom of a cell stays put and its top leans
        // right by cellH·0.1.
        return QPointF(left + px + (cellH - py) * Slant, top + py);
    };
    auto segmentPath = [&](int segment, double left) {
        // Each segment is a hexagon with pointed ends, shortened by s at both ends so neighbouring
        // segments do not touch.
        const double w = cellW, h = cellH, m = h / 2, s = t * 0.15; // s = gap between segments
        QPolygonF poly;
        auto horizontal = [&](double y) {
            poly << slant(t / 2 + s, y, left) << slant(t + s, y - t / 2, left) << slant(w - t - s, y - t / 2, left)
                 << slant(w - t / 2 - s, y, left) << slant(w - t - s, y + t / 2, left) << slant(t + s, y + t / 2, left);
        };
        auto vertical = [&](double xx, double y1, double y2) {
            poly << slant(xx, y1 + s, left) << slant(xx + t / 2, y1 + t / 2 + s, left) << slant(xx + t / 2, y2 - t / 2 - s, left)
                 << slant(xx, y2 - s, left) << slant(xx - t / 2, y2 - t / 2 - s, left) << slant(xx - t / 2, y1 + t / 2 + s, left);
        };
        switch (segment) {
        case A: horizontal(t / 2); break;
        case B: vertical(w - t / 2, t / 2, m); break;
        case C: vertical(w - t / 2, m, h - t / 2); break;
        case D: horizontal(h - t / 2); break;
        case E: vertical(t / 2, m, h - t / 2); break;
        case F: vertical(t / 2, t / 2, m); break;
        case G: horizontal(m); break;
        }
        return poly;
    };

    painter.setPen(Qt::NoPen);
    for (const Cell& cell : cells) {
        for (int segment : {A, B, C, D, E, F, G}) {
            painter.setBrush((cell.segments & segment) ? lit : unlit);
            painter.drawPolygon(segmentPath(segment, x));
        }
        painter.setBrush(cell.point ? lit : unlit);
        // The decimal point sits in the gap right of the cell, near its bottom.
        const QPointF dot = slant(cellW + gap * 0.5, cellH - t * 0.6, x);
        painter.drawEllipse(dot, t * 0.62, t * 0.62);
        x += cellW + gap;
    }
}

void NumLed::mousePressEvent(QMouseEvent* event)
{
    // Only a left-button press arms a click, but every press is accepted so that its release comes
    // here too.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void NumLed::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs both press and release with the left button and the release inside the widget,
    // so dragging off cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        Q_EMIT Clicked();
}

} // namespace corvane
