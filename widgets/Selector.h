#pragma once
// Three-position rotary selector (positions 0, 1, 2 from left to right, each with a caption).
// In input mode 2 the operator turns it by clicking a position or with the arrow keys when it has
// the focus; in input mode 0 it only displays. PositionChanged reports operator turns only.
#include <QString>
#include <QWidget>
#include <array>

namespace corvane {

class Selector : public QWidget {
    Q_OBJECT
public:
    static constexpr int PositionCount = 3;
    static constexpr int DisplayOnly = 0;
    static constexpr int OperatorDrag = 2;

    explicit Selector(QWidget* parent = nullptr);

    // Position limited to 0..2. Never raises a signal.
    void SetPosition(int position);
    int Position() const { return position_; }

    // 2 = the operator can turn it, 0 = display only (the mode of a new selector).
    void SetInputMode(int mode);
    int InputMode() const { return inputMode_; }
    bool OperatorCanMove() const { return inputMode_ == OperatorDrag; }

    void SetPositionCaption(int position, const QString& caption);
    QString PositionCaption(int position) const;
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

    // Centre of a position's caption, in widget coordinates.
    QPointF PointForPosition(int position) const;

    QSize sizeHint() const override { return {160, 120}; }
    QSize minimumSizeHint() const override { return {90, 70}; }

Q_SIGNALS:
    void PositionChanged(int position); // operator changes only

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Geometry {
        QPointF centre;
        double knob = 0;
        double textHeight = 0;
    };
    Geometry Layout() const;
    static double AngleOf(int position);
    int PositionAt(const QPointF& point) const;
    void OperatorSet(int position);

    int position_ = 0;
    int inputMode_ = DisplayOnly;
    std::array<QString, PositionCount> captions_{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    QString caption_;
};

} // namespace corvane
