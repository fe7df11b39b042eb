#pragma once
// Two-state switch: a toggle lever (up = on) with the on and off texts beside it, or a latching
// push button that shows the text of its state. A click or Space/Return when focused flips the
// state and then raises Toggled and Clicked; SetOn from the program raises nothing.
#include <QString>
#include <QWidget>

namespace corvane {

class ToggleSwitch : public QWidget {
    Q_OBJECT
public:
    enum class Style { Lever, Button };

    explicit ToggleSwitch(QWidget* parent = nullptr);

    void SetOn(bool on);
    bool IsOn() const { return on_; }

    void SetStyle(Style style);
    Style GetStyle() const { return style_; }
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetOnText(const QString& text);
    QString OnText() const { return onText_; }
    void SetOffText(const QString& text);
    QString OffText() const { return offText_; }
    QString StateText() const { return on_ ? onText_ : offText_; }
    // A key drawn small in the corner of the button while it shows its off text.
    void SetOffKeyHint(const QString& key);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void Toggled(bool on); // operator changes only
    void Clicked();        // after an operator click has flipped the state

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OperatorToggle();
    void PaintLever(QPainter& painter);
    void PaintButton(QPainter& painter);

    bool on_ = false;
    bool pressed_ = false;
    Style style_ = Style::Lever;
    QString caption_;
    QString onText_ = QStringLiteral("ON");
    QString offText_ = QStringLiteral("OFF");
    QString offKeyHint_;
};

} // namespace corvane
