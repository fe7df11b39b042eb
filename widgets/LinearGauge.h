#pragma once
// Linear gauge that doubles as a lever. In input mode 2 the operator moves it with the mouse
// (click or drag on the track) or, when it has the focus, with the arrow keys (one step),
// PageUp/PageDown (ten steps) and Home/End; in input mode 0 it only displays. Its change signals
// report operator moves only: a value set by the program never raises them.
#include <QColor>
#include <QString>
#include <QWidget>

namespace corvane {

class LinearGauge : public QWidget {
    Q_OBJECT
public:
    static constexpr int DisplayOnly = 0;
    static constexpr int OperatorDrag = 2;

    explicit LinearGauge(QWidget* parent = nullptr);

    // Value, limited to the range. Never raises a signal.
    void SetValue(double value);
    double Value() const { return value_; }
    void SetMinimum(double minimum);
    double Minimum() const { return minimum_; }
    void SetMaximum(double maximum);
    double Maximum() const { return maximum_; }
    // Operator moves snap to multiples of the step counted from the minimum (0 = no snapping);
    // the keys move by one step (PageUp/PageDown by ten). Default 1.
    void SetStep(double step);
    double Step() const { return step_; }

    // 2 = the operator can move it, 0 = display only (any other value counts as display only).
    // A new gauge is display only, so nothing can move it before its window hands it over.
    void SetInputMode(int mode);
    int InputMode() const { return inputMode_; }
    bool OperatorCanMove() const { return inputMode_ == OperatorDrag; }

    void SetOrientation(Qt::Orientation orientation);
    Qt::Orientation Orientation() const { return orientation_; }
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetBarColour(const QColor& colour);
    QColor BarColour() const { return barColour_; }
    // Pattern of the value text at the end of the gauge ("##0"); empty hides the text.
    void SetValuePattern(const QString& pattern);
    QString ValueText() const;

    // Where the knob sits for a value, in widget coordinates (the middle of the track).
    QPointF PointForValue(double value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Every operator change: each step of a drag, a click on the track, a key step.
    void ValueChanged(double value);
    // End of an operator change: mouse release after a click or drag that changed the value,
    // and every key step.
    void ValueCommitted(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRectF TrackRect() const;
    double ValueAt(const QPointF& position) const;
    double Snap(double value) const;
    double Limit(double value) const;
    // Applies an operator value; emits ValueChanged when the value really changed.
    bool OperatorSet(double value);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 100;
    double step_ = 1;
    int inputMode_ = DisplayOnly;
    Qt::Orientation orientation_ = Qt::Vertical;
    QString caption_;
    QColor barColour_;
    QString valuePattern_ = "##0";
    bool dragging_ = false;
    bool dragChanged_ = false;
};

} // namespace corvane
