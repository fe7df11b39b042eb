#pragma once
// Fuel tank level display: a tank drawn with its contents from 0 up to the maximum, quarter marks,
// and up to four caption lines under it (for example the percentage and the flow). The contents
// turn yellow below 30 % and red below 15 % of the maximum.
#include <QString>
#include <QWidget>
#include <array>

namespace corvane {

class TankSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int CaptionLines = 4;

    explicit TankSlider(QWidget* parent = nullptr);

    void SetMaximum(double maximum);
    double Maximum() const { return maximum_; }
    // Level as given; the drawing limits it to 0..maximum.
    void SetLevel(double level);
    double Level() const { return level_; }
    // Filled part of the tank, 0..1 (0 when the maximum is 0 or less).
    double FillFraction() const;

    // SetCaption writes the selected caption line (0..3, 0 after construction).
    void SelectCaptionLine(int line);
    int SelectedCaptionLine() const { return selectedLine_; }
    void SetCaption(const QString& text);
    QString Caption() const { return captions_[selectedLine_]; }
    void SetCaptionLine(int line, const QString& text);
    QString CaptionLine(int line) const;

    QSize sizeHint() const override { return {130, 240}; }
    QSize minimumSizeHint() const override { return {70, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double maximum_ = 100;
    double level_ = 0;
    int selectedLine_ = 0;
    std::array<QString, CaptionLines> captions_;
};

} // namespace corvane
