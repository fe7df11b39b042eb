/*
 * Builds the fuel window: two strip charts for remaining fuel and fuel flow, a tank slider as tall
 * as both, and a run-time row with Close. Callers clear the charts, add points with the y range
 * they choose, and push tank and run-time text. Each setter compares with what is shown before
 * writing. Any close that ends up accepted emits Closed.
 */
#include "live/ui/Fuel.h"

#include "live/ui/LiveChartWindow.h"
#include "widgets/EscapeClose.h"
#include "widgets/StripChart.h"
#include "widgets/TankSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

Fuel::Fuel(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fuel"));
    setWindowTitle(QStringLiteral("Fuel Info"));
    CloseOnEscape(this);
    ApplyPanelLook(this);

    auto* grid = new QGridLayout(this);
    auto* restLabel = new QLabel(QStringLiteral("Rest fuel (ml)"), this);
    rest_ = new StripChart(this);
    rest_->setObjectName(QStringLiteral("RestVolumeStrip"));
    rest_->SetTrackCaption(0, QStringLiteral("Rest fuel (ml)"));
    auto* flowLabel = new QLabel(QStringLiteral("Fuel consumption (ml/min)"), this);
    flow_ = new StripChart(this);
    flow_->setObjectName(QStringLiteral("FuelFlowStrip"));
    flow_->SetTrackCaption(0, QStringLiteral("Fuel flow (ml/min)"));
    // Only the flow chart gets an explicit colour for track 0.
    flow_->SetTrackColour(0, QColor(0xff, 0x9a, 0x1f));
    // Both charts caption their x axis in seconds.
    for (StripChart* strip : {rest_, flow_})
        strip->SetXCaption(QStringLiteral("s"));

    tank_ = new TankSlider(this);
    tank_->setObjectName(QStringLiteral("FuelTank"));

    auto* runTimeRow = new QHBoxLayout;
    runTimeRow->addWidget(new QLabel(QStringLiteral("Last Run Time:"), this));
    lastRunTime_ = new QLabel(QStringLiteral("0 Min 0 Sec"), this);
    lastRunTime_->setObjectName(QStringLiteral("LastRunTime"));
    QFont bold = lastRunTime_->font();
    bold.setBold(true);
    lastRunTime_->setFont(bold);
    runTimeRow->addWidget(lastRunTime_);
    runTimeRow->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command1"));
    // QWidget::close passes through closeEvent, so this button also emits Closed.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    runTimeRow->addWidget(close);

    grid->addWidget(restLabel, 0, 0);
    grid->addWidget(rest_, 1, 0);
    grid->addWidget(flowLabel, 2, 0);
    grid->addWidget(flow_, 3, 0);
    // The tank spans rows 0 to 3 of column 1, beside both charts and their captions.
    grid->addWidget(tank_, 0, 1, 4, 1);
    grid->addLayout(runTimeRow, 4, 0, 1, 2);
    // Only column 0 stretches, so extra width goes to the charts and not to the tank.
    grid->setColumnStretch(0, 1);
    resize(680, 520);
    // Both charts start empty.
    ClearCharts();
}

void Fuel::ClearCharts()
{
    ResetChart(rest_);
    ResetChart(flow_);
}

// The y range comes from the caller and is passed on unchanged with each point.
void Fuel::AddRestPoint(double x, double y, double yMin, double yMax) { AddChartPoint(rest_, x, y, yMin, yMax); }
void Fuel::AddFlowPoint(double x, double y, double yMin, double yMax) { AddChartPoint(flow_, x, y, yMin, yMax); }

void Fuel::ShowTank(double tankSize, double level, const QString& percentText, const QString& flowText)
{
    // Each part is written only when it differs, so repeated polls with the same tank state change
    // nothing.
    if (tank_->Maximum() != tankSize)
        tank_->SetMaximum(tankSize);
    if (tank_->Level() != level)
        tank_->SetLevel(level);
    if (tank_->CaptionLine(1) != percentText)
        tank_->SetCaptionLine(1, percentText);
    if (tank_->CaptionLine(3) != flowText)
        tank_->SetCaptionLine(3, flowText);
}

void Fuel::SetRunTime(const QString& text)
{
    if (lastRunTime_->text() != text)
        lastRunTime_->setText(text);
}

QString Fuel::RunTime() const { return lastRunTime_->text(); }

// The title-bar close and Escape end the window as "Close" does.
void Fuel::closeEvent(QCloseEvent* event)
{
    // Closed follows only a close that stays accepted; the base handler accepts it.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT Closed();
}

} // namespace corvane
