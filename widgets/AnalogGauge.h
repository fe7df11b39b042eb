#pragma once
// Round analog gauge: a 270 degree scale with numbered ticks, up to three coloured bands, one or
// two needles (each with its caption), a caption with the units and a digital readout of the
// first needle. A value outside the scale is kept as given (Value() returns it) while the needle
// rests on the end stop and the readout turns red.
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>

namespace corvane {

class AnalogGauge : public QWidget {
    Q_OBJECT
public:
    static constexpr int NeedleSlots = 2;
    static constexpr int BandSlots = 3;

    explicit AnalogGauge(QWidget* parent = nullptr);

    // Needles. SetValue/Value work on the selected needle (0 after construction).
    void SelectNeedle(int needle);
    int SelectedNeedle() const { return selectedNeedle_; }
    void SetValue(double value);
    double Value() const;
    void SetNeedleValue(int needle, double value);
    double NeedleValue(int needle) const;
    // Value the needle points at: the needle's value limited to the scale.
    double DisplayedValue(int needle) const;
    void SetNeedleCount(int count); // 1 or 2
    int NeedleCount() const { return needleCount_; }
    void SetNeedleCaption(int needle, const QString& caption);
    QString NeedleCaption(int needle) const;

    // Scale.
    void SetScaleMax(double maximum);
    double ScaleMax() const { return scaleMax_; }
    void SetScaleMin(double minimum);
    double ScaleMin() const { return scaleMin_; }
    // Distance between numbered ticks; 0 picks a round step that divides the scale.
    void SetMajorStep(double step);
    double MajorStep() const; // the step in use

    // Bands. SetBandStart/SetBandEnd/SetBandColour work on the selected band.
    void SelectBand(int band);
    int SelectedBand() const { return selectedBand_; }
    void SetBandStart(double start);
    void SetBandEnd(double end);
    void SetBandColour(const QColor& colour);
    void SetBand(int band, double start, double end);
    void SetBand(int band, double start, double end, const QColor& colour);
    double BandStart(int band) const;
    double BandEnd(int band) const;
    QColor BandColour(int band) const;

    // Texts.
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetUnits(const QString& units);
    QString Units() const { return units_; }
    // Readout of the first needle, written with a display pattern ("##0.0"); empty = from the scale.
    void SetReadoutPattern(const QString& pattern);
    QString ReadoutText() const;
    void SetReadoutVisible(bool visible);
    bool ReadoutVisible() const { return readoutVisible_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Needle {
        double value = 0;
        QString caption;
    };
    struct Band {
        double start = 0;
        double end = 0;
        QColor colour;
    };

    QRectF DialRect() const;
    double AngleOf(double value) const; // degrees, counter-clockwise from three o'clock
    void PaintDial(QPainter& painter, const QRectF& dial);
    void PaintNeedles(QPainter& painter, const QRectF& dial);
    void Invalidate();
    static bool ValidNeedle(int needle) { return needle >= 0 && needle < NeedleSlots; }
    static bool ValidBand(int band) { return band >= 0 && band < BandSlots; }

    std::array<Needle, NeedleSlots> needles_;
    std::array<Band, BandSlots> bands_;
    int selectedNeedle_ = 0;
    int selectedBand_ = 0;
    int needleCount_ = 1;
    double scaleMin_ = 0;
    double scaleMax_ = 100;
    double majorStep_ = 0;
    QString caption_;
    QString units_;
    QString readoutPattern_;
    bool readoutVisible_ = true;
    bool pressed_ = false;
    QPixmap dialCache_;
    bool dialDirty_ = true;
};

} // namespace corvane
