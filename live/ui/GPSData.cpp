/*
 * Builds the GPS window from bold text labels for fix, satellites, position, time and the altitude
 * statistics, and numeric LED displays for altitude, speed, course, distance, radius and G-force.
 * Show copies a GpsDisplay into them through helpers that write only values that differ. A click
 * on the altitude display is passed on as AltitudeClicked, and any accepted close emits Closed so
 * the owner can re-enable its button.
 */
#include "live/ui/GPSData.h"

#include "live/GpsDecoder.h"
#include "live/ui/LiveChartWindow.h"
#include "widgets/EscapeClose.h"
#include "widgets/NumLed.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Bold, 1.15 times the label's font size and at least 90 px wide; callers may lower the width
// afterwards.
QLabel* ValueLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    // For example, a 10 pt font becomes 11.5 pt.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    label->setMinimumWidth(90);
    return label;
}

// Each display gets its digit count and a 44 px minimum height.
NumLed* Display(const QString& name, int digits, QWidget* parent)
{
    auto* led = new NumLed(parent);
    led->setObjectName(name);
    led->SetDigitCount(digits);
    led->setMinimumHeight(44);
    return led;
}

// Writing only changed text means repeated polls leave identical labels untouched.
void SetText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

// A display with no text yet is written even when its Value() already equals the number, so the
// first value is always set.
void SetNumber(NumLed* led, double value)
{
    if (led->Value() != value || led->Text().isEmpty())
        led->SetValue(value);
}

} // namespace

// Qt::Window makes it a separate top-level window even though it has a parent.
GPSData::GPSData(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("GPSData"));
    setWindowTitle(QStringLiteral("GPS-Data Display"));
    CloseOnEscape(this);
    ApplyPanelLook(this);

    auto* layout = new QVBoxLayout(this);

    auto* status = new QGroupBox(QStringLiteral("Position"), this);
    auto* statusGrid = new QGridLayout(status);
    fix_ = ValueLabel(QStringLiteral("FixLabel"), status);
    sat_ = ValueLabel(QStringLiteral("SatLabel"), status);
    lat_ = ValueLabel(QStringLiteral("LatiLabel"), status);
    lon_ = ValueLabel(QStringLiteral("LongiLabel"), status);
    time_ = ValueLabel(QStringLiteral("TimeLabel"), status);
    statusGrid->addWidget(new QLabel(QStringLiteral("Fix"), status), 0, 0);
    statusGrid->addWidget(fix_, 0, 1);
    statusGrid->addWidget(new QLabel(QStringLiteral("Sat:"), status), 0, 2);
    statusGrid->addWidget(sat_, 0, 3);
    statusGrid->addWidget(new QLabel(QStringLiteral("Time"), status), 0, 4);
    statusGrid->addWidget(time_, 0, 5);
    statusGrid->addWidget(new QLabel(QStringLiteral("Position:"), status), 1, 0);
    // Latitude spans columns 1-2 and longitude columns 3-5 of the second row.
    statusGrid->addWidget(lat_, 1, 1, 1, 2);
    statusGrid->addWidget(lon_, 1, 3, 1, 3);
    layout->addWidget(status);

    auto* figures = new QGroupBox(QStringLiteral("Flight"), this);
    auto* grid = new QGridLayout(figures);
    altitude_ = Display(QStringLiteral("AltitudeNumLED"), 5, figures);
    altitude_->setToolTip(QStringLiteral("Click to restart Min and Max from this altitude"));
    groundSpeed_ = Display(QStringLiteral("GroundSpeedNumLED"), 5, figures);
    course_ = Display(QStringLiteral("CourseNumLED"), 5, figures);
    distance_ = Display(QStringLiteral("DistanceNumLED"), 6, figures);
    maxRadius_ = Display(QStringLiteral("MaxRadNumLED"), 6, figures);
    gForce_ = Display(QStringLiteral("GForceNumLED"), 4, figures);
    // The display's click is only re-emitted as AltitudeClicked; this window does not touch the
    // statistics itself.
    connect(altitude_, &NumLed::Clicked, this, &GPSData::AltitudeClicked);

    altMin_ = ValueLabel(QStringLiteral("GpsAltMinLabel"), figures);
    altMax_ = ValueLabel(QStringLiteral("GpsAltMaxLabel"), figures);
    altDelta_ = ValueLabel(QStringLiteral("GpsAltDeltaLabel"), figures);
    maxG_ = ValueLabel(QStringLiteral("MaxGLabel"), figures);
    // The statistics labels drop to a 44 px minimum, below the 90 px that ValueLabel sets.
    for (QLabel* label : {altMin_, altMax_, altDelta_, maxG_})
        label->setMinimumWidth(44);
    auto* altStats = new QHBoxLayout;
    altStats->addWidget(new QLabel(QStringLiteral("Min"), figures));
    altStats->addWidget(altMin_);
    altStats->addWidget(new QLabel(QStringLiteral("Max"), figures));
    altStats->addWidget(altMax_);
    altStats->addWidget(new QLabel(QStringLiteral("\u0394"), figures));
    altStats->addWidget(altDelta_);
    altStats->addStretch(1);

    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(groundSpeed_, 1);
    speedRow->addWidget(new QLabel(QStringLiteral("km/h"), figures));
    // The max G label sits under the G-force display, in column 2.
    auto* gRow = new QHBoxLayout;
    gRow->addWidget(new QLabel(QStringLiteral("max"), figures));
    gRow->addWidget(maxG_);
    gRow->addStretch(1);

    grid->addWidget(new QLabel(QStringLiteral("Altitude"), figures), 0, 0);
    grid->addWidget(altitude_, 1, 0);
    grid->addLayout(altStats, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Ground Speed"), figures), 0, 1);
    grid->addLayout(speedRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Course"), figures), 0, 2);
    grid->addWidget(course_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Distance"), figures), 3, 0);
    grid->addWidget(distance_, 4, 0);
    grid->addWidget(new QLabel(QStringLiteral("Max-Radius"), figures), 3, 1);
    grid->addWidget(maxRadius_, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("G-force"), figures), 3, 2);
    grid->addWidget(gForce_, 4, 2);
    grid->addLayout(gRow, 5, 2);
    // The three columns share width equally, each at least 190 px.
    for (int column = 0; column < 3; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, 190);
    }
    // Stretch 1 gives the Flight box any extra height.
    layout->addWidget(figures, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command1"));
    // Close goes through closeEvent and so emits Closed.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(660, 380);
}

// Each field goes through SetText or SetNumber, so only values that differ from what is shown are
// written.
void GPSData::Show(const GpsDisplay& gps)
{
    SetText(fix_, gps.fix);
    SetText(sat_, gps.satellites);
    SetText(lat_, gps.latitude);
    SetText(lon_, gps.longitude);
    SetText(time_, gps.time);
    SetText(altMin_, gps.altMin);
    SetText(altMax_, gps.altMax);
    SetText(altDelta_, gps.altDelta);
    SetText(maxG_, gps.maxG);
    SetNumber(altitude_, gps.altitude);
    SetNumber(groundSpeed_, gps.groundSpeed);
    SetNumber(course_, gps.course);
    SetNumber(distance_, gps.distance);
    SetNumber(maxRadius_, gps.maxRadius);
    SetNumber(gForce_, gps.gForce);
}

// The title-bar close and Escape end the window as "Close" does.
void GPSData::closeEvent(QCloseEvent* event)
{
    // Only an accepted close emits Closed; the base handler accepts it.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT Closed();
}

} // namespace corvane
