#include "sim/EcuResponder.h"

#include <QRegularExpression>
#include <QTime>
#include <cmath>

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

bool PilotCapable(const QString& hardware)
{
    int p = hardware.indexOf(QLatin1String("IV"));
    if (p >= 0)
        return hardware.mid(p + 3, 2) >= QLatin1String("p");
    p = hardware.indexOf(QLatin1Char('V'));
    if (p >= 0)
        return hardware.mid(p + 2, 2) >= QLatin1String("a");
    return false;
}

QStringList EcuResponder::Service(int number, const QStringList& args)
{
    double value = 0;
    const bool hasValue = ArgNumber(args, 0, &value);
    const QStringList ok{Ok()};
    const QStringList argumentError{Status(QStringLiteral("PA"))};
    const bool engineOff = engine_.State() == StateOff;
    switch (number) {
    case 0: // calibrate at the given temperature
        if (!hasValue)
            return argumentError;
        bench_.calTemp = value;
        return ok;
    case 1: // reset the operation counter
        identity_.totalOp = 0;
        operatingBase_ = engine_.OperatingSeconds();
        return ok;
    case 2:
        bench_.bossLock = hasValue && value == 0;
        return ok;
    case 3:
        bench_.accessLock = hasValue && value == 0;
        return ok;
    case 5:
        bench_.glow = hasValue && value != 0 && engineOff;
        return ok;
    case 6:
        bench_.valve = hasValue ? int(value) : 0;
        return ok;
    case 7:
    case 8:
    case 10:
    case 24:
        return ok;
    case 11:
        bench_.starter = hasValue && value != 0 && engineOff;
        return ok;
    case 12:
        bench_.pumpVolts = hasValue && engineOff ? std::clamp(value, 0.0, 12.0) : 0;
        return ok;
    case 18:
        bench_.simulation = hasValue && value != 0;
        return ok;
    case 19: bench_.teAd = value; return ok;
    case 20: bench_.ktyAd = value; return ok;
    case 21: bench_.rpm1Count = value; return ok;
    case 22: bench_.rpm2Count = value; return ok;
    case 36:
        bench_.flowImpulses = 0;
        return ok;
    case 37: { // flow sensor: frequency and impulses so far
        const double frequency = bench_.pumpVolts * 40;
        return {Ok({Num(frequency), Num(bench_.flowImpulses)})};
    }
    case 38:
        return {Ok({Num(bench_.calImp1), Num(bench_.calImp2), Num(bench_.avgFreq1), Num(bench_.avgFreq2)})};
    case 39: bench_.calImp1 = value; return ok;
    case 40: bench_.calImp2 = value; return ok;
    case 41: bench_.avgFreq1 = value; return ok;
    case 42: bench_.avgFreq2 = value; return ok;
    case 51:
        if (!args.isEmpty())
            identity_.serial = args[0].trimmed();
        return ok;
    default:
        return argumentError;
    }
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
        bench_.flowImpulses += bench_.pumpVolts * 40 * step;
        seconds -= step;
    }
}

QString EcuResponder::Ok(const QStringList& values) const
{
    QString line = QString::number(identity_.address) + QLatin1String(",HS,OK");
    for (const QString& v : values)
        line += QLatin1Char(',') + v;
    return line;
}

QString EcuResponder::Status(const QString& code) const
{
    return QString::number(identity_.address) + QLatin1String(",HS,") + code;
}

EcuResponder::Answer EcuResponder::Handle(const QString& rawLine)
{
    Answer answer;
    if (rawLine.trimmed().isEmpty()) {
        answer.probe = true;
        answer.replies << Status(QStringLiteral("DF"));
        return answer;
    }
    QStringList fields = rawLine.split(QLatin1Char(','));
    bool okAddress = false;
    const int address = fields[0].trimmed().toInt(&okAddress);
    if (!okAddress || (address != 0 && address != identity_.address))
        return answer; // not for this unit (or line noise): no echo, no reply
    answer.addressed = true;
    answer.broadcast = address == 0;
    const QString mnemonic = fields.value(1).trimmed();
    const QStringList args = fields.mid(2);
    bool handled = true;
    int newBaud = 0;
    QStringList replies = Execute(mnemonic, args, &handled, &newBaud);
    if (!handled)
        replies = QStringList{Status(QStringLiteral("UC"))};
    answer.replies = replies;
    answer.newBaud = newBaud;
    return answer;
}

