#include "wireless/WirelessAddressing.h"

#include "common/Notifier.h"
#include "link/CommandChannel.h"

namespace corvane {

namespace {

const QString kOk = QStringLiteral("OK");

bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

WirelessAddressing::WirelessAddressing(CommandChannel& channel, Notifier& notifier, QObject* parent)
    : WirelessAddressing(channel, notifier, channel.Timing(), parent)
{
}

WirelessAddressing::WirelessAddressing(CommandChannel& channel, Notifier& notifier, const Timings& timings,
                                       QObject* parent)
    : QObject(parent), channel_(channel), notifier_(notifier), timings_(timings)
{
}

bool WirelessAddressing::ValidNetwork(const QString& text)
{
    return text.size() == 1 && AllDigits(text) && text.toInt() <= 6;
}

bool WirelessAddressing::ValidModule(const QString& text)
{
    // Digits only, so the text sent as typed is the number checked; no more than fit the range.
    return AllDigits(text) && text.size() <= 10 && text.toLongLong() <= 65535;
}

void WirelessAddressing::SetWait(const QString& text)
{
    WaitText = text;
    Q_EMIT Changed();
}

bool WirelessAddressing::Begin(const QString& what, const QString& waitText)
{
    if (running_ || !channel_.BeginExchange(what))
        return false;
    running_ = true;
    stopRequested_ = false;
    answers_.clear();
    steps_.clear();
    if (stopConnectionCheck)
        stopConnectionCheck();
    Q_EMIT RunningChanged(true);
    SetWait(waitText);
    return true;
}

void WirelessAddressing::End()
{
    channel_.FlushInput();
    channel_.EndExchange();
    running_ = false;
    WaitText.clear();
    Q_EMIT Changed();
    Q_EMIT RunningChanged(false);
    StartConnectionCheck();
}

void WirelessAddressing::StartConnectionCheck()
{
    if (startConnectionCheck)
        startConnectionCheck();
}

void WirelessAddressing::Stop()
{
    if (!running_)
        return;
    stopRequested_ = true;
    channel_.AbortExchange();
}

bool WirelessAddressing::StopRequested() const
{
    // A stop signal stops the channel's exchanges; the sequence holds the line as one exchange.
    return stopRequested_ || channel_.Aborted() || channel_.ExchangesStopped();
}

void WirelessAddressing::LeaveCommandMode(int waitMs)
{
    channel_.SendLine(QStringLiteral("ATCN"));
    channel_.WaitMs(waitMs);
}

QString WirelessAddressing::Answer(const QString& step)
{
    const QString line = channel_.ReadLine(timings_.modemAnswerMs);
    steps_ << step;
    answers_ << line;
    return line;
}

WirelessAddressing::Outcome WirelessAddressing::Read()
{
    if (!Begin(QStringLiteral("+++ (modem read)"), QStringLiteral("Reading adress...")))
        return Outcome::LineBusy;
    channel_.OpenPort(channel_.ComPort, channel_.Baudrate);
    channel_.FlushInput();
    channel_.WaitMs(timings_.modemGuardMs);

    if (StopRequested()) {
        End();
        return Outcome::NotFound;
    }
    SetWait(QStringLiteral("Reading adress 1/4"));
    channel_.SendRaw(QStringLiteral("+++"));
    channel_.WaitMs(timings_.modemGuardMs);
    Answer(QStringLiteral("+++"));

    // A stop skips the reads; the modem still leaves its command mode.
    if (!StopRequested()) {
        SetWait(QStringLiteral("Setting adress 2/4"));
        channel_.SendLine(QStringLiteral("ATHP"));
        channel_.WaitMs(timings_.modemReadWaitMs);
        WirelessAdrText = Answer(QStringLiteral("ATHP"));
    }
    if (!StopRequested()) {
        SetWait(QStringLiteral("Setting adress 3/4"));
        channel_.SendLine(QStringLiteral("ATDT"));
        channel_.WaitMs(timings_.modemReadWaitMs);
        ModuleAdressText = Answer(QStringLiteral("ATDT"));
    }
    const bool stopped = StopRequested();
    SetWait(QStringLiteral("Setting adress 4/4"));
    LeaveCommandMode(timings_.modemReadWaitMs);
    const bool found = Answer(QStringLiteral("ATCN")) == kOk && !stopped;
    // The message comes first; the flush, the buttons and the connection check after it.
    if (!found && !stopped)
        notifier_.Message(QStringLiteral("Skyrelay not found !"), QStringLiteral("Error !"));
    End();
    return found ? Outcome::Done : Outcome::NotFound;
}

WirelessAddressing::Outcome WirelessAddressing::Write()
{
    if (running_ || channel_.Busy())
        return Outcome::LineBusy;
    // Nothing goes on the line before both values have passed.
    if (!ValidNetwork(WirelessAdrText)) {
        notifier_.Beep();
        notifier_.Message(QStringLiteral("Value for network adress not valid !"), QStringLiteral("Error"));
        WirelessAdrText = QStringLiteral("0");
        Q_EMIT Changed();
        StartConnectionCheck();
        return Outcome::InvalidNetwork;
    }
    if (!ValidModule(ModuleAdressText)) {
        notifier_.Beep();
        notifier_.Message(QStringLiteral("Value for module-adress not valid !"), QStringLiteral("Error"));
        ModuleAdressText = QStringLiteral("0");
        Q_EMIT Changed();
        StartConnectionCheck();
        return Outcome::InvalidModule;
    }
    if (!Begin(QStringLiteral("+++ (modem write)"), QStringLiteral("Setting adress...")))
        return Outcome::LineBusy;
    const QString network = WirelessAdrText;
    const QString module = ModuleAdressText;

    channel_.OpenPort(channel_.ComPort, channel_.Baudrate);
    channel_.WaitMs(timings_.modemSettleMs);
    channel_.FlushInput();
    channel_.WaitMs(timings_.modemGuardMs);

    bool allOk = !StopRequested();
    if (allOk) {
        SetWait(QStringLiteral("Setting adress 1/6"));
        channel_.SendRaw(QStringLiteral("+++"));
        channel_.WaitMs(timings_.modemGuardMs);
        // Even without its "OK" the modem may have gone into command mode: it is left with ATCN.
        const bool escaped = Answer(QStringLiteral("+++")) == kOk;

        // Each step needs the one before: the address is stored (ATWR) only when both values
        // and ATSY were taken. A failed step or a stop leaves the rest out; only ATCN follows.
        auto step = [&](int number, const QString& raw, const QString& line) {
            if (!allOk || StopRequested()) {
                allOk = false;
                return;
            }
            SetWait(QStringLiteral("Setting adress %1/6").arg(number));
            if (!raw.isEmpty())
                channel_.SendRaw(raw);
            allOk = channel_.SendLine(line);
            channel_.WaitMs(timings_.modemWriteWaitMs);
            allOk = Answer(raw + line) == kOk && allOk;
        };
        allOk = escaped;
        step(2, QStringLiteral("ATHP "), network);
        step(3, QStringLiteral("ATDT "), module);
        step(4, QString(), QStringLiteral("ATSY A"));
        step(5, QString(), QStringLiteral("ATWR"));
        // Command mode is left in every case, also after a stop.
        SetWait(QStringLiteral("Setting adress 6/6"));
        LeaveCommandMode(timings_.modemWriteWaitMs);
        allOk = Answer(QStringLiteral("ATCN")) == kOk && allOk;
    }
    // The message comes first; the flush, the buttons and the connection check after it.
    if (allOk)
        notifier_.Message(QStringLiteral("Adress is set !"), QStringLiteral("Success !"));
    else
        notifier_.Message(QStringLiteral("Adress could not be set !"), QStringLiteral("Error !"));
    End();
    return allOk ? Outcome::Done : Outcome::NotSet;
}

} // namespace corvane
