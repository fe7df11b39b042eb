#include "sim/EcuResponder.h"

#include "sim/EcuProtocol.h"
#include "sim/FlowBench.h"

#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <iterator>

namespace corvane::sim {

namespace {

// Numbers in command arguments: blanks and tabs anywhere are ignored, "." is the decimal
// point, the text must start with a number.
bool ArgNumber(const QStringList& args, int index, double* value)
{
    if (index < 0 || index >= args.size())
        return false;
    QString text = args[index];
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return false;
    *value = m.captured(0).toDouble();
    return true;
}

bool ArgIndex(const QStringList& args, int index, int* value)
{
    double v = 0;
    if (!ArgNumber(args, index, &v) || v != std::floor(v) || std::fabs(v) > 1e6)
        return false;
    *value = static_cast<int>(v);
    return true;
}

QString Num(double value, int decimals = 0)
{
    return EcuMenuSet::ValueText(value, decimals);
}

// Simulation mode: the speed counter counts clock ticks per revolution, the thermocouple
// converter reads about 2 degrees a count above its cold value.
double SimulatedRpm(double count)
{
    return count > 0 ? 6.0e8 / count : 0;
}

double SimulatedEgt(double teAd)
{
    return std::max(0.0, (teAd - 200) * 2 + 20);
}

QString Plain(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace

bool StoresPilotName(const QString& hardware)
{
    int p = hardware.indexOf(QLatin1String("IV"));
    if (p >= 0)
        return hardware.mid(p + 3, 2) >= kFirstPilotLetterIV;
    p = hardware.indexOf(QLatin1Char('V'));
    if (p >= 0)
        return hardware.mid(p + 2, 2) >= kFirstPilotLetterV;
    return false;
}

EcuResponder::EcuResponder()
{
    SetType(identity_.type);
}

void EcuResponder::SetType(const QString& type)
{
    identity_.type = type;
    menus_ = EcuMenuSet(type);
    ApplyMenusToEngine();
    engine_.Refuel(engine_.Limits().tankMl);
    SyncMenusFromEngine();
    BuildRecordedFlight();
}

// Engine limits come from the menus, so that parameter writes act on the engine.
void EcuResponder::ApplyMenusToEngine()
{
    EngineLimits l = engine_.Limits();
    l.idleRpm = menus_.ValueOf(QStringLiteral("RPM"), QStringLiteral("Minimum"), l.idleRpm);
    l.fullRpm = menus_.ValueOf(QStringLiteral("RPM"), QStringLiteral("Maximum"), l.fullRpm);
    l.limitRpm = menus_.ValueOf(QStringLiteral("MaxRpm"), QString(), l.limitRpm);
    l.startRpm = menus_.ValueOf(QStringLiteral("Start-RPM"), QString(), l.startRpm);
    l.idleEgt = menus_.ValueOf(QStringLiteral("Idle-EGT"), QString(), l.idleEgt);
    l.maxEgt = menus_.ValueOf(QStringLiteral("MaxTemp"), QString(), l.maxEgt);
    l.pumpIdle = menus_.ValueOf(QStringLiteral("PumpIdle"), QString(), l.pumpIdle);
    l.pumpMax = menus_.ValueOf(QStringLiteral("MaxPump"), QString(), l.pumpMax);
    l.tankMl = menus_.ValueOf(QStringLiteral("Tank"), QStringLiteral("Size"), l.tankMl);
    l.minBattery = menus_.ValueOf(QStringLiteral("Min-Batt"), QString(), l.minBattery);
    l.pulseMin = menus_.ValueOf(QStringLiteral("Thr-Min"), QString(), l.pulseMin);
    l.pulseIdle = menus_.ValueOf(QStringLiteral("Thr-Idle"), QString(), l.pulseIdle);
    l.pulseMax = menus_.ValueOf(QStringLiteral("Thr-Max"), QString(), l.pulseMax);
    l.auxLow = menus_.ValueOf(QStringLiteral("Aux-Low"), QString(), l.auxLow);
    l.auxMid = menus_.ValueOf(QStringLiteral("Aux-Mid"), QString(), l.auxMid);
    l.auxHigh = menus_.ValueOf(QStringLiteral("Aux-High"), QString(), l.auxHigh);
    l.shaftClass = ShaftClass(identity_.type);
    if (l.shaftClass != 0) {
        l.turbRatio = menus_.ValueOf(QStringLiteral("Turb-"), QStringLiteral("Ratio"), 10);
        l.gearRatio = menus_.ValueOf(QStringLiteral("TShaft"), QStringLiteral("GearRatio"), 1.0);
        const double wheelMax = menus_.ValueOf(QStringLiteral("WheelRpm"), QStringLiteral("MaxLim"), 75000);
        // The free turbine runs a little below the wheel limit at full throttle.
        l.shaftMax = l.gearRatio > 0 ? wheelMax / l.gearRatio * 0.9 : 0;
    }
    engine_.SetLimits(l);
}

// Parameters that show what the engine does follow it.
void EcuResponder::SyncMenusFromEngine()
{
    const EngineModel& e = engine_;
    menus_.SetValueOf(QStringLiteral("EGT"), QString(), std::round(e.Egt()));
    menus_.SetValueOf(QStringLiteral("RPM"), QString(), std::round(e.Rpm()));
    menus_.SetValueOf(QStringLiteral("OFF-Cond"), QString(), e.OffCond());
    const double minBatt = e.Limits().minBattery;
    const double v = e.BatteryVolts();
    menus_.SetValueOf(QStringLiteral("Batt-Cond"), QString(), v < 5.5 ? 2 : (v < minBatt ? 0 : 1));
    menus_.SetValueOf(QStringLiteral("rest"), QStringLiteral("fuel"), std::round(e.FuelRest()));
    menus_.SetValueOf(QStringLiteral("ml/min"), QStringLiteral("fuelflow"), e.FuelFlow());
    menus_.SetValueOf(QStringLiteral("Throttle(%)"), QString(), std::round(e.ThrottlePercent()));
    menus_.SetValueOf(QStringLiteral("Pump(V)"), QString(), e.PumpVolts());
    menus_.SetValueOf(QStringLiteral("Ubatt"), QString(), v);
    menus_.SetValueOf(QStringLiteral("ECU-Address"), QString(), identity_.address);
    menus_.SetValueOf(QStringLiteral("FW-Version"), QString(), identity_.version);
    menus_.SetValueOf(QStringLiteral("LastRun(s)"), QString(), std::round(LastRunTime()));
    menus_.SetValueOf(QStringLiteral("TotalTime(min)"), QString(),
        std::round(TotalOpTime()));
    menus_.SetValueOf(QStringLiteral("Throttle-Pulse"), QString(), std::round(e.ThrottlePulse()));
    menus_.SetValueOf(QStringLiteral("Aux-Pulse"), QString(), std::round(e.AuxPulse()));
    menus_.SetValueOf(QStringLiteral("Runs-OK"), QString(), e.RunsOk());
    menus_.SetValueOf(QStringLiteral("Runs-Aborted"), QString(), e.RunsAborted());
    menus_.SetValueOf(QStringLiteral("Op-Time(min)"), QString(), std::round(TotalOpTime()));
    menus_.SetValueOf(QStringLiteral("Peak-EGT"), QString(), std::round(std::max(812.0, e.MaxEgtSeen())));
    menus_.SetValueOf(QStringLiteral("Sat-Count"), QString(), e.Satellites());
}

// Seconds of the last run: this session's once the engine has run, else the stored one.
double EcuResponder::LastRunTime() const
{
    return engine_.LastRunSeconds() > 0 ? engine_.LastRunSeconds() : identity_.lastRun;
}

// Minutes of operation in all.
double EcuResponder::TotalOpTime() const
{
    return identity_.totalOp + (engine_.OperatingSeconds() - operatingBase_) / 60;
}

void EcuResponder::Advance(double seconds)
{
    while (seconds > 1e-9) {
        const double step = std::min(seconds, 0.1);
        engine_.Advance(step);
        RecordLiveRun(step);
        const double frequency = flowbench::Frequency(bench_.pumpVolts);
        bench_.flowImpulses += frequency * step;
        bench_.flowMl += flowbench::MillilitresPerSecond(frequency) * step;
        seconds -= step;
    }
}

QString EcuResponder::Ok(const QStringList& values) const
{
    QString line = Status(status::kOk);
    for (const QString& v : values)
        line += QLatin1Char(',') + v;
    return line;
}

QString EcuResponder::Status(QLatin1String code) const
{
    return QString::number(identity_.address) + QLatin1String(",HS,") + code;
}

EcuResponder::Answer EcuResponder::Handle(const QString& rawLine)
{
    Answer answer;
    if (rawLine.trimmed().isEmpty()) {
        answer.probe = true;
        answer.replies << Status(status::kProbe);
        return answer;
    }
    const QStringList fields = rawLine.split(QLatin1Char(','));
    bool okAddress = false;
    const int address = fields[0].trimmed().toInt(&okAddress);
    if (!okAddress || (address != 0 && address != identity_.address))
        return answer; // not for this unit (or line noise): no echo, no reply
    answer.addressed = true;
    answer.broadcast = address == 0;
    Command command{fields.value(1).trimmed(), fields.mid(2)};
    SyncMenusFromEngine();
    const CommandHandler handler = Commands().value(command.mnemonic);
    if (!handler) {
        answer.replies = Refuse(status::kUnknownCommand);
        return answer;
    }
    answer.replies = (this->*handler)(command);
    answer.newBaud = command.newBaud;
    return answer;
}

// The commands the device knows: mnemonic -> handler. Mnemonics are compared exactly (the
// firmware knows "RTY", not "rty"); anything not in the table is answered "UC".
//
// To add a command:
//  1. Declare a handler in EcuResponder.h, in the list of handlers under its area:
//         QStringList ReadSomething(Command& c);
//  2. Write it below, beside the others of its area. `c.args` holds the fields after the
//     mnemonic as received (use ArgNumber / ArgIndex, which ignore blanks); return
//     Reply({fields...}) for "<address>,HS,OK,fields", Refuse(status::kOutOfRange) etc. for an
//     error status, or several lines for a block. Menus and live values are already in step
//     with the engine when a handler runs (SyncMenusFromEngine).
//  3. Add one row to the table here, in its area's block: {QStringLiteral("XYZ"), &EcuResponder::ReadSomething}.
// A new area (a group of commands) gets its own commented block at the end of the table.
// Service numbers ("SER") have their own table further down.
const QHash<QString, EcuResponder::CommandHandler>& EcuResponder::Commands()
{
    static const QHash<QString, CommandHandler> table = {
        // Identity.
        {QStringLiteral("RTY"), &EcuResponder::ReadType},
        {QStringLiteral("RSN"), &EcuResponder::ReadSerial},
        {QStringLiteral("WSN"), &EcuResponder::WriteSerial},
        {QStringLiteral("WEE"), &EcuResponder::StoreSettings},
        {QStringLiteral("WSA"), &EcuResponder::ReadAddressInfo},
        // Menus.
        {QStringLiteral("RMI"), &EcuResponder::ReadMenuInfo},
        {QStringLiteral("RPL"), &EcuResponder::ReadParameterLine},
        {QStringLiteral("RPA"), &EcuResponder::ReadParameterValue},
        {QStringLiteral("RPS"), &EcuResponder::ReadParameterItem},
        {QStringLiteral("WPA"), &EcuResponder::WriteParameter},
        // PC control and the engine.
        {QStringLiteral("WSM"), &EcuResponder::SetPcControl},
        {QStringLiteral("WTH"), &EcuResponder::SetPulse},
        {QStringLiteral("WAU"), &EcuResponder::SetPulse},
        {QStringLiteral("WRP"), &EcuResponder::SetSpeed},
        {QStringLiteral("WPE"), &EcuResponder::SetPercent},
        {QStringLiteral("TCO"), &EcuResponder::TurbineControl},
        {QStringLiteral("RSP"), &EcuResponder::ReadPulseSettings},
        // Live values.
        {QStringLiteral("RAC"), &EcuResponder::ReadActual},
        {QStringLiteral("RFI"), &EcuResponder::ReadFuel},
        {QStringLiteral("RS1"), &EcuResponder::ReadShaft},
        {QStringLiteral("RSS"), &EcuResponder::ReadPressure},
        {QStringLiteral("RAI"), &EcuResponder::ReadAirSpeed},
        {QStringLiteral("RSY"), &EcuResponder::ReadSensorCounts},
        {QStringLiteral("RI1"), &EcuResponder::ReadRunInfo},
        {QStringLiteral("RA1"), &EcuResponder::ReadOutputs},
        // GPS.
        {QStringLiteral("RG1"), &EcuResponder::ReadGpsPosition},
        {QStringLiteral("RG2"), &EcuResponder::ReadGpsStatus},
        {QStringLiteral("RG3"), &EcuResponder::ReadGpsTrack},
        // Log blocks.
        {QStringLiteral("XLO"), &EcuResponder::ReadLogBlock},
        {QStringLiteral("SLO"), &EcuResponder::ReadLogBlock},
        // Service.
        {QStringLiteral("SER"), &EcuResponder::ServiceCommand},
        {QStringLiteral("WDF"), &EcuResponder::WriteDefaults},
        {QStringLiteral("RNV"), &EcuResponder::ReadCounters},
        {QStringLiteral("WBD"), &EcuResponder::SetLineSpeed},
    };
    return table;
}

// --- Identity ---------------------------------------------------------------------------

QStringList EcuResponder::ReadType(Command&)
{
    return Reply({identity_.hardware, Plain(identity_.version), Plain(std::round(LastRunTime())),
        Plain(std::round(TotalOpTime() * 10) / 10), identity_.serial, identity_.type});
}

QStringList EcuResponder::ReadSerial(Command&)
{
    if (StoresPilotName(identity_.hardware))
        return Reply({identity_.serial, identity_.pilot});
    return Reply({identity_.serial});
}

QStringList EcuResponder::WriteSerial(Command& c)
{
    if (c.args.isEmpty())
        return Refuse(status::kBadArgument);
    identity_.serial = c.args[0].trimmed();
    if (c.args.size() > 1 && StoresPilotName(identity_.hardware))
        identity_.pilot = c.args.mid(1).join(QLatin1Char(','));
    return Reply();
}

QStringList EcuResponder::StoreSettings(Command&)
{
    ++eepromWrites_;
    return Reply();
}

// Not a status reply: the unit announces its address, serial number and type.
QStringList EcuResponder::ReadAddressInfo(Command&)
{
    const QString address = QString::number(identity_.address);
    return {address + QLatin1String(",WSA,") + address + QLatin1Char(',') + identity_.serial + QLatin1Char(',') + identity_.type};
}

// --- Menus ------------------------------------------------------------------------------

QStringList EcuResponder::ReadMenuInfo(Command& c)
{
    int m = 0;
    const EcuMenu* menu = ArgIndex(c.args, 0, &m) ? menus_.Menu(m) : nullptr;
    if (!menu)
        return Refuse(status::kBadArgument);
    return Reply({QString::number(menu->visibleCount), menu->name, QString::number(menu->parameters.size())});
}

EcuParameter* EcuResponder::ParameterOf(const Command& c)
{
    int m = 0, p = 0;
    if (!ArgIndex(c.args, 0, &m) || !ArgIndex(c.args, 1, &p))
        return nullptr;
    return menus_.Parameter(m, p);
}

QStringList EcuResponder::ReadParameterLine(Command& c)
{
    const EcuParameter* par = ParameterOf(c);
    if (!par)
        return Refuse(status::kBadArgument);
    const int decimals = par->IsChoice() ? 0 : par->decimals;
    return Reply({EcuMenuSet::ValueText(*par), Num(par->minimum, decimals), Num(par->maximum, decimals), par->name,
        FlagField(par->changeEnabled), FlagField(par->IsChoice())});
}

QStringList EcuResponder::ReadParameterValue(Command& c)
{
    const EcuParameter* par = ParameterOf(c);
    if (!par)
        return Refuse(status::kBadArgument);
    return Reply({EcuMenuSet::ValueText(*par)});
}

QStringList EcuResponder::ReadParameterItem(Command& c)
{
    const EcuParameter* par = ParameterOf(c);
    int item = 0;
    if (!par || !ArgIndex(c.args, 2, &item) || !par->IsChoice() || item < 0 || item >= par->items.size())
        return Refuse(status::kBadArgument);
    return Reply({par->items[item]});
}

QStringList EcuResponder::WriteParameter(Command& c)
{
    EcuParameter* par = ParameterOf(c);
    if (!par)
        return Refuse(status::kBadArgument);
    double value = 0;
    if (!ArgNumber(c.args, 2, &value))
        return Refuse(status::kOutOfRange);
    if (!par->changeEnabled || bench_.bossLock)
        return Refuse(status::kNotAllowed);
    // The ECU keeps values at its display resolution.
    const double scale = std::pow(10.0, par->IsChoice() ? 0 : par->decimals);
    value = std::round(value * scale) / scale;
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(par->maximum));
    if (value < par->minimum - tolerance || value > par->maximum + tolerance)
        return Refuse(status::kOutOfRange);
    if (keepValuesOnWrite_)
        return Reply();
    par->value = value;
    ApplyMenusToEngine();
    return Reply();
}

// --- PC control and the engine ----------------------------------------------------------

QStringList EcuResponder::SetPcControl(Command& c)
{
    double v = 0;
    if (!ArgNumber(c.args, 0, &v) || (v != 0 && v != 1))
        return Refuse(status::kOutOfRange);
    engine_.SetPcControl(v == 1);
    return Reply();
}

// WTH: throttle pulse, WAU: auxiliary channel pulse, in microseconds as a receiver gives them.
QStringList EcuResponder::SetPulse(Command& c)
{
    double v = 0;
    if (!ArgNumber(c.args, 0, &v) || v < 1000 || v > 5000)
        return Refuse(status::kOutOfRange);
    if (c.mnemonic == QLatin1String("WTH"))
        engine_.SetThrottlePulse(v);
    else
        engine_.SetAuxPulse(v);
    return Reply();
}

QStringList EcuResponder::SetSpeed(Command& c)
{
    double v = 0;
    if (!ArgNumber(c.args, 0, &v) || v < 0 || v > engine_.Limits().limitRpm)
        return Refuse(status::kOutOfRange);
    engine_.SetSpeedSetpoint(v);
    return Reply();
}

QStringList EcuResponder::SetPercent(Command& c)
{
    double v = 0;
    if (!ArgNumber(c.args, 0, &v) || v < 0 || v > 100)
        return Refuse(status::kOutOfRange);
    engine_.SetPercentSetpoint(v);
    return Reply();
}

// 1 starts (refused when the engine cannot start), 0 stops, 2 ends speed control.
QStringList EcuResponder::TurbineControl(Command& c)
{
    double v = 0;
    if (!ArgNumber(c.args, 0, &v) || (v != 0 && v != 1 && v != 2))
        return Refuse(status::kOutOfRange);
    if (v == 1)
        return engine_.Start() ? Reply() : Refuse(status::kNotAllowed);
    if (v == 0)
        engine_.Stop(OffManual);
    else
        engine_.ReleaseControl();
    return Reply();
}

QStringList EcuResponder::ReadPulseSettings(Command&)
{
    const EngineLimits& l = engine_.Limits();
    return Reply({Num(l.pulseMin), Num(l.pulseIdle), Num(l.pulseMax), Num(l.auxLow), Num(l.auxMid), Num(l.auxHigh)});
}

// --- Live values ------------------------------------------------------------------------
// In simulation mode (service 18) the sensor counts sent by the hardware test replace the
// engine's own readings.

QStringList EcuResponder::ReadActual(Command&)
{
    const EngineModel& e = engine_;
    if (bench_.simulation)
        return Reply({Num(SimulatedRpm(bench_.rpm1Count)), Num(SimulatedEgt(bench_.teAd)), Num(bench_.pumpVolts, 2),
            QString::number(e.State()), Num(e.ThrottlePercent())});
    return Reply({Num(e.Rpm()), Num(e.Egt()), Num(std::max(e.PumpVolts(), bench_.pumpVolts), 2), QString::number(e.State()),
        Num(e.ThrottlePercent())});
}

QStringList EcuResponder::ReadFuel(Command&)
{
    const EngineModel& e = engine_;
    return Reply({Num(e.FuelFlow(), 1), Num(e.FuelRest()), Num(e.SetRpm()), Num(e.BatteryVolts(), 2), Num(e.RunSeconds())});
}

QStringList EcuResponder::ReadShaft(Command&)
{
    const EngineModel& e = engine_;
    if (bench_.simulation) {
        const double rpm2 = SimulatedRpm(bench_.rpm2Count) / 10;
        return Reply({Num(rpm2), Num(rpm2), Num(rpm2)});
    }
    return Reply({Num(e.ShaftSetRpm() * e.Limits().gearRatio), Num(e.ShaftRpm()), Num(e.ShaftRpm())});
}

// Dynamic pressure of the air speed, static pressure, air speed.
QStringList EcuResponder::ReadPressure(Command&)
{
    const double v = engine_.AirSpeed() / 3.6;
    return Reply({Num(0.5 * 1.2 * v * v), Num(1013.2, 1), Num(engine_.AirSpeed(), 1)});
}

QStringList EcuResponder::ReadAirSpeed(Command&)
{
    const EngineModel& e = engine_;
    return Reply({Num(e.AirSpeed(), 1), Num(e.AirSpeedSet(), 1), Num(e.FlightDistance()), Num(e.MaxAirSpeed(), 1),
        Num(e.AvgAirSpeed(), 1)});
}

// Raw converter counts: EGT thermocouple, board sensor, battery divider.
QStringList EcuResponder::ReadSensorCounts(Command&)
{
    const EngineModel& e = engine_;
    const double batteryCounts = std::round(e.BatteryVolts() / (2.51 * 57000.0 / 10000.0) * 1023);
    const double teAd = bench_.simulation ? bench_.teAd : 200 + (e.Egt() - 20) / 2;
    const double ktyAd = bench_.simulation ? bench_.ktyAd : 512 + e.AmbientTemp() * 2;
    return Reply({Num(teAd), Num(ktyAd), Num(batteryCounts), Num(e.AirSpeed(), 1), Num(e.ThrottlePercent()),
        Num(e.AuxPulse())});
}

QStringList EcuResponder::ReadRunInfo(Command&)
{
    const EngineModel& e = engine_;
    return Reply({QString::number(e.RunsOk()), QString::number(e.RunsAborted()), Num(TotalOpTime(), 1),
        Num(e.RunSeconds()), Num(e.LastRunSeconds())});
}

// Temperatures, battery, pump and the outputs the hardware test switches.
QStringList EcuResponder::ReadOutputs(Command&)
{
    const EngineModel& e = engine_;
    const double kty = bench_.simulation ? (bench_.ktyAd - 512) / 2 : e.AmbientTemp() + 5;
    const bool glow = bench_.glow || e.GlowVolts() > 0;
    const bool starter = bench_.starter || e.StarterOn();
    return Reply({Num(bench_.simulation ? SimulatedEgt(bench_.teAd) : e.Egt()), Num(kty, 1), Num(e.BatteryVolts(), 2),
        Num(std::max(e.PumpVolts(), bench_.pumpVolts), 2), FlagField(glow), FlagField(starter),
        QString::number(bench_.valve)});
}

// --- GPS --------------------------------------------------------------------------------

QStringList EcuResponder::ReadGpsStatus(Command&)
{
    const int satellites = engine_.Satellites();
    return Reply({QStringLiteral("NE"), FlagField(satellites >= 4), QString::number(satellites)});
}

QStringList EcuResponder::ReadGpsPosition(Command&)
{
    const EngineModel& e = engine_;
    auto nmea = [](double degrees, int width) {
        const double a = std::fabs(degrees);
        const int whole = int(a);
        const double minutes = (a - whole) * 60;
        return QStringLiteral("%1%2").arg(whole, width, 10, QLatin1Char('0')).arg(minutes, 6, 'f', 3, QLatin1Char('0'));
    };
    const QTime now = QTime::currentTime();
    const int hhmmss = now.hour() * 10000 + now.minute() * 100 + now.second();
    return Reply({nmea(e.Latitude(), 2), nmea(e.Longitude(), 3), Num(e.Altitude(), 1), Num(e.GroundSpeed(), 1),
        Num(e.Course(), 1), QString::number(hhmmss)});
}

QStringList EcuResponder::ReadGpsTrack(Command&)
{
    const EngineModel& e = engine_;
    return Reply({Num(e.FlightDistance() / 1000, 3), Num(e.MaxRadius()), Num(e.GForce(), 2), Num(e.MaxGForce(), 2)});
}

// --- Log blocks -------------------------------------------------------------------------

// XLO: flight log, SLO: shut-down record. The lines, then the plain acknowledgement that ends
// a block.
QStringList EcuResponder::ReadLogBlock(Command& c)
{
    QStringList lines = c.mnemonic == QLatin1String("XLO") ? flightLog_ : shutdownLog_;
    lines << Ok();
    return lines;
}

// --- Service ----------------------------------------------------------------------------

// "SER,<number>,<argument>,6083": a wrong or missing code is refused before the number counts.
QStringList EcuResponder::ServiceCommand(Command& c)
{
    int number = 0;
    if (!ArgIndex(c.args, 0, &number))
        return Refuse(status::kBadArgument);
    if (c.args.size() < 3 || c.args.last().trimmed() != kServiceCode)
        return Refuse(status::kNotAllowed);
    lastService_ = number;
    const ServiceHandler handler = Services().value(number);
    if (!handler)
        return Refuse(status::kBadArgument);
    ServiceCall call;
    call.number = number;
    call.args = c.args.mid(1, c.args.size() - 2);
    call.hasValue = ArgNumber(call.args, 0, &call.value);
    call.engineOff = engine_.State() == StateOff;
    QStringList reply = handler(*this, call);
    if (number == kServiceConfirmLineSpeed && bench_.pendingBaud > 0) {
        c.newBaud = bench_.pendingBaud;
        bench_.pendingBaud = 0;
    }
    return reply;
}

// The service numbers the device knows: number -> handler; others are answered "PA".
//
// To add a service: give its number a name in EcuProtocol.h (enum ServiceNumber), then add a
// row here in the block of its area: {kServiceXyz, [](EcuResponder& ecu, const ServiceCall& s)
// { ...; return ecu.Reply(); }}. The row's function may use every member of the device (it is
// written inside EcuResponder); `s.value` is the first argument as a number (`s.hasValue` says
// whether it was one), `s.args` the arguments as received, `s.engineOff` whether the engine is
// off. State the hardware test works with lives in `bench_`.
const QHash<int, EcuResponder::ServiceHandler>& EcuResponder::Services()
{
    using S = const ServiceCall&;
    using E = EcuResponder&;
    static const QHash<int, ServiceHandler> table = {
        // Service window.
        {kServiceCalibrate, [](E ecu, S s) {
             if (!s.hasValue)
                 return ecu.Refuse(status::kBadArgument);
             ecu.bench_.calTemp = s.value;
             return ecu.Reply();
         }},
        {kServiceResetOperationCounter, [](E ecu, S) {
             ecu.identity_.totalOp = 0;
             ecu.operatingBase_ = ecu.engine_.OperatingSeconds();
             return ecu.Reply();
         }},
        {kServiceBossKey, [](E ecu, S s) { ecu.bench_.bossLock = s.hasValue && s.value == 0; return ecu.Reply(); }},
        {kServiceAccessKey, [](E ecu, S s) { ecu.bench_.accessLock = s.hasValue && s.value == 0; return ecu.Reply(); }},
        {kServiceUnlockKey1, [](E ecu, S s) {
             return s.hasValue && ecu.keyPair_.TakeKey1(s.value) ? ecu.Reply() : ecu.Refuse(status::kBadArgument);
         }},
        {kServiceUnlockKey2, [](E ecu, S s) {
             if (!s.hasValue || !ecu.keyPair_.TakeKey2(s.value, std::round(ecu.TotalOpTime() * 10) / 10))
                 return ecu.Refuse(status::kNotAllowed);
             ecu.bench_.bossLock = false;
             ecu.bench_.accessLock = false;
             return ecu.Reply();
         }},
        {kServiceLearnRc, [](E ecu, S) { return ecu.Reply(); }},
        {kServiceConfirmLineSpeed, [](E ecu, S) { return ecu.Reply(); }},
        {kServiceSetSerial, [](E ecu, S s) {
             if (!s.args.isEmpty())
                 ecu.identity_.serial = s.args[0].trimmed();
             return ecu.Reply();
         }},
        // Hardware test: outputs (only while the engine is off).
        {kServiceGlowPlug, [](E ecu, S s) { ecu.bench_.glow = s.hasValue && s.value != 0 && s.engineOff; return ecu.Reply(); }},
        {kServiceValves, [](E ecu, S s) { ecu.bench_.valve = s.hasValue ? int(s.value) : 0; return ecu.Reply(); }},
        {kServiceStarter, [](E ecu, S s) { ecu.bench_.starter = s.hasValue && s.value != 0 && s.engineOff; return ecu.Reply(); }},
        {kServiceBenchPump, [](E ecu, S s) {
             ecu.bench_.pumpVolts = s.hasValue && s.engineOff ? std::clamp(s.value, 0.0, 12.0) : 0;
             return ecu.Reply();
         }},
        // Hardware test: simulation mode and the sensor counts it uses.
        {kServiceSimulationMode, [](E ecu, S s) { ecu.bench_.simulation = s.hasValue && s.value != 0; return ecu.Reply(); }},
        {kServiceSimTemperatureCounts, [](E ecu, S s) { ecu.bench_.teAd = s.value; return ecu.Reply(); }},
        {kServiceSimBoardSensorCounts, [](E ecu, S s) { ecu.bench_.ktyAd = s.value; return ecu.Reply(); }},
        {kServiceSimRpm1Counts, [](E ecu, S s) { ecu.bench_.rpm1Count = s.value; return ecu.Reply(); }},
        {kServiceSimRpm2Counts, [](E ecu, S s) { ecu.bench_.rpm2Count = s.value; return ecu.Reply(); }},
        // Hardware test: flow sensor.
        {kServiceResetFlow, [](E ecu, S) {
             ecu.bench_.flowImpulses = 0;
             ecu.bench_.flowMl = 0;
             return ecu.Reply();
         }},
        {kServiceReadFlow, [](E ecu, S) {
             // The counter counts whole impulses.
             const double frequency = flowbench::Frequency(ecu.bench_.pumpVolts);
             return ecu.Reply({Num(frequency, 1), QString::number(qint64(std::floor(ecu.bench_.flowImpulses)))});
         }},
        {kServiceReadFlowCalibration, [](E ecu, S) {
             const Bench& b = ecu.bench_;
             return ecu.Reply({Num(b.calImp1), Num(b.calImp2), Num(b.avgFreq1), Num(b.avgFreq2)});
         }},
        {kServiceFlowCalImpulses1, [](E ecu, S s) { ecu.bench_.calImp1 = s.value; return ecu.Reply(); }},
        {kServiceFlowCalImpulses2, [](E ecu, S s) { ecu.bench_.calImp2 = s.value; return ecu.Reply(); }},
        {kServiceFlowCalFrequency1, [](E ecu, S s) { ecu.bench_.avgFreq1 = s.value; return ecu.Reply(); }},
        {kServiceFlowCalFrequency2, [](E ecu, S s) { ecu.bench_.avgFreq2 = s.value; return ecu.Reply(); }},
    };
    return table;
}

// "WDF,1,4618": factory values for every parameter, only with the engine off.
QStringList EcuResponder::WriteDefaults(Command& c)
{
    if (c.args.size() < 2 || c.args[1].trimmed() != kDefaultsCode)
        return Refuse(status::kNotAllowed);
    if (engine_.State() != StateOff)
        return Refuse(status::kNotAllowed);
    menus_ = EcuMenuSet(identity_.type);
    ApplyMenusToEngine();
    return Reply();
}

QStringList EcuResponder::ReadCounters(Command&)
{
    return Reply({QString::number(engine_.RunsOk()), QString::number(engine_.RunsAborted()), Num(TotalOpTime(), 1)});
}

// "WBD,<code>": the new line speed, taken with service 24 once its reply is out.
QStringList EcuResponder::SetLineSpeed(Command& c)
{
    // Line speed codes of the ECU firmware.
    static const int rates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
    int code = 0;
    if (!ArgIndex(c.args, 0, &code) || code < 0 || code >= int(std::size(rates)))
        return Refuse(status::kOutOfRange);
    // The firmware keeps the new speed until service 24 confirms it: the store ("WEE") and the
    // confirmation still go at the old one.
    bench_.pendingBaud = rates[code];
    return Reply();
}

namespace {

constexpr double kLogInterval = 0.5;       // s between flight log samples
constexpr double kShutdownInterval = 0.1;  // s between shut-down record samples
constexpr int kMaxLogSamples = 1000;
constexpr int kShutdownSamples = 300;

const char* const kLogColumns = "Nr\tRpm\tSetRpm\tEGT\tPump\tState\tThrottle\tAux\tUbatt\tTAS\tSetTAS";

QString Sample(int number, const EngineModel& e)
{
    const EngineLimits& l = e.Limits();
    const double auxSpan = l.auxHigh - l.auxLow;
    const double aux = auxSpan > 0 ? (e.AuxPulse() - l.auxLow) / auxSpan * 100 : 0;
    const QStringList cols = {QString::number(number), Num(e.Rpm()), Num(e.SetRpm()), Num(e.Egt()), Num(e.PumpVolts(), 2),
        QString::number(e.State()), Num(e.ThrottlePercent()), Num(aux), Num(e.BatteryVolts(), 2), Num(e.AirSpeed(), 1),
        Num(e.AirSpeedSet(), 1)};
    return cols.join(QLatin1Char('\t'));
}

QStringList Renumbered(const QStringList& samples)
{
    QStringList out;
    out.reserve(samples.size());
    for (int i = 0; i < samples.size(); ++i) {
        const qsizetype tab = samples[i].indexOf(QLatin1Char('\t'));
        out << QString::number(i + 1) + samples[i].mid(tab);
    }
    return out;
}

// Lines before the header: what the log is and how it was sampled.
QStringList LogBlock(const QString& kind, const DeviceIdentity& id, double interval, const QStringList& samples)
{
    QStringList lines;
    lines << kind + QLatin1Char(',') + id.type + QLatin1Char(',') + id.serial;
    lines << QStringLiteral("Samples=%1,Interval(s)=%2").arg(samples.size()).arg(interval);
    lines << QString::fromLatin1(kLogColumns);
    lines += samples;
    return lines;
}

} // namespace

// The ECU's memory from its last flight before this session: a circuit with throttle changes,
// ended by the pilot.
void EcuResponder::BuildRecordedFlight()
{
    EngineModel e;
    e.SetLimits(engine_.Limits());
    e.SetPcControl(true);
    const EngineLimits& l = e.Limits();
    auto throttle = [&](double percent) { e.SetThrottlePulse(l.pulseIdle + (l.pulseMax - l.pulseIdle) * percent / 100); };
    throttle(0);
    e.Start();
    struct Leg { double seconds; double percent; };
    const Leg legs[] = {{25, 0}, {8, 60}, {30, 100}, {40, 70}, {30, 45}, {25, 85}, {40, 55}, {20, 100}, {35, 40}, {25, 10}, {15, 0}};
    QStringList samples;
    QStringList fine;
    double t = 0;
    double nextSample = 0, nextFine = 0;
    auto runFor = [&](double seconds) {
        const double end = t + seconds;
        while (t < end) {
            e.Advance(0.05);
            t += 0.05;
            if (t >= nextSample) {
                samples << Sample(samples.size() + 1, e);
                nextSample += kLogInterval;
            }
            if (t >= nextFine) {
                fine << Sample(fine.size() + 1, e);
                nextFine += kShutdownInterval;
            }
        }
    };
    for (const Leg& leg : legs) {
        throttle(leg.percent);
        runFor(leg.seconds);
    }
    e.SetThrottlePulse(l.pulseMin); // trim down: engine off
    runFor(25);
    recordedSamples_ = samples;
    flightLog_ = LogBlock(QStringLiteral("FLIGHTLOG"), identity_, kLogInterval, samples.mid(0, kMaxLogSamples));
    shutdownLog_ = LogBlock(QStringLiteral("SHUTDOWN"), identity_, kShutdownInterval, Renumbered(fine.mid(fine.size() - kShutdownSamples)));
}

// While the engine is away from OFF the ECU samples it; once it is off again that run
// becomes the log.
void EcuResponder::RecordLiveRun(double seconds)
{
    const bool active = engine_.State() != StateOff;
    if (!active && liveRun_.isEmpty())
        return;
    sampleClock_ += seconds;
    while (sampleClock_ >= kLogInterval) {
        sampleClock_ -= kLogInterval;
        liveRun_ << Sample(liveRun_.size() + 1, engine_);
        if (liveRun_.size() > kMaxLogSamples)
            liveRun_ = Renumbered(liveRun_.mid(liveRun_.size() - kMaxLogSamples));
    }
    if (!active) {
        flightLog_ = LogBlock(QStringLiteral("FLIGHTLOG"), identity_, kLogInterval, liveRun_);
        shutdownLog_ = LogBlock(QStringLiteral("SHUTDOWN"), identity_, kLogInterval,
            Renumbered(liveRun_.mid(std::max<qsizetype>(0, liveRun_.size() - kShutdownSamples))));
        liveRun_.clear();
        sampleClock_ = 0;
    }
}

void EcuResponder::SetLongFlightLog(int samples)
{
    QStringList lines;
    lines.reserve(std::max(0, samples));
    for (int i = 0; i < samples && !recordedSamples_.isEmpty(); ++i)
        lines << recordedSamples_[i % recordedSamples_.size()];
    flightLog_ = LogBlock(QStringLiteral("FLIGHTLOG"), identity_, kLogInterval, Renumbered(lines));
}

} // namespace corvane::sim
