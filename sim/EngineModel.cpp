/*
 * Simulates a turbine engine and the aircraft it drives, in device time. Advance integrates in
 * steps of at most 0.05 s. Each step, the current state (standby start, ignite, accelerate,
 * stabilise, run, regulated run, slow down, off) sets targets for speed, exhaust temperature, pump
 * and fuel flow, and the actual values follow them through first-order lags. Protective stops,
 * battery, output shaft, air speed and the GPS circuit are then derived from the new values.
 * Control comes through the setters: with PC control on, throttle and auxiliary pulses feed the
 * stick sequence in StepRadio, which starts or stops the engine, while speed and percent
 * set-points select regulated running.
 */
#include "sim/EngineModel.h"

#include <algorithm>
#include <cmath>

namespace corvane::sim {

namespace {

// Start of the simulated circuit: at track angle 0 the GPS position is exactly here, and the
// circle of kCircuitRadius lies north of it.
constexpr double kHomeLat = 48.1374;
constexpr double kHomeLon = 11.5755;
constexpr double kHomeAlt = 520;
constexpr double kCircuitRadius = 350; // m

// Moves `value` toward `target` with time constant `tau`.
double Lag(double value, double target, double tau, double dt)
{
    // A non-positive time constant jumps straight to the target.
    if (tau <= 0)
        return target;
    // An exact exponential step, so it never overshoots whatever dt is; with dt equal to tau it
    // closes 63% of the gap.
    return value + (target - value) * (1 - std::exp(-dt / tau));
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

EngineModel::EngineModel()
{
    // The throttle starts at idle, so the stick sequence begins from a known position.
    throttlePulse_ = limits_.pulseIdle;
    auxPulse_ = limits_.auxMid;
}

void EngineModel::SetLimits(const EngineLimits& limits)
{
    const bool tankChanged = limits.tankMl != limits_.tankMl;
    limits_ = limits;
    // This only ever lowers the remaining fuel: growing the tank from 1000 to 1500 with 800 left
    // keeps 800.
    if (tankChanged || fuelRest_ > limits_.tankMl)
        fuelRest_ = std::min(fuelRest_, limits_.tankMl);
}

bool EngineModel::Running() const
{
    return state_ == StateRun || state_ == StateRunRegulated;
}

double EngineModel::ThrottlePulse() const
{
    // Without PC control the last written throttle pulse is ignored and idle is reported.
    return pcControl_ ? throttlePulse_ : limits_.pulseIdle;
}

double EngineModel::ThrottlePercent() const
{
    const double span = limits_.pulseMax - limits_.pulseIdle;
    // With idle 1100 and max 1900, pulse 1500 gives 50%; a zero or inverted span gives 0 instead
    // of dividing by it.
    return span > 0 ? (ThrottlePulse() - limits_.pulseIdle) / span * 100 : 0;
}

double EngineModel::AvgAirSpeed() const
{
    // This averages only over the time the aircraft was moving.
    return speedTime_ > 0 ? speedSum_ / speedTime_ : 0;
}

double EngineModel::DemandRpm() const
{
    // A speed set-point takes precedence over the throttle and is clamped into idle..full.
    if (speedSetpoint_ > 0)
        return std::clamp(speedSetpoint_, limits_.idleRpm, limits_.fullRpm);
    // A pulse below idle clamps to 0 and gives idle speed.
    const double t = Clamp01(ThrottlePercent() / 100);
    return limits_.idleRpm + (limits_.fullRpm - limits_.idleRpm) * t;
}

void EngineModel::SetPcControl(bool on)
{
    pcControl_ = on;
    // Clears the stick sequence. Evaluating at once means that switching control on with the stick
    // at off stops a running engine that has no set-point.
    radioStep_ = 0;
    if (!on)
        speedSetpoint_ = 0;
    StepRadio();
}

void EngineModel::SetThrottlePulse(double pulse)
{
    throttlePulse_ = pulse;
    if (pcControl_)
        speedSetpoint_ = 0; // a throttle pulse takes over from a speed set-point
    StepRadio();
}

void EngineModel::SetAuxPulse(double pulse)
{
    auxPulse_ = pulse;
    StepRadio();
}

void EngineModel::SetSpeedSetpoint(double rpm)
{
    speedSetpoint_ = rpm;
    // When not running, the state is left alone; stabilising later reads the set-point to choose
    // regulated or plain running.
    if (Running())
        EnterState(rpm > 0 ? StateRunRegulated : StateRun);
}

void EngineModel::SetPercentSetpoint(double percent)
{
    const double p = std::clamp(percent, 0.0, 100.0);
    // With idle 35000 and full 120000, 50% asks for 77500; 0% still asks for idle as a positive
    // set-point, so it stays regulated.
    SetSpeedSetpoint(limits_.idleRpm + (limits_.fullRpm - limits_.idleRpm) * p / 100);
}

void EngineModel::ReleaseControl()
{
    speedSetpoint_ = 0;
    if (state_ == StateRunRegulated)
        EnterState(StateRun);
}

void EngineModel::Refuel(double ml)
{
    fuelRest_ = std::clamp(ml, 0.0, limits_.tankMl);
}

bool EngineModel::Start()
{
    // Returns true without restarting, so callers cannot tell a new start from one already under
    // way.
    if (state_ != StateOff)
        return true; // already starting or running (or still slowing down: ignored)
    // The start is refused with an empty tank or a battery below the minimum.
    if (fuelRest_ <= 0 || battery_ < limits_.minBattery)
        return false;
    offCondition_ = OffManual;
    runSeconds_ = 0;
    EnterState(StateStandbyStart);
    return true;
}

void EngineModel::Stop(OffCondition why)
{
    if (state_ == StateOff || state_ == StateSlowDown)
        return;
    const bool wasRunning = Running();
    offCondition_ = why;
    // Only a running engine stopped by hand counts as a good run; aborted starts and protective
    // stops count as aborted.
    if (wasRunning && why == OffManual)
        ++runsOk_;
    else
        ++runsAborted_;
    // runSeconds_ includes the start phases as well as running.
    lastRunSeconds_ = runSeconds_;
    speedSetpoint_ = 0;
    radioStep_ = 0;
    EnterState(StateSlowDown);
}

void EngineModel::EnterState(int state)
{
    // The state timer restarts only on a real change, so re-entering the same state keeps its
    // timing.
    if (state != state_)
        stateTime_ = 0;
    state_ = state;
}

// Stick commands as the radio gives them: trim down stops a running engine; with the engine
// off, trim down, then trim up with the auxiliary channel armed, full throttle and back to
// idle starts it.
void EngineModel::StepRadio()
{
    if (!pcControl_)
        return;
    const double p = throttlePulse_;
    // Off is below the midpoint of min and idle pulse; full is above 90% of the idle..max span;
    // armed means aux at least halfway from low to mid.
    const bool off = p < (limits_.pulseMin + limits_.pulseIdle) / 2;
    const bool full = p > limits_.pulseIdle + 0.9 * (limits_.pulseMax - limits_.pulseIdle);
    const bool armed = auxPulse_ >= (limits_.auxLow + limits_.auxMid) / 2;
    if (state_ != StateOff) {
        radioStep_ = 0;
        // Any engine not slowing down, even one still starting, stops on stick off or aux disarmed
        // unless a speed set-point holds it.
        if (state_ != StateSlowDown && speedSetpoint_ <= 0 && (off || !armed))
            Stop(OffManual);
        return;
    }
    // Steps: 0 waits for off, 1 for a mid stick with aux armed, 2 for full with aux armed (off
    // returns to 1), 3 starts on coming back below full if still armed.
    switch (radioStep_) {
    case 0:
        if (off)
            radioStep_ = 1;
        break;
    case 1:
        if (!off && !full && armed)
            radioStep_ = 2;
        break;
    case 2:
        if (off)
            radioStep_ = 1;
        else if (full && armed)
            radioStep_ = 3;
        break;
    default:
        if (off) {
            radioStep_ = 1;
        } else if (!full) {
            radioStep_ = 0;
            if (armed)
                Start();
        }
        break;
    }
}

void EngineModel::Advance(double seconds)
{
    // Integrate in small steps so a long pause does not jump over states.
    while (seconds > 1e-9) {
        // Advance(0.12) runs steps of 0.05, 0.05 and 0.02.
        const double dt = std::min(seconds, 0.05);
        seconds -= dt;
        clock_ += dt;
        stateTime_ += dt;

        const double idle = limits_.idleRpm;
        const double span = std::max(1.0, limits_.fullRpm - idle);
        // Defaults for states that set nothing: ambient temperature, no pump, no flow.
        double rpmTarget = 0, egtTarget = AmbientTemp(), pumpTarget = 0, flowTarget = 0;
        double egtTau = 20, rpmTau = 1.5;
        glow_ = 0;
        double load = 0; // battery load in volts of sag
        switch (state_) {
        case StateOff:
            rpmTau = 1.5;
            break;
        case StateStandbyStart:
            rpmTarget = limits_.startRpm * 0.7;
            rpmTau = 0.6;
            glow_ = 3.0;
            load = 0.9;
            // Standby lasts 1.5 s. Ignition below then needs both 1.5 s and an EGT above 150.
            if (stateTime_ >= 1.5)
                EnterState(StateIgnite);
            break;
        case StateIgnite:
            rpmTarget = limits_.startRpm;
            rpmTau = 0.8;
            glow_ = 3.0;
            load = 1.0;
            pumpTarget = 0.5;
            flowTarget = 40;
            egtTarget = 320;
            egtTau = 2.0;
            if (egt_ > 150 && stateTime_ >= 1.5)
                EnterState(StateAccelerate);
            break;
        case StateAccelerate: {
            rpmTarget = idle * 1.02;
            rpmTau = 1.6;
            load = 0.5;
            // f runs from 0 at start speed to 1 at idle; max(1.0, ...) guards an idle at or below
            // start speed.
            const double f = Clamp01((rpm_ - limits_.startRpm) / std::max(1.0, idle - limits_.startRpm));
            pumpTarget = 0.5 + (limits_.pumpIdle - 0.5) * f + 0.2;
            flowTarget = 60 + 50 * f;
            egtTarget = 640;
            egtTau = 2.5;
            if (rpm_ >= idle * 0.97)
                EnterState(StateStabilise);
            break;
        }
        case StateStabilise:
            rpmTarget = idle;
            rpmTau = 0.8;
            pumpTarget = limits_.pumpIdle;
            flowTarget = 100;
            egtTarget = limits_.idleEgt;
            egtTau = 2.0;
            // After 2 s of stabilising, a set-point chooses regulated running.
            if (stateTime_ >= 2.0)
                EnterState(speedSetpoint_ > 0 ? StateRunRegulated : StateRun);
            break;
        case StateRun:
        case StateRunRegulated: {
            rpmTarget = DemandRpm();
            rpmTau = 0.7;
            const double f = Clamp01((rpm_ - idle) / span);
            // Positive while spooling up, clamped to ±0.5 of the span; it raises pump, flow and
            // EGT, and spooling down lowers EGT.
            const double accel = std::clamp((rpmTarget - rpm_) / span, -0.5, 0.5);
            pumpTarget = limits_.pumpIdle + (limits_.pumpMax * 0.85 - limits_.pumpIdle) * f * f + accel;
            flowTarget = 100 + 380 * std::pow(f, 1.6) + 150 * std::max(0.0, accel);
            egtTarget = limits_.idleEgt + (limits_.maxEgt * 0.9 - limits_.idleEgt) * std::pow(f, 1.5)
                + 120 * std::max(0.0, accel) - 40 * std::max(0.0, -accel);
            egtTau = 1.5;
            runSeconds_ += dt;
            operatingSeconds_ += dt;
            break;
        }
        case StateSlowDown:
            rpmTau = 2.5;
            egtTau = 6;
            if (rpm_ < 3000)
                EnterState(StateOff);
            break;
        default:
            break;
        }
        // Start phases count as run time but not operating time; slowing down counts as neither.
        if (state_ != StateOff && state_ != StateSlowDown && state_ != StateRun && state_ != StateRunRegulated)
            runSeconds_ += dt;

        // Speed follows with a lag and a limited acceleration rate.
        const double next = Lag(rpm_, rpmTarget, rpmTau, dt);
        // Speed rises at most span/2.5 per second and falls four times faster: a span of 85000
        // allows +1700 or -6800 rpm per 0.05 s step.
        const double maxStep = span / 2.5 * dt;
        rpm_ = std::clamp(next, rpm_ - 4 * maxStep, rpm_ + maxStep);
        if (rpm_ < 1)
            rpm_ = 0;
        egt_ = Lag(egt_, egtTarget, egtTau, dt);
        pump_ = std::max(0.0, Lag(pump_, pumpTarget, 0.3, dt));
        if (pumpTarget == 0 && pump_ < 0.01)
            pump_ = 0;
        fuelFlow_ = std::max(0.0, Lag(fuelFlow_, flowTarget, 0.4, dt));
        if (flowTarget == 0 && fuelFlow_ < 0.5)
            fuelFlow_ = 0;
        // Flow is per minute: 480 drains 8 per second.
        fuelRest_ = std::max(0.0, fuelRest_ - fuelFlow_ / 60 * dt);
        setRpm_ = Running() ? DemandRpm() : 0;
        maxEgtSeen_ = std::max(maxEgtSeen_, egt_);

        // Protective shut-downs.
        if (state_ != StateOff && state_ != StateSlowDown) {
            // Checked in this order and in start phases too; only the first match stops.
            if (fuelRest_ <= 0)
                Stop(OffLowTemp);
            else if (rpm_ > limits_.limitRpm)
                Stop(OffOverRpm);
            else if (egt_ > limits_.maxEgt + 100)
                Stop(OffOverTemp);
        }

        // Battery: slow discharge plus the sag of starter and glow plug.
        battery_ = std::max(5.0, 7.9 - clock_ * 2e-5 - load);

        // Output shaft of shaft-power engines.
        if (limits_.shaftClass == 1 && limits_.turbRatio > 0) {
            shaftRpm_ = rpm_ / limits_.turbRatio;
            shaftSet_ = Running() ? DemandRpm() / limits_.turbRatio : 0;
        } else if (limits_.shaftClass == 2) {
            auto share = [&](double core) { return Clamp01((core - idle * 0.5) / (limits_.fullRpm - idle * 0.5)); };
            shaftRpm_ = Lag(shaftRpm_, limits_.shaftMax * share(rpm_), 1.5, dt);
            shaftSet_ = Running() ? limits_.shaftMax * share(DemandRpm()) : 0;
        } else {
            shaftRpm_ = shaftSet_ = 0;
        }

        // Flight: the aircraft flies a circuit while the engine runs.
        const double thrustFraction = Running() ? Clamp01((rpm_ - idle) / span) : 0;
        // 60 km/h at idle up to 280 at full; the division by 3.6 turns km/h into m/s.
        airSpeedSet_ = Running() ? 60 + 220 * Clamp01((DemandRpm() - idle) / span) : 0;
        airSpeed_ = Lag(airSpeed_, Running() ? 60 + 220 * thrustFraction : 0, 4, dt);
        if (airSpeed_ < 0.5)
            airSpeed_ = 0;
        distance_ += airSpeed_ / 3.6 * dt;
        maxAirSpeed_ = std::max(maxAirSpeed_, airSpeed_);
        if (airSpeed_ > 0) {
            speedSum_ += airSpeed_ * dt;
            speedTime_ += dt;
        }
        StepGps(dt);
    }
}

void EngineModel::StepGps(double dt)
{
    // Satellites by device clock: none for 3 s, 5 until 6 s, then 9.
    satellites_ = clock_ < 3 ? 0 : (clock_ < 6 ? 5 : 9);
    gpsSpeed_ = airSpeed_;
    // The angle advances by v/R radians per second around the circle.
    trackAngle_ += gpsSpeed_ / 3.6 / kCircuitRadius * dt;
    const double east = kCircuitRadius * std::sin(trackAngle_);
    const double north = kCircuitRadius * (1 - std::cos(trackAngle_));
    // 111320 m per degree of latitude; longitude degrees shrink with the cosine of latitude.
    lat_ = kHomeLat + north / 111320.0;
    lon_ = kHomeLon + east / (111320.0 * std::cos(kHomeLat * M_PI / 180));
    alt_ = Lag(alt_, kHomeAlt + (airSpeed_ > 30 ? 80 : 0), 8, dt);
    double heading = 90 - trackAngle_ * 180 / M_PI; // tangent of the circle, clockwise from north
    // Wraps negative headings into 0..360.
    heading = std::fmod(std::fmod(heading, 360) + 360, 360);
    // The last course is held while standing still.
    if (gpsSpeed_ > 0)
        course_ = heading;
    radius_ = std::hypot(east, north);
    maxRadius_ = std::max(maxRadius_, radius_);
    const double v = gpsSpeed_ / 3.6;
    // Gravity combined with centripetal v²/R: 180 km/h is 50 m/s, 2500/350/9.81 ≈ 0.73, giving
    // about 1.24 g.
    gForce_ = std::hypot(1.0, v * v / kCircuitRadius / 9.81);
    maxGForce_ = std::max(maxGForce_, gForce_);
}

} // namespace corvane::sim
