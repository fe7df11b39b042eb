#pragma once
// The virtual ECU's command interpreter: takes one received line and produces what the ECU
// answers (without the line transport, pacing or fault injection, which VirtualEcu adds).
// Holds the identity, the menus, the engine model and the logs. Not thread-safe on its own:
// VirtualEcu serialises every access.
#include "sim/EcuKeyPair.h"
#include "sim/EcuMenuSet.h"
#include "sim/EngineModel.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace corvane::sim {

// What the device says about itself (RTY, RSN, WSA).
struct DeviceIdentity {
    int address = 1;
    QString type = QStringLiteral("TM12");
    QString hardware = QStringLiteral("Corvane ECU IV-q10.4");
    double version = 10.4;
    double lastRun = 0;
    double totalOp = 512;
    QString serial = QStringLiteral("2417");
    QString pilot = QStringLiteral("Pilot");
};

// Whether firmware with this hardware text stores a pilot name with the serial number (the
// text after "IV" or "V" carries the firmware letter).
bool StoresPilotName(const QString& hardware);

class EcuResponder {
public:
    EcuResponder();

    struct Answer {
        bool addressed = false;  // the line is for this unit (own address or broadcast): echo it
        bool broadcast = false;  // address 0: executed, normally not answered
        bool probe = false;      // empty command, answered without echo
        QStringList replies;     // reply lines without terminator
        int newBaud = 0;         // line speed to switch to once the replies are out
    };
    Answer Handle(const QString& line);

    // Advances the engine and everything that follows it by `seconds` of device time.
    void Advance(double seconds);

    DeviceIdentity& Identity() { return identity_; }
    const DeviceIdentity& Identity() const { return identity_; }
    // Rebuilds the menus for the type (factory values) and the engine's limits.
    void SetType(const QString& type);
    EcuMenuSet& Menus() { return menus_; }
    // Takes the engine's limits from the menus again (after values were changed directly).
    void ApplyMenusToEngine();
    const EcuMenuSet& Menus() const { return menus_; }
    EngineModel& Engine() { return engine_; }
    const EngineModel& Engine() const { return engine_; }

    // Log blocks as sent (tab-separated sample lines, without the closing "1,HS,OK").
    const QStringList& FlightLogLines() const { return flightLog_; }
    const QStringList& ShutdownLogLines() const { return shutdownLog_; }
    void SetFlightLogLines(const QStringList& lines) { flightLog_ = lines; }
    void SetShutdownLogLines(const QStringList& lines) { shutdownLog_ = lines; }
    // A flight log of `samples` sample lines (the recorded flight's samples over and over,
    // numbered on), e.g. longer than a client's line store.
    void SetLongFlightLog(int samples);
    // The hardware test's bench: outputs as switched, simulation mode, and the fuel the
    // pump has moved through the flow sensor since its last reset.
    double BenchPumpVolts() const { return bench_.pumpVolts; }
    bool BenchGlow() const { return bench_.glow; }
    bool BenchStarter() const { return bench_.starter; }
    int BenchValve() const { return bench_.valve; }
    bool SimulationMode() const { return bench_.simulation; }
    double BenchFlowMl() const { return bench_.flowMl; }
    double BenchFlowImpulses() const { return bench_.flowImpulses; }
    int EepromWrites() const { return eepromWrites_; }
    // A faulty unit: parameter writes are answered OK but the old values stay.
    void SetKeepValuesOnWrite(bool keep) { keepValuesOnWrite_ = keep; }
    int LastServiceNumber() const { return lastService_; }
    bool KeysUnlocked() const { return keyPair_.unlocked; }
    bool BossKeyLocked() const { return bench_.bossLock; }

private:
    // One received command, as its handler sees it.
    struct Command {
        QString mnemonic;
        QStringList args; // the fields after the mnemonic, as received
        int newBaud = 0;  // set by a handler that changes the line speed once its reply is out
    };
    // Returns the reply lines (normally one, "<address>,HS,<status>[,fields]").
    using CommandHandler = QStringList (EcuResponder::*)(Command& command);
    // The table from mnemonic to handler (EcuResponder.cpp says how to add a command).
    static const QHash<QString, CommandHandler>& Commands();

