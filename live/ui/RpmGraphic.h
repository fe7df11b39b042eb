#pragma once
// "Rpm Graphic": the core speed read-out against time.
#include "live/ui/LiveChartWindow.h"

namespace corvane {

class RpmGraphic : public LiveChartWindow {
    Q_OBJECT
public:
    explicit RpmGraphic(QWidget* parent = nullptr)
        : LiveChartWindow(QStringLiteral("RpmGraphic"), QStringLiteral("Rpm Graphic"),
                          QStringLiteral("RpmGraphic_Strip"), QStringLiteral("Core speed (rpm)"), parent)
    {
    }
};

} // namespace corvane
