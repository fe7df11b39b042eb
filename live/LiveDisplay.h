#pragma once
// What the live window shows, and what one run of the window decodes and works with. The poll
// cycle and the PC control write it; the window only binds widgets to it.
#include "live/GpsDecoder.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace corvane {

// A coloured band of an analog gauge, from start to end on its scale.
struct GaugeBand {
    double start = 0;
    double end = 0;
};

enum class LiveSeries { Rpm, Egt, AirSpeed, FuelRest, FuelFlow };
constexpr int kLiveSeriesCount = 5;

// What the emergency-stop key says where no engine is under PC control.
inline constexpr char kNoEngineUnderPc[] = "F12: no engine under PC control here";

struct LiveDisplay {
    // Core speed gauge Rpm_Ana (thousand rpm) and read-out Rpm_Dig (rpm).
    double rpmNeedle = 0;
    double setRpmNeedle = 0;
    double rpmReadout = 0;
    double rpmScaleMax = 130;
    std::array<GaugeBand, 3> rpmBands{};
    // EGT_Ana / EGT_Dig, Pump_Ana, BattGauge.
    double egt = 0;
    double pump = 0;
    double battery = 0;
    // AirSpeedGauge (hidden with ShowAirSpeed on shaft-power engines).
    double airSpeed = 0;
    double airSpeedSet = 0;
    bool airSpeedVisible = true;
    // Rpm_Rotor, shaft-power engines only.
    bool rotorVisible = false;
    double rotorNeedle = 0;
    double rotorSetNeedle = 0;
    double rotorScaleMax = 0;
    std::array<GaugeBand, 2> rotorBands{};
    // Status corner.
    int stateIndex = 0;
    QString stateName;
    bool actLed = false;
    bool pumpLed = false;
    QString failSafeTime;
    QString failSafeCount;
    bool failSafeCountRed = false;
    QString turbAddress;
    QString typeInfo = QStringLiteral("Type Info");
    // Turbine control.
    bool remoteOn = false;
    double throttle = 0;     // ThrottleGauge, percent
    double trim = 0;         // TrimmGauge, percent
    int auxPosition = 0;     // AuxSwitch 0..2
    bool leversEditable = false; // input mode 2 (true) or 0
    bool turbStartOn = true;     // on: the next click asks to start
    bool turbStartVisible = false;
    QString throttlePulse = QStringLiteral("TPulse");
    bool alternate = false;      // AlternateCheck1: speed set-point mode
    bool alternateVisible = true;
    bool showAirSpeed = false;
    bool showBattery = false;
    bool showBatteryVisible = true;
    bool showGpsVisible = true;
    // Chart windows.
    QString distanceLine;   // AirSpeedGr Label1
    QString runTime = QStringLiteral("0 Min 0 Sec"); // Fuel LastRunTime
    double tankSize = 0;
    double tankLevel = 0;
    QString tankCaption;    // slider caption line 1
    QString flowText;       // slider caption line 3
    GpsDisplay gps;
    // The link: stale once no good reply came for a second (the values shown are the last
    // good ones); a note in words of what happened to the operator's commands.
    bool stale = false;
    int staleSeconds = 0;
    bool stopPending = false;
    bool foreignEcu = false; // another ECU answers on the line: no engine commands go to it
    // PC control, Start and the levers need the identity and pulse constants of the ECU now
    // connected; until then the switch is disabled and this says why.
    bool pcControlAvailable = false;
    QString pcControlWhy;
    QString linkNote;
};

// What one run of the window decodes and works with; a new run starts from these defaults.
struct LiveRunValues {
    double airSpeed = 0;
    double airSpeedSet = 0;
    double flightDistance = 0, maxSpeed = 0, avgSpeed = 0;
    double fuelFlow = 0, fuelRest = 0, setRpm = 0, batteryVolts = 0;
    double runTimeSec = 0;
    int lastState = 0;
    int goodState = 0; // state index of the last successful RAC decode
    qint32 rpmMinInt = 0;
    qint32 rpmMaxInt = 0;
    double turbRatio = 0, gearRatio = 0, lowLimitRpm = 0, limitRpm = 0, wheelRpmMax = 0;
    double throttlePos = 0, trimPos = 0, trimPulse = 0, throttlePulseValue = 0;
    bool setpointSent = false;
    double rpmSetpoint = 0;
};

} // namespace corvane
