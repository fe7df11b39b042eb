/*
 * Drives the ECU's service commands from a hardware-test window. Button handlers only raise
 * request flags; a timer tick takes each flag once and sends the matching service lines over the
 * channel, one exchange at a time. Every kPollEvery ticks the tick also polls the display values,
 * and marks each one stale when no complete reply came within the channel's stale time. Flow
 * samples are summed while a start-pump button is held and for kStopTicks flow ticks after it is
 * released. Close stops everything, and the leave commands go out once no tick is on the line;
 * once another ECU is detected, none are sent.
 */
#include "hwtest/HardwareTest.h"

#include "common/Notifier.h"
#include "common/NumberInput.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuProbe.h"
#include "link/RacReply.h"


namespace corvane {

namespace {

const QString kService = QStringLiteral("1,SER,");
const QString kCode = QStringLiteral(",6083");

// Builds a service line, e.g. Service(12, "0") gives "1,SER,12,0,6083".
QString Service(int number, const QString& argument) { return kService + QString::number(number) + u',' + argument + kCode; }

} // namespace

HardwareTest::HardwareTest(CommandChannel& channel, Notifier& notifier, SettingsStore* settings, QObject* parent)
    : QObject(parent), channel_(channel), notifier_(notifier), settings_(settings)
{
    // Starting pump voltages of the two flow rows; StartPumpPressed checks the row's text as a
    // number before the pump starts.
    Flow[0].PumpV = QStringLiteral("1.5");
    Flow[1].PumpV = QStringLiteral("4");
    // The tick interval comes from the channel's timing; clock gives the milliseconds Poll uses to
    // age its reads, from the wall clock unless it is replaced.
    timer_.setInterval(channel.Timing().hardwareTestTickMs);
    connect(&timer_, &QTimer::timeout, this, &HardwareTest::Tick);
    wallClock_.start();
    clock = [this] { return wallClock_.elapsed(); };
}

HardwareTest::~HardwareTest() = default;

void HardwareTest::Start()
{
    // Clearing both close flags lets Raise and Tick work again; anotherEcu_ is left as it was.
    closed_ = false;
    closeRequested_ = false;
    timer_.start();
}

// ---- the tick -------------------------------------------------------------------------------

bool HardwareTest::Take(Request request)
{
    // Consumes a request, so a button pressed twice before a tick still sends its command once.
    if (!requests_[request])
        return false;
    requests_[request] = false;
    return true;
}

void HardwareTest::Raise(Request request)
{
    // Requests raised after Close, or after another ECU was detected, are dropped.
    if (!closed_ && !anotherEcu_)
        requests_[request] = true;
}

// True only for a Good reply; most callers ignore a failed step and go on.
bool HardwareTest::Send(const QString& command) { return channel_.SendCommand(command).Good(); }

void HardwareTest::Tick()
{
    // inTick_ keeps a second Tick from running while this one waits in an exchange.
    if (inTick_ || closed_)
        return;
    inTick_ = true;
    // No tick may start while this one waits for the ECU.
    const bool wasRunning = timer_.isActive();
    timer_.stop();

    // Each step runs only while the test goes on; a close in the middle of an exchange ends
    // the tick after that exchange.
    auto live = [this] { return !closed_; };

    // Display reads happen every kPollEvery ticks; requests are served on every tick.
    if (++pollDivider_ >= kPollEvery) {
        pollDivider_ = 0;
        Poll();
    }
    // Requests are served in this fixed order within one tick, each after the previous exchange is
    // over.
    if (live() && Take(kBaud38400))
        ChangeLineSpeed(QStringLiteral("1,WBD,6"), 38400);
    if (live() && Take(kBaud9600))
        ChangeLineSpeed(QStringLiteral("1,WBD,3"), 9600);
    // Text2 is cleared and shown before the exchange, so the window is empty while it waits;
    // afterwards it holds the raw reply line, which is empty when the exchange failed.
    if (live() && Take(kDirect)) {
        Text2.clear();
        Q_EMIT Changed();
        Text2 = channel_.SendCommand(Text1).line;
        Q_EMIT Changed();
    }
    if (live() && Take(kReadCal)) {
        Text2.clear();
        // Only a reply with all four values is shown: none is taken from elsewhere.
        const Reply cal = channel_.SendCommand(Service(38, QStringLiteral("0")));
        // Fields 3 to 6 are the four calibration values, each shown as its whole part.
        if (cal.Good() && cal.Carries(6)) {
            const auto whole = [&cal](int field) { return QString::number(qlonglong(WholePart(*cal.RecValue(field)))); };
            I1_Text = whole(3);
            I2_Text = whole(4);
            F1_Text = whole(5);
            F2_Text = whole(6);
        }
        Q_EMIT Changed();
    }
    // Row 0 is the low range and row 1 the high range. Both send service 36, and the local row is
    // cleared only when the ECU confirms it.
    for (int row = 0; row < 2; ++row) {
        if (live() && Take(row == 0 ? kClearLow : kClearHigh)) {
            Text2.clear();
            if (Send(Service(36, QStringLiteral("0"))))
                ClearRow(row);
            Q_EMIT Changed();
        }
    }
    // The four values go in order, and a refused one does not stop the rest; Send2Sensor checked
    // the texts when it raised the request.
    if (live() && Take(kSendSensor)) {
        Send(Service(39, Flow[0].CalImp));
        Send(Service(40, Flow[1].CalImp));
        Send(Service(41, Flow[0].AvgFreq));
        Send(Service(42, Flow[1].AvgFreq));
    }
    // Flow reads run on every tick while either row is measuring, with no request needed.
    if (live() && (measuring_[0] || measuring_[1]))
        MeasureFlow();
    if (live() && Take(kTransfer)) {
        Send(Service(19, TE_AD_Text));
        Send(Service(20, KTY_AD_Text));
        Send(Service(21, Rpm1_Cnt_Text));
        Send(Service(22, Rpm2_Cnt_Text));
    }
    if (live() && Take(kSimOn))
        Send(Service(18, QStringLiteral("1.0")));
    if (live() && Take(kSimOff))
        Send(Service(18, QStringLiteral("0")));
    // kPumpOn serves both the plain pump button and the start-pump buttons. The low/high flags,
    // cleared here together, pick whose voltage is sent, and row 0 wins if both are set; the plain
    // button sends 1.0.
    if (live() && Take(kPumpOn)) {
        const bool low = requests_[kLowStart];
        const bool high = requests_[kHighStart];
        requests_[kLowStart] = requests_[kHighStart] = false;
        if (low || high) {
            // The voltage was checked when the button went down.
            Text2 = kService + QStringLiteral("12,") + NumText(LeadingNumber(Flow[low ? 0 : 1].PumpV)) + kCode;
            Q_EMIT Changed();
            Send(Text2);
        } else {
            Send(Service(12, QStringLiteral("1.0")));
        }
    }
    if (live() && Take(kPumpOff))
        Send(Service(12, QStringLiteral("0")));
    if (live() && Take(kGlowOn))
        Send(Service(5, QStringLiteral("1")));
    if (live() && Take(kGlowOff))
        Send(Service(5, QStringLiteral("0")));
    if (live() && Take(kSmoker))
        Send(Service(6, QStringLiteral("1")));
    if (live() && Take(kGas))
        Send(Service(6, QStringLiteral("3")));
    if (live() && Take(kFuel))
        Send(Service(6, QStringLiteral("0")));
    if (live() && Take(kStarterOn))
        Send(Service(11, QStringLiteral("1")));
    if (live() && Take(kStarterOff))
        Send(Service(11, QStringLiteral("0")));

    inTick_ = false;
    // A Close during this tick left Finish to be run here, and the timer stays stopped.
    if (closed_) {
        // The window went while this tick was on the line: its leave commands follow now.
        Finish();
        return;
    }
    // The timer is restarted only if it was running when the tick began.
    if (wasRunning)
        timer_.start();
}

// ---- display poll ---------------------------------------------------------------------------

void HardwareTest::Poll()
{
    // Checked only while the channel is quarantined and a reidentify callback reports another ECU;
    // it takes effect once, because nothing here resets anotherEcu_.
    if (channel_.Quarantined() && reidentify && reidentify() && !anotherEcu_) {
        // What was asked of the ECU before is not for this one.
        anotherEcu_ = true;
        requests_ = {};
        pumpHeld_ = 0;
        glowHeld_ = starterHeld_ = false;
        measuring_ = {false, false};
        notifier_.Message(QStringLiteral("Another ECU answers on this line: the hardware test sends it nothing. "
                                         "Close the window and open it again."));
    }
    const qint64 now = clock();
    // A read counts only when its reply carries every field it shows (`lastField` and those
    // before): a short reply leaves the display as it was, and stale in time.
    auto read = [&](int index, const QString& command, int lastField, const std::function<void(const Reply&)>& show) {
        if (closed_)
            return;
        if (const Reply reply = channel_.SendCommand(command); reply.Good() && reply.Carries(lastField)) {
            show(reply);
            lastGood_[index] = now;
        }
        // A value is stale when it has never been read (lastGood_ below 0) or its last good read
        // is older than hardwareTestStaleMs; this is updated after failed reads too.
        display_.stale[index] = lastGood_[index] < 0 || now - lastGood_[index] > channel_.Timing().hardwareTestStaleMs;
    };
    const auto value = [](const Reply& reply, int field) { return *reply.RecValue(field); };
    // RAC must carry fields up to 7 before rpm and EGT are shown.
    read(0, QStringLiteral("1,RAC,1"), 7, [&](const Reply& reply) {
        const std::optional<RacValues> rac = DecodeRacReply(reply);
        display_.RPMNumLED = rac->rpm;
        display_.EGTNumLED = rac->egt;
    });
    read(1, QStringLiteral("1,RS1,1"), 4, [&](const Reply& reply) { display_.RPM2NumLED = value(reply, 4); });
    // Carries(8) requires field 5 as well, although only fields 3, 4, 6, 7 and 8 are shown.
    read(2, QStringLiteral("1,RSY,0"), 8, [&](const Reply& reply) {
        display_.TE_ADNumLED = WholePart(value(reply, 3));
        display_.KTY_ADNumLED = WholePart(value(reply, 4));
        display_.AirSpeedNumLED = WholePart(value(reply, 6));
        display_.ThrNumLED = value(reply, 7);
        display_.AuxNumLED = value(reply, 8);
    });
    read(3, QStringLiteral("1,RA1,1"), 4, [&](const Reply& reply) { display_.KTYNumLED = value(reply, 4); });
    // The GPS time is shown as the text of field 8, not as a number.
    read(4, QStringLiteral("1,RG1,1"), 8, [&](const Reply& reply) { display_.GPSTime = reply.RecField(8); });
    Q_EMIT Changed();
}

// ---- line speed -----------------------------------------------------------------------------

void HardwareTest::ChangeLineSpeed(const QString& wbd, qint32 baud)
{
    // The ECU takes the new speed with service 24, once its answer is out. Before that nothing
    // has changed: a refused or unanswered WBD or WEE (or a close) ends the change there.
    const qint32 oldBaud = channel_.Baudrate;
    // WBD and then WEE,2, each only if the previous one succeeded and the window is still open; &&
    // stops at the first failure.
    const bool prepared = Send(wbd) && !closed_ && Send(QStringLiteral("1,WEE,2")) && !closed_;
    if (!prepared) {
        notifier_.Message(QStringLiteral("The ECU did not take the line speed change; the line stays at %1 baud.")
                              .arg(oldBaud),
                          QStringLiteral("Error"));
        return;
    }
    // When service 24 is confirmed, the requested speed is taken as the ECU's new speed without
    // probing.
    qint32 found = baud;
    if (!Send(Service(24, QStringLiteral("1")))) {
        // Unconfirmed: the ECU may have switched and only its answer was lost. Look for it at
        // both speeds and follow it.
        if (ProbeEcu(channel_, channel_.ComPort, baud))
            found = baud;
        else if (ProbeEcu(channel_, channel_.ComPort, oldBaud))
            found = oldBaud;
        else
            found = 0;
        if (found == 0) {
            channel_.OpenPort(channel_.ComPort, oldBaud);
            notifier_.Message(QStringLiteral("The ECU did not confirm the line speed change and answers at neither "
                                             "%1 nor %2 baud; the line stays at %2 baud.")
                                  .arg(baud)
                                  .arg(oldBaud),
                              QStringLiteral("Error"));
            return;
        }
        notifier_.Message(QStringLiteral("The ECU did not confirm the line speed change; it answers at %1 baud, and "
                                         "the line now runs at %1 baud.")
                              .arg(found),
                          QStringLiteral("Error"));
    }
    // The speed found is stored on the channel and in the settings file, if there is one, and the
    // port is reopened at it; when the probe found the old speed, the old value is written back.
    channel_.Baudrate = found;
    if (settings_)
        settings_->WriteNumber(QStringLiteral("RS232"), QStringLiteral("Baudrate"), found);
    channel_.ClosePort();
    channel_.OpenPort(channel_.ComPort, channel_.Baudrate);
}

// ---- flow measurement -----------------------------------------------------------------------

void HardwareTest::MeasureFlow()
{
    // Each good reply counts one tick. Frequencies are summed only after kDiscardTicks replies and
    // never during the stop countdown, while the impulse count always follows the latest reply.
    if (const Reply flow = channel_.SendCommand(Service(37, QStringLiteral("0"))); flow.Good() && flow.Carries(4)) {
        ++ticksSinceStart_;
        if (ticksSinceStart_ > kDiscardTicks && stopCountdown_ == 0) {
            frequencySum_ += WholePart(*flow.RecValue(3));
            ++sampleCount_;
        }
        impulseCount_ = RoundEven(*flow.RecValue(4));
    }
    for (int row = 0; row < 2; ++row) {
        if (!measuring_[row])
            continue;
        // Both rows share one sum and one count, so rows measuring together show the same average,
        // e.g. a sum of 2500 over 2 samples shows the whole part 1250.
        Flow[row].AvgFreq = sampleCount_ == 0 ? QStringLiteral("Wait") : NumText(WholePart(frequencySum_ / sampleCount_));
        Flow[row].ICnt = QString::number(impulseCount_);
    }
    // The countdown drops on every flow tick, good reply or not, and measuring ends for both rows
    // when it reaches zero.
    if (stopCountdown_ > 0 && --stopCountdown_ == 0)
        measuring_ = {false, false};
    Q_EMIT Changed();
}

void HardwareTest::ClearRow(int row)
{
    // The sums are shared by both rows, so clearing either row also resets the other row's running
    // average.
    frequencySum_ = 0;
    sampleCount_ = 0;
    impulseCount_ = 0;
    Flow[row].ICnt = QStringLiteral("0");
    Flow[row].AvgFreq = QStringLiteral("0");
    Flow[row].Weight = QStringLiteral("0");
    Flow[row].Volume = QStringLiteral("0");
}

// ---- buttons --------------------------------------------------------------------------------

void HardwareTest::ActivateSimMode() { Raise(kSimOn); }
void HardwareTest::TerminateSimMode() { Raise(kSimOff); }
void HardwareTest::TransferSimValues() { Raise(kTransfer); }
void HardwareTest::SendDirect() { Raise(kDirect); }
void HardwareTest::ReadFlowCalVals() { Raise(kReadCal); }
void HardwareTest::ClearLowFlow() { Raise(kClearLow); }
void HardwareTest::ClearHighFlow() { Raise(kClearHigh); }
void HardwareTest::Set38400Baud() { Raise(kBaud38400); }
void HardwareTest::Set9600Baud() { Raise(kBaud9600); }
void HardwareTest::SmokerValve() { Raise(kSmoker); }
void HardwareTest::GasValve() { Raise(kGas); }
void HardwareTest::FuelValve() { Raise(kFuel); }

// A text that is not a number gives 0, a beep and an error message naming the field; the return
// value says whether it parsed.
bool HardwareTest::NumberField(const QString& text, const QString& caption, double* value)
{
    const std::optional<double> number = PointFormNumber(text);
    *value = number.value_or(0.0);
    if (!number) {
        notifier_.Beep();
        notifier_.Message(caption + QStringLiteral(": ") + PointFormRefusal(text), QStringLiteral("Error"));
    }
    return number.has_value();
}

void HardwareTest::Send2Sensor()
{
    // A calibration value that is not a number ("Error!", an empty field) would reach the flow
    // sensor as 0.
    const std::array<std::pair<QString, QString>, 4> values{{
        {Flow[0].CalImp, QStringLiteral("Cal.Val Imp/L (1)")},
        {Flow[1].CalImp, QStringLiteral("Cal.Val Imp/L (2)")},
        {Flow[0].AvgFreq, QStringLiteral("AvgFreq (1)")},
        {Flow[1].AvgFreq, QStringLiteral("AvgFreq (2)")},
    }};
    double value = 0;
    // Stops at the first bad field, so only one message shows; the request is raised only when all
    // four values parse.
    for (const auto& [text, caption] : values)
        if (!NumberField(text, caption, &value))
            return;
    Raise(kSendSensor);
}

void HardwareTest::PumpPressed()
{
    if (closed_ || anotherEcu_)
        return;
    // pumpHeld_ is 0 for no pump button, 1 for the plain one, and range + 1 for a start-pump
    // button; each release handler acts only on its own value.
    pumpHeld_ = 1;
    Raise(kPumpOn);
}

void HardwareTest::PumpReleased()
{
    if (pumpHeld_ != 1)
        return;
    pumpHeld_ = 0;
    Raise(kPumpOff);
}

void HardwareTest::StartPumpPressed(int range)
{
    if (closed_ || anotherEcu_ || (range != 1 && range != 2))
        return;
    double volts = 0;
    if (!NumberField(Flow[range - 1].PumpV, QStringLiteral("Pump voltage (%1)").arg(range), &volts))
        return;
    pumpHeld_ = range + 1;
    Raise(kPumpOn);
    Raise(range == 1 ? kLowStart : kHighStart);
    // A start resets the discard count and cancels any stop countdown, but does not clear the
    // sums; ClearRow does that.
    measuring_[range - 1] = true;
    ticksSinceStart_ = 0;
    stopCountdown_ = 0;
}

void HardwareTest::StartPumpReleased(int range)
{
    if (pumpHeld_ != range + 1)
        return;
    pumpHeld_ = 0;
    Raise(kPumpOff);
    // After release, flow ticks go on for kStopTicks ticks without adding new samples.
    stopCountdown_ = kStopTicks;
}

void HardwareTest::GlowPressed()
{
    if (closed_ || anotherEcu_)
        return;
    glowHeld_ = true;
    Raise(kGlowOn);
}

void HardwareTest::GlowReleased()
{
    if (!glowHeld_)
        return;
    glowHeld_ = false;
    Raise(kGlowOff);
}

void HardwareTest::StarterPressed()
{
    if (closed_ || anotherEcu_)
        return;
    starterHeld_ = true;
    Raise(kStarterOn);
}

void HardwareTest::StarterReleased()
{
    if (!starterHeld_)
        return;
    starterHeld_ = false;
    Raise(kStarterOff);
}

void HardwareTest::ReleaseHeld()
{
    // Sends the off request for every output that is still held.
    if (pumpHeld_ == 1)
        PumpReleased();
    else if (pumpHeld_ > 1)
        StartPumpReleased(pumpHeld_ - 1);
    GlowReleased();
    StarterReleased();
}

void HardwareTest::RMinus()
{
    // RMinus scales the count by 1.15 and RPlus by 0.85, keeping the whole part; neither raises a
    // transfer.
    Rpm1_Cnt_Text = NumText(WholePart(LeadingNumber(Rpm1_Cnt_Text) * 1.15));
    Q_EMIT Changed();
}

void HardwareTest::RPlus()
{
    Rpm1_Cnt_Text = NumText(WholePart(LeadingNumber(Rpm1_Cnt_Text) * 0.85));
    Q_EMIT Changed();
}

void HardwareTest::R0()
{
    // R0, Cold and Hot set one simulation text and raise a transfer, so all four simulation texts
    // go out on the next tick.
    Rpm1_Cnt_Text = QStringLiteral("17500");
    Raise(kTransfer);
    Q_EMIT Changed();
}

void HardwareTest::Cold()
{
    TE_AD_Text = QStringLiteral("200");
    Raise(kTransfer);
    Q_EMIT Changed();
}

void HardwareTest::Hot()
{
    TE_AD_Text = QStringLiteral("600");
    Raise(kTransfer);
    Q_EMIT Changed();
}

void HardwareTest::CalculateCalVals()
{
    // Calculating stops flow measurement for both rows.
    measuring_ = {false, false};
    for (int row = 0; row < 2; ++row) {
        FlowRow& flow = Flow[row];
        const QString suffix = QString::number(row + 1);
        double weight = 0;
        if (!NumberField(flow.Weight, QStringLiteral("Weight (%1)").arg(suffix), &weight))
            continue;
        // Weight becomes volume at 0.8 per unit, e.g. a weight of 400 gives a volume of 500. A
        // weight of 0 keeps the typed volume.
        if (weight != 0)
            flow.Volume = NumText(weight / 0.8);
        double volume = 0;
        if (!NumberField(flow.Volume, QStringLiteral("Volume (%1)").arg(suffix), &volume))
            continue;
        // CalImp is impulses per volume times 1000, e.g. 1500 impulses over a volume of 500 give
        // 3000. A zero volume shows "Error!", which Send2Sensor then refuses.
        if (volume == 0)
            flow.CalImp = QStringLiteral("Error!");
        else
            flow.CalImp = NumText(WholePart(LeadingNumber(flow.ICnt) / volume * 1000));
    }
    Q_EMIT Changed();
}

void HardwareTest::FlowInputEdited(int row)
{
    // An edit drops a computed calibration value, if there is one; a row outside 0..1 is ignored.
    if (row < 0 || row > 1 || Flow[row].CalImp.isEmpty())
        return;
    Flow[row].CalImp.clear();
    Q_EMIT Changed();
}

// ---- leaving --------------------------------------------------------------------------------

QStringList HardwareTest::LeaveCommands()
{
    // In order: simulation off, pump off, glow off, starter off.
    return {Service(18, QStringLiteral("0")), Service(12, QStringLiteral("0")), Service(5, QStringLiteral("0")),
            Service(11, QStringLiteral("0"))};
}

void HardwareTest::Close()
{
    if (closed_)
        return;
    closed_ = true;
    // closeRequested_ marks leave commands still owed; Finish clears it, so they go out at most
    // once per Close.
    closeRequested_ = true;
    timer_.stop();
    requests_ = {};
    pumpHeld_ = 0;
    glowHeld_ = starterHeld_ = false;
    measuring_ = {false, false};
    // The window goes now; the commands follow at once, or when the exchange in flight is over.
    Q_EMIT Finished();
    if (!inTick_)
        Finish();
}

void HardwareTest::Finish()
{
    if (!closeRequested_)
        return;
    closeRequested_ = false;
    // The test's outputs were on the ECU before, if another one answers now.
    const QStringList lines = anotherEcu_ ? QStringList() : LeaveCommands();
    // When deliverLeave is set it receives the lines instead of this method sending them; the list
    // is empty when another ECU answers.
    if (deliverLeave) {
        deliverLeave(lines);
    } else {
        for (const QString& line : lines)
            Send(line);
    }
}

} // namespace corvane
