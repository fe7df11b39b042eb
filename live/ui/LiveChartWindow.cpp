/*
 * Builds the strip-chart windows for live values and the helpers they share. The constructor puts
 * one StripChart, using track 0, above a right-aligned Close button, gives the window the
 * instrument-panel palette, and starts the chart empty with its fixed x span. The live cycle then
 * calls AddPoint for each sample and ClearChart to start again. The free functions hold the
 * per-point and reset steps, so they can also be used on any other StripChart.
 */
#include "live/ui/LiveChartWindow.h"

#include "widgets/EscapeClose.h"

#include "live/StripSeries.h"
#include "widgets/InstrumentStyle.h"
#include "widgets/StripChart.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// Each point goes on track 0 and the y range is set again with it, so the axis follows the bounds
// passed with the latest point.
void AddChartPoint(StripChart* strip, double x, double y, double yMin, double yMax)
{
    strip->AddPoint(0, x, y);
    strip->SetYRange(0, yMin, yMax);
}

// Clearing drops the points; the x span is set again afterwards so the emptied chart keeps its
// fixed window of StripSeries::kSpanSeconds.
void ResetChart(StripChart* strip)
{
    strip->Clear();
    strip->SetXSpan(0, StripSeries::kSpanSeconds);
}

void ApplyPanelLook(QWidget* window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, InstrumentStyle::PanelColour());
    palette.setColor(QPalette::WindowText, InstrumentStyle::TextColour());
    palette.setColor(QPalette::Text, InstrumentStyle::TextColour());
    palette.setColor(QPalette::Base, InstrumentStyle::FaceColour());
    palette.setColor(QPalette::Button, QColor(0x33, 0x38, 0x3f));
    palette.setColor(QPalette::ButtonText, InstrumentStyle::TextColour());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, InstrumentStyle::DimTextColour().darker(140));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, InstrumentStyle::DimTextColour());
    window->setPalette(palette);
    // A plain QWidget does not paint its Window colour unless background filling is on, so without
    // this line the dark panel would not show.
    window->setAutoFillBackground(true);
}

// The Qt::Window flag makes this a separate top-level window even though it has a parent.
LiveChartWindow::LiveChartWindow(const QString& objectName, const QString& caption, const QString& stripName,
                                 const QString& valueCaption, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    CloseOnEscape(this);
    ApplyPanelLook(this);
    layout_ = new QVBoxLayout(this);
    strip_ = new StripChart(this);
    strip_->setObjectName(stripName);
    strip_->SetTrackCaption(0, valueCaption);
    strip_->SetAxisCaption(0, valueCaption);
    strip_->SetXCaption(QStringLiteral("s"));
    layout_->addWidget(strip_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command1"));
    // Qt's close hides the widget and, with no delete-on-close attribute set here, keeps it so it
    // can be shown again.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);
    layout_->addLayout(buttons);
    resize(560, 320);
    // The x span is set before any point arrives, so the first samples already land in the final
    // frame.
    ResetChart(strip_);
}

void LiveChartWindow::ClearChart() { ResetChart(strip_); }

void LiveChartWindow::AddPoint(double x, double y, double yMin, double yMax) { AddChartPoint(strip_, x, y, yMin, yMax); }

} // namespace corvane
