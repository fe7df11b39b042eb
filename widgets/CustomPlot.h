#pragma once
// QCustomPlot's header uses the plain Qt keywords (signals, emit, foreach), which this program
// switches off with QT_NO_KEYWORDS. Include QCustomPlot through this header only.
#ifndef signals
#define CORVANE_UNDEF_KEYWORDS
#define signals Q_SIGNALS
#define slots Q_SLOTS
#define emit Q_EMIT
#define foreach Q_FOREACH
#endif
#include <qcustomplot.h>
#ifdef CORVANE_UNDEF_KEYWORDS
#undef signals
#undef slots
#undef emit
#undef foreach
#undef CORVANE_UNDEF_KEYWORDS
#endif
