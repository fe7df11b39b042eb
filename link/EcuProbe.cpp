/*
 * Finds the ECU on a serial port. ProbeEcuChecked is the single probe: inside one channel exchange
 * it opens a port, sends carriage returns and checks what comes back. SearchOrder lays out every
 * port and baud-rate step, and AutoDetector::Run walks that order either on the channel itself,
 * one step at a time, or with one PortProber per port running side by side inside a local event
 * loop. In the side-by-side case, OrderedTexts replays the results in the order's sequence, so the
 * status texts and the winner match the one-by-one search. ScanPorts separately checks which of
 * the low-numbered ports open at all.
 */
#include "link/EcuProbe.h"

#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/NumberText.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/SerialPort.h"

#include <QEventLoop>

namespace corvane {

namespace {

const QString kReturn = QStringLiteral("\r");

} // namespace

QString TryingText(int portNumber, qint32 baud)
{
    return QStringLiteral("Trying Com") + NumText(portNumber) + QStringLiteral(", at ") + NumText(baud)
        + QStringLiteral(" Baud");
}

QString FoundText(int portNumber, qint32 baud)
{
    return QStringLiteral("Success !: Corvane found on COM") + NumText(portNumber) + QStringLiteral(", Baudrate= ")
        + NumText(baud);
}

QString FailedText(int portNumber, qint32 baud)
{
    return QStringLiteral("Com") + NumText(portNumber) + QStringLiteral(", Baudrate >< ") + NumText(baud);
}

bool StoredFirst(int storedPort, qint32 storedBaud, const QList<int>& heldBack)
{
    // Example: a port of 0 or a baud of 0 fails this test, and the search then starts at port 1,
    // 2400 baud.
    return storedPort >= 1 && storedPort <= kPortCount && storedBaud > 0 && !heldBack.contains(storedPort);
}

QList<int> HeldBackPorts(const Modes& modes, const InstrumentPorts& instruments)
{
    if (!modes.TestModeOn())
        return {};
    return {instruments.ForceComPort, instruments.PressureComPort, instruments.TorqueComPort};
}

QList<SearchStep> SearchOrder(int storedPort, qint32 storedBaud, const QList<int>& heldBack)
{
    QList<SearchStep> order;
    if (StoredFirst(storedPort, storedBaud, heldBack))
        order.append({storedPort, storedBaud});
    // Two passes over the ports: the first takes those not held back, the second only the
    // held-back ones, each pass in port order from baud index 1 (index 0 is unused). Example: no
    // held-back ports and stored (3, 9600) give 1 + 10 × 7 = 71 steps, with port 3 at 9600
    // appearing twice.
    for (const bool last : {false, true}) {
        for (int port = 1; port <= kPortCount; ++port) {
            if (heldBack.contains(port) != last)
                continue;
            for (int index = 1; index < int(kBaudTable.size()); ++index)
                order.append({port, kBaudTable[index]});
        }
    }
    return order;
}

ProbeResult ProbeEcuChecked(CommandChannel& channel, int portNumber, qint32 baud)
{
    if (!channel.BeginExchange(QStringLiteral("ECU probe")))
        return ProbeResult::Busy;
    bool found = false;
    if (channel.OpenPort(portNumber, baud)) {
        // The settle wait and flush drop whatever the device sent on opening; the answers to the
        // first two returns are flushed too, so only what follows the third is collected.
        channel.WaitMs(channel.Timing().probeSettleMs);
        channel.FlushInput();
        channel.SendRaw(kReturn);
        channel.SendRaw(kReturn);
        channel.WaitMs(channel.Timing().probeAnswerMs);
        channel.FlushInput();
        channel.SendRaw(kReturn);
        channel.WaitMs(channel.Timing().probeAnswerMs);
        QString answer;
        // Chunks are read until ReadAvailable returns an empty one, joining all that arrived
        // during the answer wait.
        for (QString c = channel.ReadAvailable(); !c.isEmpty(); c = channel.ReadAvailable())
            answer += c;
        found = IsProbeAnswer(answer);
    }
    // The exchange ends on both paths; a port that opened stays open at these settings even when
    // nothing answered.
    channel.EndExchange();
    return found ? ProbeResult::Found : ProbeResult::NotFound;
}

bool ProbeEcu(CommandChannel& channel, int portNumber, qint32 baud)
{
    return ProbeEcuChecked(channel, portNumber, baud) == ProbeResult::Found;
}

bool TestComAtSettings(CommandChannel& channel, Notifier& notifier, int portNumber, qint32 baud,
                       const StatusFunction& status)
{
    if (status)
        status(TryingText(portNumber, baud));
    if (ProbeEcu(channel, portNumber, baud)) {
        if (status)
            status(QStringLiteral("Success !: Corvane ECU found on COM") + NumText(portNumber)
                   + QStringLiteral(", Baudrate= ") + NumText(baud));
        notifier.Beep();
        return true;
    }
    if (status)
        status(QStringLiteral("Error: Corvane ECU not found on COM") + NumText(portNumber) + QStringLiteral(", at ")
               + NumText(baud) + QStringLiteral(" Baud"));
    return false;
}

std::array<PortDiagnosis, kPortCount + 1> ScanPorts(CommandChannel& channel)
{
    std::array<PortDiagnosis, kPortCount + 1> ports;
    if (!channel.BeginExchange(QStringLiteral("port availability scan")))
        return ports;
    // Only ports 1 to 4 are tried; the higher ports keep their default diagnosis.
    for (int port = 1; port <= 4; ++port) {
        // Closing first makes each try start from a closed channel; a port that opened is closed
        // by the next iteration, except the last one tried.
        channel.ClosePort();
        if (!channel.OpenPort(port, 9600)) {
            ports[port] = DiagnoseOpen(channel.Port());
            // A port that fails without saying why still counts as one that cannot be opened.
            if (!ports[port].Failed())
                ports[port].error = PortError::Other;
            ports[port].portNumber = port;
        }
    }
    channel.EndExchange();
    return ports;
}

std::array<bool, kPortCount + 1> ScanPortAvailability(CommandChannel& channel)
{
    const auto ports = ScanPorts(channel);
    std::array<bool, kPortCount + 1> available;
    for (int port = 0; port <= kPortCount; ++port)
        available[port] = port > 0 && !ports[port].Failed();
    return available;
}

AutoDetector::AutoDetector(CommandChannel& channel, Notifier& notifier, QObject* parent)
    : QObject(parent), channel_(channel), notifier_(notifier)
{
    probe_ = [this](int port, qint32 baud) { return ProbeEcu(channel_, port, baud); };
}

AutoDetector::~AutoDetector() = default;

void AutoDetector::Cancel()
{
    // Only the flag is set and running probers are stopped: the one-by-one loop checks the flag
    // before its next step, and probes already under way finish.
    cancelled_ = true;
    for (PortProber* prober : std::as_const(probers_))
        prober->Stop();
}

DetectResult AutoDetector::Run(const StatusFunction& status)
{
    // A call while a search is under way, which can happen while RunSideBySide runs its event
    // loop, returns an empty result at once.
    if (running_)
        return {};
    running_ = true;
    cancelled_ = false;
    auto show = [&](const QString& text) {
        if (status)
            status(text);
        Q_EMIT StatusChanged(text);
    };
    const QList<SearchStep> order = SearchOrder(channel_.ComPort, channel_.Baudrate, heldBack_);
    DetectResult result = factory_
        ? RunSideBySide(order, StoredFirst(channel_.ComPort, channel_.Baudrate, heldBack_), show)
        : RunOneByOne(order, show);
    // Cancelled is reported only when nothing was found; a find that coincides with a Cancel
    // counts as found.
    result.cancelled = cancelled_ && !result.found;
    if (result.found)
        notifier_.Beep();
    else if (!result.cancelled)
        show(QStringLiteral("Corvane ECU not found !"));
    running_ = false;
    return result;
}

DetectResult AutoDetector::RunOneByOne(const QList<SearchStep>& order, const StatusFunction& show)
{
    DetectResult result;
    for (const SearchStep& step : order) {
        if (cancelled_)
            break;
        show(TryingText(step.port, step.baud));
        ++result.probes;
        if (probe_(step.port, step.baud)) {
            show(FoundText(step.port, step.baud));
            result.found = true;
            result.portNumber = step.port;
            result.baud = step.baud;
            return result;
        }
        show(FailedText(step.port, step.baud));
        // The pause follows each failed probe only; a successful probe returns at once.
        channel_.WaitMs(channel_.Timing().searchPauseMs);
    }
    return result;
}

namespace {

// The side-by-side search's record of each step of the order, and the status texts in the
// order's sequence: a step's texts go out once every step before it has ended.
class OrderedTexts {
public:
    enum State { Pending, Started, Failed, Found };

