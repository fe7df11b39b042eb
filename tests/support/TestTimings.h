#pragma once
// The timing profile of tests against the virtual ECU on a pseudo-terminal: the short profile,
// with the probe's fixed answer window wide enough for a busy machine. The probe does not wait
// for data but for a set time, and the virtual ECU's thread may not run for some tens of
// milliseconds when other builds and tests share the cores.
#include "common/Timings.h"

namespace corvane::test {

inline Timings VirtualEcuTimings()
{
    Timings timings = Timings::Short();
    timings.probeAnswerMs = 100;
    return timings;
}

} // namespace corvane::test
