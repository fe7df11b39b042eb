#pragma once
// What the test stand needs of the ECU side of the program: exchanges whose replies are used
// only when they arrived whole and without error status, the connection check, the identity,
// parameter look-ups with single re-reads, and the serial number store. The program's adapter
// sits on the shared channel, identity and menu table; tests put a small scripted ECU behind it.
#include "link/CommandChannel.h"
#include "session/ConnectionCheck.h"

#include <QString>
#include <optional>

namespace corvane {

class EcuIdentity;
struct AppContext;

namespace stand {

struct StandParam {
    int menu = 0;
    int par = 0;
    bool found = false;
};

// The outcome of one exchange.
struct Exchanged {
    enum Outcome { Failed, Refused, Ok } outcome = Failed; // no good reply / error status / reply
    Reply reply;
    bool ok() const { return outcome == Ok; }
};

class StandEcu {
public:
    virtual ~StandEcu() = default;
    virtual Exchanged Exchange(const QString& command) = 0;
    // ComFailed of the channel: the last exchange failed.
    virtual bool ComFailed() const = 0;
    // The connection check. After a lost device it also tells whether the ECU that answers now
    // is another one than before (a new connection: this window's commands were meant for the
    // old one).
    enum class Connection { None, Connected, AnotherEcu };
    virtual Connection ConnectEcu() = 0;
    virtual void CheckEcuIdentity() = 0;
    virtual EcuIdentity& Identity() = 0;
    // First parameter whose name holds both fragments; menu 0, parameter 0 when none does.
    virtual StandParam FindParameter(const QString& fragment1, const QString& fragment2) const = 0;
    // One re-read of the parameter into the menu table; whether the ECU answered it.
    virtual bool ReadParameterValue(StandParam param) = 0;
    // The parameter's value as the menu table holds it (after a failed re-read, the value it
    // held before); nothing when that is not a number.
    virtual std::optional<double> ParameterValue(StandParam param) const = 0;
    // Section "Settings", key "SerNo".
    virtual void StoreSerial(const QString& serial) = 0;
};

// The program's ECU: the shared channel, identity, menus and settings.
class AppStandEcu : public StandEcu {
public:
    explicit AppStandEcu(AppContext& context) : context_(context) {}
    Exchanged Exchange(const QString& command) override;
    bool ComFailed() const override;
    Connection ConnectEcu() override;
    void CheckEcuIdentity() override;
    EcuIdentity& Identity() override;
    StandParam FindParameter(const QString& fragment1, const QString& fragment2) const override;
    bool ReadParameterValue(StandParam param) override;
    std::optional<double> ParameterValue(StandParam param) const override;
    void StoreSerial(const QString& serial) override;

private:
    AppContext& context_;
    RefusedMenuRead refusedMenus_; // a menu the ECU refused is said once in this window
};

} // namespace stand
} // namespace corvane