    OrderedTexts(const QList<SearchStep>& order, const StatusFunction& show)
        : order_(order), show_(show), states_(order.size(), Pending)
    {
    }

    // Each state change reruns Advance, which emits whatever texts have become due.
    void Set(int step, State state)
    {
        states_[step] = state;
        Advance();
    }
    State At(int step) const { return states_[step]; }
    // The step that answered first in the order; -1 while none is known.
    int Winner() const { return winner_; }

private:
    void Advance()
    {
        // A Pending step halts output. A Started step shows its Trying text once and halts. A
        // Failed step shows Failed and moves on. A Found step becomes the winner, after which
        // nothing more is shown. Example: states [Failed, Started, Found] show Trying 0, Failed 0,
        // Trying 1, then wait. Step 2 wins only if step 1 fails.
        while (next_ < int(order_.size()) && winner_ < 0) {
            const State state = states_[next_];
            if (state == Pending)
                return;
            const SearchStep& step = order_.at(next_);
            if (!tryingShown_) {
                show_(TryingText(step.port, step.baud));
                tryingShown_ = true;
            }
            if (state == Started)
                return;
            if (state == Found) {
                winner_ = next_;
                show_(FoundText(step.port, step.baud));
                return;
            }
            show_(FailedText(step.port, step.baud));
            tryingShown_ = false;
            ++next_;
        }
    }

