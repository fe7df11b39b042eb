/*
 * Builds a dialog-flagged widget with a "Progress..." label above a 0..100 progress bar.
 * SetPercent rounds and clamps the reader's percentage into the bar, and Percent reads back the
 * value shown.
 */
#include "menus/ui/MenuReadProgressWindow.h"

#include "common/NumberText.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane {

MenuReadProgressWindow::MenuReadProgressWindow(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("MenuReadProgress"));
    setWindowTitle(QStringLiteral("Reading ECU Environment"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    auto* label = new QLabel(QStringLiteral("Progress..."), this);
    label->setObjectName(QStringLiteral("Label1"));
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("LGauge1"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setMinimumWidth(320);
    layout->addWidget(label);
    layout->addWidget(gauge_);
}

void MenuReadProgressWindow::SetPercent(double percent)
{
    // RoundEven rounds the percentage, which is then clamped as a long long before narrowing to
    // int, so 103.2 shows 100 and -2 shows 0.
    gauge_->setValue(int(std::clamp<long long>(RoundEven(percent), 0, 100)));
}

int MenuReadProgressWindow::Percent() const { return gauge_->value(); }

} // namespace corvane
