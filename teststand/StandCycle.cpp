#include "teststand/StandCycle.h"

#include "common/NameTables.h"
#include "common/Notifier.h"
#include "common/NumberText.h"
#include "link/EcuIdentity.h"
#include "teststand/Correction.h"

#include <QDateTime>
#include <cmath>

namespace corvane::stand {

namespace {

QString Fig(std::optional<double> value, const char* pattern)
{
    if (!value || !std::isfinite(*value))
        return kNoFigure;
    return FormatPattern(*value, QLatin1String(pattern));
}

std::optional<double> Times(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return std::nullopt;
    const double p = *a * *b;
    if (!std::isfinite(p))
        return std::nullopt;
    return p;
}

std::optional<double> AsDouble(std::optional<float> v)
{
    if (!v)
        return std::nullopt;
    return double(*v);
}

// Integer value of a typed number ("." only, a non-number is 0).
int IntValue(const QString& text) { return int(WholePart(LeadingNumber(text))); }

// Flag of a request that went out: cleared when the ECU answered (OK or an error status), kept
// when no good reply came, so it goes out again on the next tick.
void Served(bool& flag, const Exchanged& exchanged)
{
    if (exchanged.outcome != Exchanged::Failed)
        flag = false;
}

struct TickGuard {
    bool& flag;
    explicit TickGuard(bool& f) : flag(f) { flag = true; }
    ~TickGuard() { flag = false; }
};

} // namespace

StandInputs::StandInputs()
    : ambientTemp(LocaleText(21)),
      ambientPressure(LocaleText(997)),
      ambientHumidity(LocaleText(40)),
      testStandFactor(LocaleText(1.072)),
      totalFactor(SingleText(1.072))
{
}

StandCycle::StandCycle(StandEcu& ecu, InstrumentSource& instruments, StandProtocol& protocol, Notifier& notifier,
                       WeatherClient* weather, QObject* parent)
    : QObject(parent), ecu_(ecu), instruments_(instruments), protocol_(protocol), notifier_(notifier), weather_(weather)
{
    connect(&processTimer_, &QTimer::timeout, this, &StandCycle::ProcessTick);
    connect(&turbineTimer_, &QTimer::timeout, this, &StandCycle::TurbineUpdateTick);
    connect(&secondTimer_, &QTimer::timeout, this, &StandCycle::SecondTick);
    if (weather_)
        connect(weather_, &WeatherClient::Fetched, this, &StandCycle::OnWeather);
    display_.correctionColour = CorrectionColour(inputs_.useIsa, inputs_.useTestStand);
}

StandCycle::~StandCycle() { Stop(); }

// ---- load, start, stop --------------------------------------------------------------------

void StandCycle::Load()
{
    EcuIdentity& id = ecu_.Identity();
    inputs_.serialNumber = id.EcuSerial;
    Get_Weather();
    GetEngineValues();
    rememberedConnected_ = id.EcuConnected;
    seqNo_ = 1;
    protocol_.Restart();
    closeRequest_ = false;
    stopped_ = false;
    tp2Filtered_ = rpm2Filtered_ = 0;
    sums_ = {};
    ResetAllPeaks();
    isa_ = IsaFactor(LocaleNumber(inputs_.ambientPressure), LocaleNumber(inputs_.ambientTemp));
    if (isa_)
        inputs_.isaFactor = SingleText(*isa_);
    UpdateCorrectionFactors();
    display_.correctionColour = CorrectionColour(inputs_.useIsa, inputs_.useTestStand);
    display_.date = QStringLiteral("Date: ") + DateTimeText(QDateTime::currentDateTime());
    InputsWritten();
    Changed();
}

void StandCycle::Start()
{
    started_ = true;
    stopped_ = false;
    processTimer_.start(timings_.processMs);
    turbineTimer_.start(timings_.turbineUpdateMs);
    secondTimer_.start(timings_.secondMs);
    sequencer_.StartTimer();
}

void StandCycle::Stop()
{
    stopped_ = true;
    started_ = false;
    processTimer_.stop();
    turbineTimer_.stop();
    secondTimer_.stop();
    sequencer_.StopTimer();
    instruments_.Abort();
}

void StandCycle::SecondTick()
{
    display_.date = QStringLiteral("Date: ") + DateTimeText(QDateTime::currentDateTime());
    sequencer_.SecondTick();
    Changed();
}

// ---- the ProcessTimer tick ----------------------------------------------------------------

void StandCycle::ProcessTick()
{
    // A tick that falls due while one waits for the ECU or an instrument is skipped.
    if (inTick_) {
        ++skippedTicks_;
        return;
    }
    if (stopped_ && started_)
        return;
    {
        TickGuard guard(inTick_);
        ++ticks_;
        ConnectionWatch();
        if (++weatherCounter_ > 3000) {
            weatherCounter_ = 0;
            Get_Weather();
        }
        if (!Gone())
            ServeRequests();
        if (!Gone() && engineRefreshRequest_)
            EngineRefresh();
        if (!Gone() && measurementRequest_)
            Measurement();
        if (!Gone())
            sequencer_.ParameterLoads();
        if (!Gone())
            sequencer_.TestRunStep();
    }
    if (closeRequest_ && !Gone()) {
        // Handed to the window once: a window that stays (its leave question answered No) is
        // not asked to close again at the next tick.
        closeRequest_ = false;
        Q_EMIT CloseRequestedByCycle();
    }
    Q_EMIT TickFinished();
}

void StandCycle::ConnectionWatch()
{
    ++watchCounter_;
    if (watchCounter_ <= 25 && !ecu_.ComFailed())
        return;
    watchCounter_ = 0;
    // While the ECU answers, the watch is one identity read: the same serial number means the
    // same ECU, connected as before. The full probe, with its pauses, runs when an exchange
    // failed or another serial number answers.
    if (!ecu_.ComFailed() && rememberedConnected_ && ecu_.Identity().EcuConnected) {
        const Exchanged serial = ecu_.Exchange(QStringLiteral("1,RSN,1"));
        if (Gone() || (serial.ok() && serial.reply.RecField(3) == ecu_.Identity().EcuSerial))
            return;
    }
    const StandEcu::Connection connection = ecu_.ConnectEcu();
    const bool connected = connection != StandEcu::Connection::None;
    if (Gone())
        return;
    if (connection == StandEcu::Connection::AnotherEcu)
        AnotherEcuAnswers();
    if (connected) {
        ecu_.CheckEcuIdentity();
        if (!rememberedConnected_) {
            GetEngineValues();
            Get_Weather();
        }
    } else if (rememberedConnected_) {
        rememberedConnected_ = false;
        const bool retry = askRetry ? askRetry() : true;
        if (!retry)
            closeRequest_ = true;
    }
    rememberedConnected_ = connected;
}

// The set points, the test run and the procedures were meant for the ECU before: none of them
// goes to the one that answers now, nor do the lines the window leaves behind.
void StandCycle::AnotherEcuAnswers()
{
    display_.anotherEcu = true;
    sequencer_.StopTests(QStringLiteral("Test stopped: another ECU (serial number %1) answers on the line").arg(ecu_.Identity().EcuSerial));
    stopRequest_ = false;
    idleRequest_ = IdleRequest::None;
    lastSetKind_ = SetPointKind::None;
    display_.sequencerStatus = QStringLiteral("Another ECU answers on this line: this window sends it no engine "
                                              "commands. Close the window and open it again.");
    GetEngineValues(); // its identity in the header, its limits read
    Changed();
}

// The ECU does not answer: the last exchange got no good reply, or the connection check found
// nothing on the line.
bool StandCycle::LineDown() const { return ecu_.ComFailed() || !const_cast<StandEcu&>(ecu_).Identity().EcuConnected; }

// Sends a speed (rpm) or percentage set point; whether the ECU answered it. The leave rule
// counts it as given either way: an unanswered one may still have reached the engine.
bool StandCycle::SendSetPoint(SetPointKind kind, double value)
{
    if (display_.anotherEcu)
        return false;
    lastSetKind_ = kind;
    lastSetValue_ = value;
    const QString command = kind == SetPointKind::Percent ? QStringLiteral("1,WPE,") + FormatPattern(value, QStringLiteral("###0"))
                                                          : QStringLiteral("1,WRP,") + FormatPattern(value, QStringLiteral("######"));
    if (ecu_.Exchange(command).outcome == Exchanged::Failed)
        return false;
    readBacksPending_ = kReadBacks;
    return true;
}

// "120000 rpm", "60 %": a set point as the notes name it.
QString StandCycle::SetPointText(SetPointKind kind, double value)
{
    return kind == SetPointKind::Percent ? FormatPattern(value, QStringLiteral("###0")).trimmed() + QStringLiteral(" %")
                                         : FormatPattern(value, QStringLiteral("######")).trimmed() + QStringLiteral(" rpm");
}

// The idle request of an abort, a give-up or a procedure's end: it replaces any set point still
// to go, and goes out (after a stop) at every tick until the ECU has answered it.
void StandCycle::RequestIdle(IdleRequest kind)
{
    idleRequest_ = kind;
    speedRequest_ = percentRequest_ = false;
}

void StandCycle::ServeIdleRequest()
{
    const bool percent = idleRequest_ == IdleRequest::Percent;
    if (SendSetPoint(percent ? SetPointKind::Percent : SetPointKind::Speed, percent ? 0.0 : LeadingNumber(inputs_.idleRpm)))
        idleRequest_ = IdleRequest::None;
}

// A set point given while the ECU does not answer is dropped, never sent later by surprise; so
// is one the ECU did not answer. A procedure waiting for it ends as at its give-up.
void StandCycle::SetPointDropped(const QString& what)
{
    if (sequencer_.CollectMode() != 0) {
        sequencer_.EndProcedure(QStringLiteral("%1 not sent, the ECU does not answer").arg(what));
        return;
    }
    display_.sequencerStatus = QStringLiteral("Not sent, the ECU does not answer: %1.").arg(what);
    Changed();
}

// A speed or percentage request: sent once, or dropped when the ECU does not answer.
void StandCycle::ServeSetPoint(bool& request, SetPointKind kind, const QString& text)
{
    const double value = LeadingNumber(text);
    const bool sent = !LineDown() && SendSetPoint(kind, value);
    request = false; // only now: a procedure waiting for it must not count it as out meanwhile
    if (Gone())
        return;
    if (!sent)
        SetPointDropped(SetPointText(kind, value));
    engineRefreshRequest_ = true;
}

void StandCycle::ServeRequests()
{
    if (display_.anotherEcu) {
        speedRequest_ = percentRequest_ = startRequest_ = stopRequest_ = false;
        idleRequest_ = IdleRequest::None;
    }
    // A stop goes before anything else, then the idle request: both are kept through an outage
    // and go out first when the ECU answers again.
    if (stopRequest_) {
        const Exchanged sent = ecu_.Exchange(QStringLiteral("1,TCO,0"));
        Served(stopRequest_, sent); // a stop goes out again until the ECU has answered it
        if (sent.ok())
            lastSetKind_ = SetPointKind::None;
        engineRefreshRequest_ = true;
        if (Gone())
            return;
    }
    if (idleRequest_ != IdleRequest::None) {
        ServeIdleRequest();
        engineRefreshRequest_ = true;
        if (Gone())
            return;
    }
    if (speedRequest_)
        ServeSetPoint(speedRequest_, SetPointKind::Speed, inputs_.rpmSet);
    if (!Gone() && percentRequest_)
        ServeSetPoint(percentRequest_, SetPointKind::Percent, inputs_.rpmPerc);
    if (Gone())
        return;
    if (startRequest_) {
        startRequest_ = false; // a start is never repeated on its own
        ecu_.Exchange(QStringLiteral("1,TCO,1"));
        engineRefreshRequest_ = true;
        if (Gone())
            return;
    }
    if (serialReadRequest_) {
        serialReadRequest_ = false;
        const Exchanged read = ecu_.Exchange(QStringLiteral("1,RSN,1"));
        if (read.ok()) {
            ecu_.Identity().EcuSerial = read.reply.RecField(3);
            inputs_.serialNumber = read.reply.RecField(3);
            InputsWritten();
        }
        if (Gone())
            return;
    }
    if (serialWriteRequest_) {
        serialWriteRequest_ = false;
        const QString serial = inputs_.serialNumber.trimmed();
        if (serial.isEmpty() || serial.contains(u',')) {
            notifier_.Message(QStringLiteral("Enter serial number!"));
            return;
        }
        const Exchanged written = ecu_.Exchange(QStringLiteral("1,WSN,") + serial + QStringLiteral(","));
        if (Gone() || !written.ok())
            return;
        ecu_.Identity().EcuSerial = serial;
        ecu_.StoreSerial(serial);
        ecu_.Exchange(QStringLiteral("1,SER,51,") + serial + QStringLiteral(",6083"));
    }
}

// ---- engine values --------------------------------------------------------------------------

void StandCycle::GetEngineValues()
{
    const EcuIdentity& id = ecu_.Identity();
    display_.ecuInfo = id.EcuHardware + QStringLiteral(", SN:") + id.EcuSerial;
    display_.engineType = id.EcuType;
    sequencer_.RequestLimitLoads();
    Changed();
}

void StandCycle::PollEngineValues()
{
    const Exchanged rac = ecu_.Exchange(QStringLiteral("1,RAC,1"));
    if (rac.ok()) {
        racGood_ = true;
        rpm1_ = float(WholePart(rac.reply.RecValue(3).value_or(0) / 100.0) * 100.0);
        egt_ = float(rac.reply.RecValue(4).value_or(0));
        pump_ = float(rac.reply.RecValue(5).value_or(0));
        state_ = std::clamp(int(WholePart(rac.reply.RecValue(6).value_or(0))), 0, 22);
    }
    display_.engineStale = !rac.ok();
    if (Gone())
        return;
    const Exchanged rfi = ecu_.Exchange(QStringLiteral("1,RFI,1"));
    if (rfi.ok()) {
        readBacksPending_ = std::max(0, readBacksPending_ - 1);
        setRpm1_ = float(WholePart(rfi.reply.RecValue(5).value_or(0) / 100.0) * 100.0);
        flow_ = float(WholePart(rfi.reply.RecValue(3).value_or(0)));
    }
    if (Gone())
        return;
    const Exchanged rs1 = ecu_.Exchange(QStringLiteral("1,RS1,1"));
    if (rs1.ok())
        rpm2_ = float(WholePart(rs1.reply.RecValue(5).value_or(0) / 10.0) * 10.0);
}

void StandCycle::EngineRefresh()
{
    engineRefreshRequest_ = false;
    // The measurement follows this poll: the torque answer comes in while the ECU is read.
    if (inputs_.useTorque)
        instruments_.RequestTorque();
    if (ecu_.Identity().EcuConnected)
        PollEngineValues();
    else
        display_.engineStale = true;
    if (Gone())
        return;
    maxEgt_ = std::max(maxEgt_, egt_);
    maxRpm_ = std::max(maxRpm_, rpm1_);
    maxPump_ = std::max(maxPump_, pump_);
    ShowEngine();
    ShowPeaks();
    display_.forceLed[1] = !display_.forceLed[1];
    measurementRequest_ = true;
    Changed();
}

void StandCycle::ShowEngine()
{
    display_.rpm = FormatPattern(rpm1_, QStringLiteral("######0"));
    display_.egt = FormatPattern(egt_, QStringLiteral("###0"));
    display_.flow = FormatPattern(flow_, QStringLiteral("#####0"));
    display_.pump = FormatPattern(pump_, QStringLiteral("#0.00"));
    display_.rpm2 = FormatPattern(rpm2_, QStringLiteral("######0"));
    display_.turbineState = QStringLiteral("(%1)= %2").arg(state_).arg(TurbineStateName(state_));
}

void StandCycle::ShowPeaks()
{
    display_.maxThrust = FormatPattern(maxThrust_, QStringLiteral("##0.0"));
    display_.maxRpm = FormatPattern(maxRpm_, QStringLiteral("######0"));
    display_.maxEgt = FormatPattern(maxEgt_, QStringLiteral("###0"));
    display_.maxPump = FormatPattern(maxPump_, QStringLiteral("#0.00"));
}

// ---- measurement ----------------------------------------------------------------------------

double StandCycle::Filtered(double filtered, double raw, double weight) { return weight * filtered + (1.0 - weight) * raw; }

bool StandCycle::Steady(double tp2Filtered, double tp2, double rpm2Filtered, double rpm2, double tolerancePercent)
{
    return std::fabs(tp2Filtered - tp2) <= tp2Filtered * tolerancePercent / 100.0
        && std::fabs(rpm2Filtered - rpm2) <= rpm2Filtered * tolerancePercent / 100.0;
}

void StandCycle::Measurement()
{
    measurementRequest_ = false;
    ++measurements_;
    isa_ = IsaFactor(LocaleNumber(inputs_.ambientPressure), LocaleNumber(inputs_.ambientTemp));
    const QString isaText = isa_ ? SingleText(*isa_) : kNoFigure;
    if (isaText != inputs_.isaFactor) {
        // New ambient values: the total factor text (and with it the F_COR column and the
        // rated thrusts) follows at once, so the protocol never carries a factor of old air.
        inputs_.isaFactor = isaText;
        UpdateCorrectionFactors();
    }
    total_ = TotalFactor(inputs_.useIsa, isa_, inputs_.useTestStand, LocaleNumber(inputs_.testStandFactor));

    QStringList missing;
    const InstrumentSource::Readings read =
        instruments_.Measure(inputs_.usePressure, inputs_.useForce, inputs_.useNewForce, inputs_.useTorque);
    if (Gone())
        return;
    if (inputs_.usePressure) {
        pressure_ = read.pressure;
        if (!pressure_)
            missing << QStringLiteral("pressure meter");
    } else {
        pressure_.reset();
    }
    display_.pressure = Fig(AsDouble(pressure_), "##0.0");
    display_.pressureFault = inputs_.usePressure && !pressure_;

    if (inputs_.useForce) {
        force_ = read.force;
        if (force_) {
            display_.forceLed[0] = !display_.forceLed[0];
        } else {
            missing << QStringLiteral("force meter");
        }
        const std::optional<double> l = PointNumber(inputs_.l);
        const std::optional<double> i = PointNumber(inputs_.i);
        const std::optional<double> fp2 = Divide(Times(Times(AsDouble(force_), double(rpm2_)), l), Times(i, 9550.0 / 1000.0));
        fp2_.reset();
        if (fp2)
            fp2_ = float(WholePart(*fp2));
    } else {
        force_.reset();
        fp2_.reset();
    }
    const std::optional<double> shownForce = Times(AsDouble(force_), total_);
    display_.force = Fig(shownForce, "##0.0");
    if (shownForce)
        maxThrust_ = std::max(maxThrust_, float(LeadingNumber(display_.force)));
    display_.fp2 = Fig(AsDouble(fp2_), "######0");
    display_.forceFault = inputs_.useForce && !force_;

    // The stability test uses the last torque power; without a torque sensor it stays as it was.
    std::optional<double> tp2ForTest;
    if (inputs_.useTorque) {
        const std::optional<float> raw = read.torque;
        torque_.reset();
        tp2_.reset();
        if (raw) {
            torque_ = float(*raw * 1.025);
            tp2_ = float(WholePart(double(rpm2_) / 60.0 * double(*torque_) * 2.0 * 3.1415));
            lastTp2_ = *tp2_;
        } else {
            missing << QStringLiteral("torque sensor");
        }
        tp2ForTest = AsDouble(tp2_);
    } else {
        torque_.reset();
        tp2_.reset();
        tp2ForTest = lastTp2_;
    }
    display_.torque = Fig(Times(AsDouble(torque_), total_), "#0.000");
    display_.tp2 = Fig(Times(AsDouble(tp2_), total_), "######0");
    display_.torqueFault = inputs_.useTorque && !torque_;
    display_.instrumentFault = missing.isEmpty() ? QString() : QStringLiteral("No reading: ") + missing.join(QStringLiteral(", "));

    // Filter and stability. A meter in use without a reading makes the measurement unsteady:
    // nothing is logged from it.
    bool steady = false;
    if (missing.isEmpty() && tp2ForTest) {
        const double a = LeadingNumber(inputs_.filter);
        tp2Filtered_ = Filtered(tp2Filtered_, *tp2ForTest, a);
        rpm2Filtered_ = Filtered(rpm2Filtered_, rpm2_, a);
        steady = Steady(tp2Filtered_, *tp2ForTest, rpm2Filtered_, rpm2_, LeadingNumber(inputs_.tolerance));
    }
    display_.stable = steady;
    ShowPeaks();
    Changed();
    Q_EMIT Measured();
    if (steady)
        LogAndSample();
}

void StandCycle::LogAndSample()
{
    if (inputs_.autoLog) {
        WriteRow();
        ++seqNo_;
    }
    if (!inputs_.takeSamples)
        return;
    if (samplesTaken_ < noOfSamples_) {
        ++samplesTaken_;
        if (inputs_.averaging) {
            const std::array<std::optional<double>, 8> values = {AsDouble(force_), AsDouble(torque_), rpm2_, egt_,
                                                                 rpm1_, pump_, AsDouble(pressure_), flow_};
            for (size_t k = 0; k < values.size(); ++k)
                sums_[k].Add(values[k]);
            if (samplesTaken_ == noOfSamples_) {
                auto mean = [this](int k) -> std::optional<float> {
                    if (!sums_[k].valid)
                        return std::nullopt;
                    return float(sums_[k].total / noOfSamples_);
                };
                force_ = mean(0);
                torque_ = mean(1);
                rpm2_ = mean(2).value_or(rpm2_);
                egt_ = mean(3).value_or(egt_);
                rpm1_ = mean(4).value_or(rpm1_);
                pump_ = mean(5).value_or(pump_);
                pressure_ = mean(6);
                flow_ = mean(7).value_or(flow_);
                WriteRow();
            }
        } else {
            WriteRow();
        }
        inputs_.samples = QString::number(samplesTaken_);
    } else {
        // The first steady measurement after the run is complete ends it.
        inputs_.takeSamplesEnabled = true;
        inputs_.takeSamples = false;
        ++seqNo_;
        inputs_.samples = QStringLiteral("0");
    }
    InputsWritten();
}

HeaderValues StandCycle::Header() const
{
    HeaderValues h;
    h.when = QDateTime::currentDateTime();
    h.ecuType = const_cast<StandEcu&>(ecu_).Identity().EcuType;
    h.serialNumber = inputs_.serialNumber;
    h.ambientTemp = LocaleNumber(inputs_.ambientTemp);
    h.ambientPressure = LocaleNumber(inputs_.ambientPressure);
    h.isaFactor = isa_;
    h.testStandFactorText = inputs_.testStandFactor;
    h.totalFactorText = inputs_.totalFactor;
    return h;
}

RowValues StandCycle::CurrentRow() const
{
    RowValues v;
    v.time = QTime::currentTime();
    v.seqNo = seqNo_;
    v.setRpm1 = setRpm1_;
    v.rpm1 = rpm1_;
    v.egt = egt_;
    v.pump = pump_;
    v.force = AsDouble(force_);
    v.forceCor = Times(v.force, PointNumber(inputs_.totalFactor));
    v.torque = AsDouble(torque_);
    v.rpm2 = rpm2_;
    v.tp2 = AsDouble(tp2_);
    v.fp2 = AsDouble(fp2_);
    v.flow = flow_;
    v.pressure = AsDouble(pressure_);
    return v;
}

void StandCycle::WriteRow() { protocol_.WriteData2Protocol(Header(), inputs_.columns, CurrentRow()); }

// ---- buttons of the measurement ---------------------------------------------------------------

void StandCycle::LogDataNow()
{
    if (inputs_.serialNumber.isEmpty()) {
        notifier_.Message(QStringLiteral("Enter serial number!"));
        Q_EMIT SerialNumberMissing();
        return;
    }
    WriteRow();
    ++seqNo_;
    notifier_.Beep();
}

void StandCycle::ResetMaxThrust() { maxThrust_ = 0; ShowPeaks(); Changed(); }
void StandCycle::ResetMaxRpm() { maxRpm_ = 0; ShowPeaks(); Changed(); }
void StandCycle::ResetMaxEgt() { maxEgt_ = 0; ShowPeaks(); Changed(); }
void StandCycle::ResetMaxPump() { maxPump_ = 0; ShowPeaks(); Changed(); }
void StandCycle::ResetSpareSlots() { spare1_ = spare2_ = 0; }
void StandCycle::ResetAllPeaks()
{
    maxThrust_ = maxRpm_ = maxEgt_ = maxPump_ = spare1_ = spare2_ = 0;
    ShowPeaks();
    Changed();
}

void StandCycle::SetTakeSamples(bool on)
{
    inputs_.takeSamples = on;
    if (on) {
        inputs_.takeSamplesEnabled = false;
        samplesTaken_ = 0;
        noOfSamples_ = std::max(0, IntValue(inputs_.noOfSamples));
        sums_ = {};
    } else {
        inputs_.takeSamplesEnabled = true;
    }
    InputsWritten();
}

// ---- correction and weather ---------------------------------------------------------------------

void StandCycle::UpdateCorrectionFactors()
{
    const CorrectionTexts texts = stand::UpdateCorrectionFactors(inputs_.useIsa, inputs_.isaFactor, inputs_.useTestStand,
                                                                 inputs_.testStandFactor, inputs_.ratedThrust);
    inputs_.totalFactor = texts.totalFactor;
    inputs_.ratedThrustIsa = texts.ratedIsa;
    inputs_.ratedThrustCor = texts.ratedCor;
    InputsWritten();
}

void StandCycle::SetUseIsa(bool on)
{
    inputs_.useIsa = on;
    display_.correctionColour = CorrectionColour(inputs_.useIsa, inputs_.useTestStand);
    UpdateCorrectionFactors();
    Changed();
}

void StandCycle::SetUseTestStand(bool on)
{
    inputs_.useTestStand = on;
    display_.correctionColour = CorrectionColour(inputs_.useIsa, inputs_.useTestStand);
    UpdateCorrectionFactors();
    Changed();
}

void StandCycle::Get_Weather()
{
    // No place, no fetch: the values in use stay, and nothing says the fetch failed.
    if (!weather_ || !weather_->Place()) {
        ShowAmbientSource();
        return;
    }
    weather_->Fetch();
}

void StandCycle::OnWeather(std::optional<WeatherData> data)
{
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    if (data) {
        weatherFailing_ = false;
        inputs_.ambientPressure = LocaleText(data->pressureMbar);
        inputs_.ambientTemp = LocaleText(data->temperatureC);
        inputs_.ambientHumidity = LocaleText(data->humidityPercent);
        ambient_ = Ambient::Fetched;
        fetchedAt_ = weather_ && weather_->Place() ? time + QStringLiteral(" for ") + weather_->Place()->Text() : time;
        display_.weatherStatus = QStringLiteral("Weather data of %1").arg(time);
        ShowAmbientSource();
        InputsWritten();
    } else {
        // The last good values stay: a pressure of 0 would make the factor infinite.
        display_.weatherStatus = QStringLiteral("Wetterdaten nicht abgerufen! (%1, %2) - last values kept")
                                     .arg(time, weather_ ? weather_->LastError() : QString());
        if (!weatherFailing_) {
            // Once per run of failures, and never as a box the cycle would have to wait for:
            // the fetch may end while a tick waits for the ECU.
            weatherFailing_ = true;
            Q_EMIT Notice(QStringLiteral("Wetterdaten nicht abgerufen!"));
        }
    }
    Changed();
}

void StandCycle::SetAmbientByHand(const QString& temp, const QString& pressure, const QString& humidity)
{
    inputs_.ambientTemp = temp;
    inputs_.ambientPressure = pressure;
    inputs_.ambientHumidity = humidity;
    InputsWritten();
    AmbientTyped();
}

void StandCycle::AmbientTyped()
{
    ambient_ = Ambient::Typed;
    ShowAmbientSource();
    Changed();
}

void StandCycle::ShowAmbientSource()
{
    switch (ambient_) {
    case Ambient::Fetched: display_.ambientSource = QStringLiteral("fetched ") + fetchedAt_; break;
    case Ambient::Typed: display_.ambientSource = QStringLiteral("typed by hand"); break;
    case Ambient::Defaults:
        display_.ambientSource = weather_ && weather_->Place() ? QStringLiteral("window defaults")
                                                               : QStringLiteral("none: no place set");
        break;
    }
}

// ---- leaving ------------------------------------------------------------------------------------

bool StandCycle::EngineRunning() const { return racGood_ && state_ != 0 && state_ != 8; }

bool StandCycle::EngineAtSpeed() const
{
    if (sequencer_.Active() || idleRequest_ != IdleRequest::None)
        return true;
    switch (lastSetKind_) {
    case SetPointKind::Speed: return lastSetValue_ > LeadingNumber(inputs_.idleRpm);
    case SetPointKind::Percent: return lastSetValue_ > 0;
    case SetPointKind::None: break;
    }
    return false;
}

QStringList StandCycle::LeaveCommands() const
{
    QStringList lines;
    if (display_.anotherEcu)
        return lines;
    if (EngineAtSpeed()) {
        const bool percent = idleRequest_ == IdleRequest::None ? lastSetKind_ == SetPointKind::Percent
                                                               : idleRequest_ == IdleRequest::Percent;
        if (percent)
            lines << QStringLiteral("1,WPE,0");
        else
            lines << QStringLiteral("1,WRP,") + FormatPattern(LeadingNumber(inputs_.idleRpm), QStringLiteral("######"));
    }
    if (stopRequest_)
        lines << QStringLiteral("1,TCO,0");
    return lines;
}

} // namespace corvane::stand