QStringList EcuResponder::Execute(const QString& mn, const QStringList& args, bool* handled, int* newBaud)
{
    const QString PA = QStringLiteral("PA");
    const QString PR = QStringLiteral("PR");
    const QString NA = QStringLiteral("NA");
    auto status = [this](const QString& code) { return QStringList{Status(code)}; };
    auto ok = [this](const QStringList& values = {}) { return QStringList{Ok(values)}; };
    const EngineModel& e = engine_;
    SyncMenusFromEngine();

    // Identity.
    if (mn == QLatin1String("RTY")) {
        return ok({identity_.hardware, Plain(identity_.version), Plain(std::round(LastRunTime())),
            Plain(std::round(TotalOpTime() * 10) / 10), identity_.serial, identity_.type});
    }
    if (mn == QLatin1String("RSN")) {
        if (PilotCapable(identity_.hardware))
            return ok({identity_.serial, identity_.pilot});
        return ok({identity_.serial});
    }
    if (mn == QLatin1String("WSN")) {
        if (args.isEmpty())
            return status(PA);
        identity_.serial = args[0].trimmed();
        if (args.size() > 1 && PilotCapable(identity_.hardware))
            identity_.pilot = args.mid(1).join(QLatin1Char(','));
        return ok();
    }
    if (mn == QLatin1String("WEE")) {
        ++eepromWrites_;
        return ok();
    }
    if (mn == QLatin1String("WSA")) {
        return {QString::number(identity_.address) + QLatin1String(",WSA,") + QString::number(identity_.address) + QLatin1Char(',')
            + identity_.serial + QLatin1Char(',') + identity_.type};
    }

    // Menus.
    if (mn == QLatin1String("RMI")) {
        int m = 0;
        if (!ArgIndex(args, 0, &m) || !menus_.Menu(m))
            return status(PA);
        const EcuMenu* menu = menus_.Menu(m);
        return ok({QString::number(menu->visibleCount), menu->name, QString::number(menu->parameters.size())});
    }
    if (mn == QLatin1String("RPL") || mn == QLatin1String("RPA") || mn == QLatin1String("RPS") || mn == QLatin1String("WPA")) {
        int m = 0, p = 0;
        if (!ArgIndex(args, 0, &m) || !ArgIndex(args, 1, &p))
            return status(PA);
        EcuParameter* par = menus_.Parameter(m, p);
        if (!par)
            return status(PA);
        const int decimals = par->IsChoice() ? 0 : par->decimals;
        if (mn == QLatin1String("RPL")) {
            return ok({EcuMenuSet::ValueText(*par), Num(par->minimum, decimals), Num(par->maximum, decimals), par->name,
                par->changeEnabled ? QStringLiteral("1") : QStringLiteral("0"),
                par->IsChoice() ? QStringLiteral("1") : QStringLiteral("0")});
        }
        if (mn == QLatin1String("RPA"))
            return ok({EcuMenuSet::ValueText(*par)});
        if (mn == QLatin1String("RPS")) {
            int item = 0;
            if (!ArgIndex(args, 2, &item) || !par->IsChoice() || item < 0 || item >= par->items.size())
                return status(PA);
            return ok({par->items[item]});
        }
        // WPA
        double value = 0;
        if (!ArgNumber(args, 2, &value))
            return status(PR);
        if (!par->changeEnabled || bench_.bossLock)
            return status(NA);
        // The ECU keeps values at its display resolution.
        const double scale = std::pow(10.0, par->IsChoice() ? 0 : par->decimals);
        value = std::round(value * scale) / scale;
        const double tolerance = 1e-9 * std::max(1.0, std::fabs(par->maximum));
        if (value < par->minimum - tolerance || value > par->maximum + tolerance)
            return status(PR);
        par->value = value;
        ApplyMenusToEngine();
        return ok();
    }

    // PC control and the engine.
    if (mn == QLatin1String("WSM")) {
        double v = 0;
        if (!ArgNumber(args, 0, &v) || (v != 0 && v != 1))
            return status(PR);
        engine_.SetPcControl(v == 1);
        return ok();
    }
    if (mn == QLatin1String("WTH") || mn == QLatin1String("WAU")) {
        double v = 0;
        if (!ArgNumber(args, 0, &v) || v < 1000 || v > 5000)
            return status(PR);
        if (mn == QLatin1String("WTH"))
            engine_.SetThrottlePulse(v);
        else
            engine_.SetAuxPulse(v);
        return ok();
    }
    if (mn == QLatin1String("WRP")) {
        double v = 0;
        if (!ArgNumber(args, 0, &v) || v < 0 || v > e.Limits().limitRpm)
            return status(PR);
        engine_.SetSpeedSetpoint(v);
        return ok();
    }
    if (mn == QLatin1String("WPE")) {
        double v = 0;
        if (!ArgNumber(args, 0, &v) || v < 0 || v > 100)
            return status(PR);
        engine_.SetPercentSetpoint(v);
        return ok();
    }
    if (mn == QLatin1String("TCO")) {
        double v = 0;
        if (!ArgNumber(args, 0, &v) || (v != 0 && v != 1 && v != 2))
            return status(PR);
        if (v == 1)
            return engine_.Start() ? ok() : status(NA);
        if (v == 0)
            engine_.Stop(OffManual);
        else
            engine_.ReleaseControl();
        return ok();
    }
    if (mn == QLatin1String("RSP")) {
        const EngineLimits& l = e.Limits();
        return ok({Num(l.pulseMin), Num(l.pulseIdle), Num(l.pulseMax), Num(l.auxLow), Num(l.auxMid), Num(l.auxHigh)});
    }

    // Live values.
    if (mn == QLatin1String("RAC")) {
        if (bench_.simulation)
            return ok({Num(SimulatedRpm(bench_.rpm1Count)), Num(SimulatedEgt(bench_.teAd)), Num(bench_.pumpVolts, 2),
                QString::number(e.State()), Num(e.ThrottlePercent())});
        return ok({Num(e.Rpm()), Num(e.Egt()), Num(e.PumpVolts(), 2), QString::number(e.State()),
            Num(e.ThrottlePercent())});
    }
    if (mn == QLatin1String("RFI")) {
        return ok({Num(e.FuelFlow(), 1), Num(e.FuelRest()), Num(e.SetRpm()), Num(e.BatteryVolts(), 2),
            Num(e.RunSeconds())});
    }
    if (mn == QLatin1String("RS1")) {
        if (bench_.simulation) {
            const double rpm2 = SimulatedRpm(bench_.rpm2Count) / 10;
            return ok({Num(rpm2), Num(rpm2), Num(rpm2)});
        }
        return ok({Num(e.ShaftSetRpm() * e.Limits().gearRatio), Num(e.ShaftRpm()), Num(e.ShaftRpm())});
    }
    if (mn == QLatin1String("RSS")) {
        const double v = e.AirSpeed() / 3.6;
        return ok({Num(0.5 * 1.2 * v * v), Num(1013.2, 1), Num(e.AirSpeed(), 1)});
    }
    if (mn == QLatin1String("RAI")) {
        return ok({Num(e.AirSpeed(), 1), Num(e.AirSpeedSet(), 1), Num(e.FlightDistance()), Num(e.MaxAirSpeed(), 1),
            Num(e.AvgAirSpeed(), 1)});
    }
    if (mn == QLatin1String("RSY")) {
        // Raw converter counts: EGT thermocouple, board sensor, battery divider.
        const double batteryCounts = std::round(e.BatteryVolts() / (2.51 * 57000.0 / 10000.0) * 1023);
        const double teAd = bench_.simulation ? bench_.teAd : 200 + (e.Egt() - 20) / 2;
        const double ktyAd = bench_.simulation ? bench_.ktyAd : 512 + e.AmbientTemp() * 2;
        return ok({Num(teAd), Num(ktyAd), Num(batteryCounts), Num(e.AirSpeed(), 1),
            Num(e.ThrottlePercent()), Num(e.AuxPulse())});
    }
    if (mn == QLatin1String("RI1")) {
        return ok({QString::number(e.RunsOk()), QString::number(e.RunsAborted()),
            Num(TotalOpTime(), 1), Num(e.RunSeconds()), Num(e.LastRunSeconds())});
    }
    if (mn == QLatin1String("RA1")) {
        const double kty = bench_.simulation ? (bench_.ktyAd - 512) / 2 : e.AmbientTemp() + 5;
        const bool glow = bench_.glow || e.GlowVolts() > 0;
        const bool starter = bench_.starter || e.StarterOn();
        return ok({Num(bench_.simulation ? SimulatedEgt(bench_.teAd) : e.Egt()), Num(kty, 1), Num(e.BatteryVolts(), 2),
            Num(std::max(e.PumpVolts(), bench_.pumpVolts), 2), glow ? QStringLiteral("1") : QStringLiteral("0"),
            starter ? QStringLiteral("1") : QStringLiteral("0"), QString::number(bench_.valve)});
    }

    // GPS.
    if (mn == QLatin1String("RG2")) {
        return ok({QStringLiteral("NE"), e.Satellites() >= 4 ? QStringLiteral("1") : QStringLiteral("0"),
            QString::number(e.Satellites())});
    }
    if (mn == QLatin1String("RG1")) {
        auto nmea = [](double degrees, int width) {
            const double a = std::fabs(degrees);
            const int whole = int(a);
            const double minutes = (a - whole) * 60;
            return QStringLiteral("%1%2").arg(whole, width, 10, QLatin1Char('0')).arg(minutes, 6, 'f', 3, QLatin1Char('0'));
        };
        const QTime now = QTime::currentTime();
        const int hhmmss = now.hour() * 10000 + now.minute() * 100 + now.second();
        return ok({nmea(e.Latitude(), 2), nmea(e.Longitude(), 3), Num(e.Altitude(), 1), Num(e.GroundSpeed(), 1),
            Num(e.Course(), 1), QString::number(hhmmss)});
    }
    if (mn == QLatin1String("RG3")) {
        return ok({Num(e.FlightDistance() / 1000, 3), Num(e.MaxRadius()), Num(e.GForce(), 2), Num(e.MaxGForce(), 2)});
    }

    // Blocks: the lines, then the plain acknowledgement that ends a block.
    if (mn == QLatin1String("XLO") || mn == QLatin1String("SLO")) {
        QStringList lines = mn == QLatin1String("XLO") ? flightLog_ : shutdownLog_;
        lines << Ok();
        return lines;
    }

    // Service.
    if (mn == QLatin1String("SER")) {
        int number = 0;
        if (!ArgIndex(args, 0, &number))
            return status(PA);
        if (args.size() < 3 || args.last().trimmed() != QLatin1String("6083"))
            return status(NA);
        lastService_ = number;
        return Service(number, args.mid(1, args.size() - 2));
    }
    if (mn == QLatin1String("WDF")) {
        if (args.size() < 2 || args[1].trimmed() != QLatin1String("4618"))
            return status(NA);
        if (e.State() != StateOff)
            return status(NA);
        menus_ = EcuMenuSet(identity_.type);
        ApplyMenusToEngine();
        return ok();
    }
    if (mn == QLatin1String("RNV")) {
        return ok({QString::number(e.RunsOk()), QString::number(e.RunsAborted()),
            Num(TotalOpTime(), 1)});
    }
    if (mn == QLatin1String("WBD")) {
        // Line speed codes of the ECU firmware.
        static const int rates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
        int code = 0;
        if (!ArgIndex(args, 0, &code) || code < 0 || code > 8)
            return status(PR);
        *newBaud = rates[code];
        return ok();
    }

    *handled = false;
    return {};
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
QStringList LogBlock(const QString& kind, const EcuIdentity& id, double interval, const QStringList& samples)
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

} // namespace corvane::sim
