/*
 * A live chart window for air speed that adds one text line for distance to the base window's
 * layout.
 */
#include "live/ui/AirSpeedGr.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

AirSpeedGr::AirSpeedGr(QWidget* parent)
    : LiveChartWindow(QStringLiteral("AirSpeedGr"), QStringLiteral("AirSpeed Graphics"), QStringLiteral("AirSpeedStrip"),
                      QStringLiteral("Air speed"), parent)
{
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    // Index 1 places the line after the layout's first item.
    Layout()->insertWidget(1, label1_);
}

void AirSpeedGr::SetDistanceLine(const QString& text)
{
    // Unchanged text is not set again on each refresh.
    if (label1_->text() != text)
        label1_->setText(text);
}

QString AirSpeedGr::DistanceLine() const { return label1_->text(); }

} // namespace corvane
