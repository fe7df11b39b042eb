#pragma once
// The fuel flow sensor on the virtual ECU's bench: the pump, run from the hardware test at a
// given voltage, moves fuel through a turbine flow sensor whose impulse frequency follows the
// pump voltage. The sensor's impulses per litre (its K factor) fall slightly with the flow, as
// a real turbine sensor's do, so a low- and a high-flow calibration give different figures.
namespace corvane::sim::flowbench {

// Impulse frequency (Hz) at a pump voltage; the pump does not turn below 0.2 V.
inline double Frequency(double pumpVolts)
{
    return pumpVolts <= 0.2 ? 0.0 : 45.0 * pumpVolts - 8.0;
}

// Impulses per litre at a frequency.
inline double ImpulsesPerLitre(double frequency)
{
    return 5300.0 - 2.5 * frequency;
}

// Millilitres per second through the sensor at a frequency.
inline double MillilitresPerSecond(double frequency)
{
    return frequency <= 0 ? 0.0 : frequency / ImpulsesPerLitre(frequency) * 1000.0;
}

} // namespace corvane::sim::flowbench
