#pragma once
// Round indicator lamp with an "on" and an "off" colour. By default the off colour is a dark
// shade of the on colour, so an unlit lamp still shows which colour it would light up in.
#include <QColor>
#include <QWidget>

namespace corvane {

class Led : public QWidget {
    Q_OBJECT
public:
    explicit Led(QWidget* parent = nullptr);

    void SetOn(bool on);
    bool IsOn() const { return on_; }
    void Toggle() { SetOn(!on_); }

    void SetOnColour(const QColor& colour);
    QColor OnColour() const { return onColour_; }
    // An invalid colour goes back to the dark shade of the on colour.
    void SetOffColour(const QColor& colour);
    QColor OffColour() const;
    QColor CurrentColour() const { return on_ ? onColour_ : OffColour(); }

    QSize sizeHint() const override { return {24, 24}; }
    QSize minimumSizeHint() const override { return {12, 12}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
    QColor onColour_;
    QColor offColour_;
};

} // namespace corvane
