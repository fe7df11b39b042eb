#pragma once
// The virtual ECU's command interpreter: takes one received line and produces what the ECU
// answers (without the line transport, pacing or fault injection, which VirtualEcu adds).
// Holds the identity, the menus, the engine model and the logs. Not thread-safe on its own:
// VirtualEcu serialises every access.
#include "sim/EcuMenuSet.h"
#include "sim/EngineModel.h"

#include <QString>
#include <QStringList>

namespace corvane::sim {

struct EcuIdentity {
    int address = 1;
    QString type = QStringLiteral("TM12");
    QString hardware = QStringLiteral("Corvane ECU IV-q10.4");
    double version = 10.4;
    double lastRun = 0;
    double totalOp = 512;
    QString serial = QStringLiteral("2417");
    QString pilot = QStringLiteral("Pilot");
};

// Whether firmware with this hardware text stores a pilot name (the text after "IV" or "V"
// carries the firmware letter).
bool PilotCapable(const QString& hardware);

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

    EcuIdentity& Identity() { return identity_; }
    const EcuIdentity& Identity() const { return identity_; }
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
    int EepromWrites() const { return eepromWrites_; }
    int LastServiceNumber() const { return lastService_; }

private:
    QString Ok(const QStringList& values = {}) const;
    QString Status(const QString& code) const;
    QStringList Execute(const QString& mnemonic, const QStringList& args, bool* handled, int* newBaud);
    QStringList Service(int number, const QStringList& args);
    double LastRunTime() const;
    double TotalOpTime() const;
    void SyncMenusFromEngine();
    void RecordLiveRun(double seconds);
    void BuildRecordedFlight();

    // Outputs and inputs the hardware test works with.
    struct Bench {
        bool simulation = false;
        bool glow = false;
        bool starter = false;
        int valve = 0;
        double pumpVolts = 0;
        double teAd = 0, ktyAd = 0, rpm1Count = 0, rpm2Count = 1500;
        double flowImpulses = 0;
        double calImp1 = 5200, calImp2 = 4900, avgFreq1 = 38, avgFreq2 = 152;
        bool bossLock = false, accessLock = false;
        double calTemp = 0;
    };

    EcuIdentity identity_;
    EcuMenuSet menus_;
    EngineModel engine_;
    Bench bench_;
    QStringList flightLog_;
    QStringList shutdownLog_;
    QStringList liveRun_;       // samples of the run in progress
    double sampleClock_ = 0;
    double operatingBase_ = 0; // engine seconds at the last operation counter reset
    int eepromWrites_ = 0;
    int lastService_ = -1;
};

} // namespace corvane::sim
