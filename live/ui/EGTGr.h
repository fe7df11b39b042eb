#pragma once
// "EGT Graphics": the exhaust gas temperature against time.
#include "live/ui/LiveChartWindow.h"

namespace corvane {

class EGTGr : public LiveChartWindow {
    Q_OBJECT
public:
    explicit EGTGr(QWidget* parent = nullptr)
        : LiveChartWindow(QStringLiteral("EGTGr"), QStringLiteral("EGT Graphics"), QStringLiteral("EGTStrip"),
                          QStringLiteral("EGT (\u00b0C)"), parent)
    {
    }
};

} // namespace corvane
