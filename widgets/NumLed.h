#pragma once
// Seven-segment number display. Shows a number (SetValue) or any text (SetText) right-aligned in
// a row of digit cells; digits, minus, blank and the letters a seven-segment cell can form are
// drawn as segments, a point or comma lights the decimal point of the cell before it. Unlit
// segments stay faintly visible as on a real display.
#include <QColor>
#include <QString>
#include <QWidget>

namespace corvane {

class NumLed : public QWidget {
    Q_OBJECT
public:
    explicit NumLed(QWidget* parent = nullptr);

    void SetValue(double value);
    // The displayed text read back as a number ("." decimal point, leading blanks ignored,
    // 0 when it does not start with a number).
    double Value() const;
    void SetText(const QString& text);
    QString Text() const { return text_; }

    void SetDigitColour(const QColor& colour);
    QColor DigitColour() const { return digitColour_; }
    // Number of digit cells; longer texts get as many cells as they need. Default 6.
    void SetDigitCount(int count);
    int DigitCount() const { return digitCount_; }

    // Segments lit for one character, bits 0..6 = segments a..g (a top, then clockwise, g middle).
    static int SegmentsOf(QChar character);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Cell {
        int segments = 0;
        bool point = false;
    };
    QList<Cell> Cells() const;

    QString text_;
    QColor digitColour_;
    int digitCount_ = 6;
    bool pressed_ = false;
};

} // namespace corvane
