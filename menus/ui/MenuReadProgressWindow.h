#pragma once
// The small window shown while the whole menu table is read from the ECU: a gauge in percent
// and the label "Progress...". It is a display only; the reading keeps the event loop turning,
// so the gauge repaints while the channel waits.
#include <QWidget>

class QProgressBar;

namespace corvane {

class MenuReadProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit MenuReadProgressWindow(QWidget* parent = nullptr);
    // Values above 100 (the read overshoots slightly at its end) show as full.
    void SetPercent(double percent);
    int Percent() const;

private:
    QProgressBar* gauge_;
};

} // namespace corvane
