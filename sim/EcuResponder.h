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
    const EcuMenuSet& Menus() const { return menus_; }
    EngineModel& Engine() { return engine_; }
    const EngineModel& Engine() const { return engine_; }

    // Log blocks as sent (tab-separated sample lines, without the closing "1,HS,OK").
    QStringList FlightLogLines() const;
    QStringList ShutdownLogLines() const;
    int EepromWrites() const { return eepromWrites_; }
    int LastServiceNumber() const { return lastService_; }

private:
    QString Ok(const QStringList& values = {}) const;
    QString Status(const QString& code) const;
    QStringList Execute(const QString& mnemonic, const QStringList& args, bool* handled, int* newBaud);
    void SyncMenusFromEngine();
    void ApplyMenusToEngine();

    EcuIdentity identity_;
    EcuMenuSet menus_;
    EngineModel engine_;
    int eepromWrites_ = 0;
    int lastService_ = -1;
    int runsOk_ = 42;
    int runsAborted_ = 3;
};

} // namespace corvane::sim
