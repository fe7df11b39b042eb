#pragma once
// A small gas-turbine engine as its ECU sees it, advanced by the device's own clock: the
// start sequence through the turbine states, speed and EGT following the throttle with lag,
// pump voltage and fuel flow, the tank, the battery, air speed, an output shaft for
// shaft-power types and a GPS track. Commands from the PC (PC control, throttle and auxiliary
// pulses, speed set-points, start and stop) act on it like the radio would.
#include <QString>

namespace corvane::sim {

enum TurbineState {
    StateOff = 0,
    StateStandbyStart = 1,
    StateIgnite = 2,
    StateAccelerate = 3,
    StateStabilise = 4,
    StateRun = 7,
    StateSlowDown = 8,
    StateRunRegulated = 11,
};

enum OffCondition { OffManual = 0, OffOverRpm = 1, OffOverTemp = 2, OffLowTemp = 3, OffHighTemp = 4, OffRc = 5 };

struct EngineLimits {
    double idleRpm = 35000;
    double fullRpm = 120000;  // speed at full throttle
    double limitRpm = 126000; // over-speed shut-down
    double startRpm = 7000;
    double idleEgt = 450;
    double maxEgt = 750;
    double pumpIdle = 0.8;
    double pumpMax = 4.8;
    double tankMl = 2500;
    double minBattery = 6.6;
    double pulseMin = 2000, pulseIdle = 2400, pulseMax = 4000;
    double auxLow = 2000, auxMid = 3000, auxHigh = 4000;
    int shaftClass = 0;      // 0 none, 1 shaft turns with the core (core / turbRatio), 2 free turbine
    double shaftMax = 60000; // free-turbine shaft speed at full throttle
    double turbRatio = 10;
    double gearRatio = 1.25;
};

class EngineModel {
public:
    EngineModel();

    void SetLimits(const EngineLimits& limits);
    const EngineLimits& Limits() const { return limits_; }
    void Advance(double seconds);

    // Commands.
    void SetPcControl(bool on);
    void SetThrottlePulse(double pulse);
    void SetAuxPulse(double pulse);
    void SetSpeedSetpoint(double rpm);   // 0 leaves speed control
    void SetPercentSetpoint(double percent);
    bool Start();                        // false when the engine cannot start now (no fuel, flat battery)
    void Stop(OffCondition why = OffManual);
    void ReleaseControl();               // back to the radio's throttle
    void Refuel(double ml);

    // Readings.
    int State() const { return state_; }
    bool Running() const; // RUN, with or without speed regulation
    double Rpm() const { return rpm_; }
    double Egt() const { return egt_; }
    double PumpVolts() const { return pump_; }
    double ThrottlePercent() const;      // as the ECU reads its throttle input (may leave 0..100)
    double ThrottlePulse() const;        // the pulse in effect (PC or radio)
    double AuxPulse() const { return pcControl_ ? auxPulse_ : limits_.auxMid; }
    double FuelFlow() const { return fuelFlow_; }       // ml/min
    double FuelRest() const { return fuelRest_; }       // ml
    double SetRpm() const { return setRpm_; }
    double BatteryVolts() const { return battery_; }
    double AirSpeed() const { return airSpeed_; }        // km/h
    double AirSpeedSet() const { return airSpeedSet_; }
    double FlightDistance() const { return distance_; }  // m
    double MaxAirSpeed() const { return maxAirSpeed_; }
    double AvgAirSpeed() const;
    double ShaftRpm() const { return shaftRpm_; }
    double ShaftSetRpm() const { return shaftSet_; }
    double RunSeconds() const { return runSeconds_; }
    double LastRunSeconds() const { return lastRunSeconds_; }
    bool PcControl() const { return pcControl_; }
    int OffCond() const { return offCondition_; }
    int RunsOk() const { return runsOk_; }
    int RunsAborted() const { return runsAborted_; }
    double OperatingSeconds() const { return operatingSeconds_; }
    double MaxEgtSeen() const { return maxEgtSeen_; }
    double AmbientTemp() const { return 20; }
    double GlowVolts() const { return glow_; }
    bool StarterOn() const { return state_ == StateStandbyStart || state_ == StateIgnite; }

    // GPS: position in degrees, height in m, speed km/h, course in degrees, satellites.
    double Latitude() const { return lat_; }
    double Longitude() const { return lon_; }
    double Altitude() const { return alt_; }
    double GroundSpeed() const { return gpsSpeed_; }
    double Course() const { return course_; }
    int Satellites() const { return satellites_; }
    double Radius() const { return radius_; }          // m from the start point
    double MaxRadius() const { return maxRadius_; }
    double GForce() const { return gForce_; }
    double MaxGForce() const { return maxGForce_; }
    double Clock() const { return clock_; }

private:
    void EnterState(int state);
    double DemandRpm() const;
    void StepRadio();
    void StepGps(double dt);

    EngineLimits limits_;
    int state_ = StateOff;
    double stateTime_ = 0;
    double clock_ = 0;
    double rpm_ = 0, egt_ = 20, pump_ = 0, glow_ = 0;
    double fuelFlow_ = 0, fuelRest_ = 2500, setRpm_ = 0;
    double battery_ = 7.9;
    double airSpeed_ = 0, airSpeedSet_ = 0, distance_ = 0, maxAirSpeed_ = 0, speedSum_ = 0, speedTime_ = 0;
    double shaftRpm_ = 0, shaftSet_ = 0;
    double runSeconds_ = 0, lastRunSeconds_ = 0, operatingSeconds_ = 0, maxEgtSeen_ = 0;
    bool pcControl_ = false;
    double throttlePulse_ = 0, auxPulse_ = 0;
    double speedSetpoint_ = 0;
    int radioStep_ = 0; // progress of the stick start sequence
    int offCondition_ = OffManual;
    int runsOk_ = 42, runsAborted_ = 3;
    double lat_ = 48.1374, lon_ = 11.5755, alt_ = 520, gpsSpeed_ = 0, course_ = 0, trackAngle_ = 0;
    int satellites_ = 0;
    double radius_ = 0, maxRadius_ = 0, gForce_ = 1, maxGForce_ = 1;
};

} // namespace corvane::sim