    // Held by reference: the object must not outlive the order and callback it was built with,
    // which RunSideBySide keeps alive on its own stack.
    const QList<SearchStep>& order_;
    const StatusFunction& show_;
    std::vector<State> states_;
    int next_ = 0;
    int winner_ = -1;
    bool tryingShown_ = false;
};

// The runs of the search: the stored step alone, then every port that is not held back side
// by side, then each held-back port alone. Each run maps a port to its steps of the order.
QList<QMap<int, QList<int>>> SearchRuns(const QList<SearchStep>& order, const QList<int>& heldBack, bool storedFirst)
{
    QList<QMap<int, QList<int>>> runs;
    int step = 0;
    if (storedFirst) {
        runs.append(QMap<int, QList<int>>{{order.front().port, QList<int>{0}}});
        step = 1;
    }
    QMap<int, QList<int>> together;
    // The loop stops at the first held-back port; since SearchOrder puts those last, every other
    // port lands in this one run. Example: held back {2}, stored (1, 9600) give run 0 {1:[0]}, run
    // 1 with ports 1 and 3 to 10 (steps 1–63) and run 2 {2:[64–70]}.
    for (; step < order.size() && !heldBack.contains(order.at(step).port); ++step)
        together[order.at(step).port].append(step);
    runs.append(together);
    for (; step < order.size(); ++step) {
        // A new run starts whenever the port changes, so each held-back port runs alone; when
        // every port is held back, the empty shared map stays as a run without probers.
        if (runs.back().isEmpty() || !runs.back().contains(order.at(step).port))
            runs.append(QMap<int, QList<int>>());
        runs.back()[order.at(step).port].append(step);
    }
    return runs;
}

} // namespace

DetectResult AutoDetector::RunSideBySide(const QList<SearchStep>& order, bool storedFirst, const StatusFunction& show)
{
    DetectResult result;
    if (!channel_.BeginExchange(QStringLiteral("ECU search")))
        return result;
    // The probes use ports of their own: the channel lets its port go, so that the stored
    // port can be opened by its prober.
    channel_.ClosePort();
    OrderedTexts texts(order, show);
    const QList<QMap<int, QList<int>>> runs = SearchRuns(order, heldBack_, storedFirst);
    // After its probe alone, the stored port keeps the search's pause before its next one.
    const int pausedPort = storedFirst ? order.front().port : 0;
    for (int run = 0; run < runs.size() && texts.Winner() < 0 && !cancelled_; ++run) {
        QEventLoop loop;
        std::vector<std::unique_ptr<PortProber>> probers;
        int running = 0;
        for (auto it = runs[run].cbegin(); it != runs[run].cend(); ++it) {
            const int port = it.key();
            const QList<int> steps = it.value();
            if (result.skipped.contains(port)) {
                // Held by another program when its stored rate was tried: not disturbed again.
                for (int i = int(steps.size()) - 1; i >= 0; --i)
                    texts.Set(steps.at(i), OrderedTexts::Failed);
                continue;
            }
            QList<qint32> bauds;
            for (int step : steps)
                bauds.append(order.at(step).baud);
            // Each port gets its own SerialPort from the factory, never the channel's.
            std::unique_ptr<SerialPort> line = factory_();
            // A device lost in the middle of a probe is reported as the channel's own would be.
            connect(line.get(), &SerialPort::DeviceLost, &channel_, &CommandChannel::DeviceLost);
            auto prober = std::make_unique<PortProber>(std::move(line), port, bauds, channel_.Timing());
            PortProber* raw = prober.get();
            // Probers report indices into their own baud list; steps maps each index back to its
            // position in the order.
            connect(raw, &PortProber::ProbeStarted, &loop, [&texts, steps](int, int index) {
                texts.Set(steps.at(index), OrderedTexts::Started);
            });
            connect(raw, &PortProber::ProbeEnded, &loop, [&, steps](int, int index, bool found) {
                if (found) {
                    // Later ports finish their current probe and stop: they can no longer win.
                    for (const auto& other : probers)
                        if (runs[run].value(other->PortNumber()).front() > steps.at(index))
                            other->Stop();
                }
                texts.Set(steps.at(index), found ? OrderedTexts::Found : OrderedTexts::Failed);
            });
            connect(raw, &PortProber::Skipped, &loop, [&, steps](int port, int index, const PortDiagnosis& why) {
                result.skipped.insert(port, why);
                Q_EMIT PortSkipped(port, why);
                // The rates not tried fail as the port failed; their texts stay those of the order.
                for (int i = int(steps.size()) - 1; i >= index; --i)
                    texts.Set(steps.at(i), OrderedTexts::Failed);
            });
            connect(raw, &PortProber::Finished, &loop, [&] {
                // The loop quits once every prober of this run has finished.
                if (--running == 0)
                    loop.quit();
            });
            probers.push_back(std::move(prober));
            // probers_ holds raw pointers only so that Cancel can reach them; it is cleared below
            // before the owning unique_ptrs go out of scope.
            probers_.append(raw);
            ++running;
        }
        // A stop signal or a closing window aborts the channel's exchange: the probes end at once.
        connect(&channel_, &CommandChannel::AbortRequested, &loop, [&] {
            cancelled_ = true;
            for (const auto& prober : probers)
                prober->Abort();
        });
        for (const auto& prober : probers)
            prober->Start(run == 1 && prober->PortNumber() == pausedPort ? channel_.Timing().searchPauseMs : 0);
        // A run with no probers leaves running at 0 and skips the loop.
        if (running > 0)
            loop.exec();
        // The application may be ending: every event loop then returns at once.
        for (const auto& prober : probers) {
            prober->Abort();
            result.probes += prober->Probes();
        }
        probers_.clear();
    }
    if (texts.Winner() >= 0) {
        const SearchStep& step = order.at(texts.Winner());
        result.found = true;
        result.portNumber = step.port;
        result.baud = step.baud;
        // The probers used ports of their own, so the winning port is reopened on the channel at
        // the winning rate.
        channel_.OpenPort(step.port, step.baud);
    }
    channel_.EndExchange();
    return result;
}

} // namespace corvane