    // One "SER" command: its number and the arguments between the number and the code.
    struct ServiceCall {
        int number = 0;
        QStringList args;
        bool hasValue = false; // the first argument is a number
        double value = 0;      // ... and this is it (0 otherwise)
        bool engineOff = false;
    };
    using ServiceHandler = QStringList (*)(EcuResponder& ecu, const ServiceCall& call);
    // The table from service number to handler (EcuResponder.cpp says how to add one).
    static const QHash<int, ServiceHandler>& Services();

    QString Ok(const QStringList& values = {}) const;
    QString Status(QLatin1String code) const;
    QStringList Reply(const QStringList& values = {}) const { return {Ok(values)}; }
    QStringList Refuse(QLatin1String code) const { return {Status(code)}; }
    double LastRunTime() const;
    double TotalOpTime() const;
    void SyncMenusFromEngine();
    void RecordLiveRun(double seconds);
    void BuildRecordedFlight();

    // Command handlers, by area (one per mnemonic or group of alike mnemonics).
    // Identity.
    QStringList ReadType(Command& c);
    QStringList ReadSerial(Command& c);
    QStringList WriteSerial(Command& c);
    QStringList StoreSettings(Command& c);
    QStringList ReadAddressInfo(Command& c);
    // Menus.
    QStringList ReadMenuInfo(Command& c);
    QStringList ReadParameterLine(Command& c);
    QStringList ReadParameterValue(Command& c);
    QStringList ReadParameterItem(Command& c);
    QStringList WriteParameter(Command& c);
    EcuParameter* ParameterOf(const Command& c); // menu and parameter of args 0 and 1, or null
    // PC control and the engine.
    QStringList SetPcControl(Command& c);
    QStringList SetPulse(Command& c);
    QStringList SetSpeed(Command& c);
    QStringList SetPercent(Command& c);
    QStringList TurbineControl(Command& c);
    QStringList ReadPulseSettings(Command& c);
    // Live values.
    QStringList ReadActual(Command& c);
    QStringList ReadFuel(Command& c);
    QStringList ReadShaft(Command& c);
    QStringList ReadPressure(Command& c);
    QStringList ReadAirSpeed(Command& c);
    QStringList ReadSensorCounts(Command& c);
    QStringList ReadRunInfo(Command& c);
    QStringList ReadOutputs(Command& c);
    // GPS.
    QStringList ReadGpsStatus(Command& c);
    QStringList ReadGpsPosition(Command& c);
    QStringList ReadGpsTrack(Command& c);
    // Log blocks.
    QStringList ReadLogBlock(Command& c);
    // Service.
    QStringList ServiceCommand(Command& c);
    QStringList WriteDefaults(Command& c);
    QStringList ReadCounters(Command& c);
    QStringList SetLineSpeed(Command& c);

    // Outputs and inputs the hardware test works with.
    struct Bench {
        bool simulation = false;
        bool glow = false;
        bool starter = false;
        int valve = 0;
        double pumpVolts = 0;
        double teAd = 0, ktyAd = 0, rpm1Count = 0, rpm2Count = 1500;
        double flowImpulses = 0;   // flow sensor impulses since the last reset (service 36)
        double flowMl = 0;         // fuel through the sensor meanwhile (what a scale would weigh)
        int pendingBaud = 0;       // line speed written by "WBD", taken with service 24
        double calImp1 = 5200, calImp2 = 4900, avgFreq1 = 38, avgFreq2 = 152;
        bool bossLock = false, accessLock = false;
        double calTemp = 0;
    };

    DeviceIdentity identity_;
    EcuMenuSet menus_;
    EngineModel engine_;
    Bench bench_;
    QStringList flightLog_;
    QStringList shutdownLog_;
    QStringList recordedSamples_; // the flight before this session, every sample
    QStringList liveRun_;       // samples of the run in progress
    double sampleClock_ = 0;
    double operatingBase_ = 0; // engine seconds at the last operation counter reset
    int eepromWrites_ = 0;
    bool keepValuesOnWrite_ = false;
    int lastService_ = -1;
    KeyPairLock keyPair_;
};

} // namespace corvane::sim
