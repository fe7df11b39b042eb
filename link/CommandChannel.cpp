#include "link/CommandChannel.h"

#include "common/NumberText.h"
#include "common/Notifier.h"
#include "link/SerialPort.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace corvane {

namespace {

const QString kEchoCorrupt = QStringLiteral("RS232 Error: Echo from ECU corrupt");
const QString kTimeout = QStringLiteral("RS232 Error: Timeout");
const QString kRange = QStringLiteral("RS232 Error: Parameter range");
const QString kReplyCorrupt = QStringLiteral("RS232 Error: Reply from ECU corrupt");
const QString kBlockEnd = QStringLiteral("1,HS,OK");

} // namespace

bool IsReplyTo(const QString& reply, const QString& command) { return IsReplyTo(ParseReply(reply), command); }

bool IsReplyTo(const Reply& parsed, const QString& command)
{
    if (parsed.FieldCount() < 3)
        return false;
    // The address the command went to, as a number: " 3" and "3" are the same ECU.
    const QString commandAddress = command.section(u',', 0, 0).trimmed();
    const QString replyAddress = parsed.RecField(0).trimmed();
    bool ok = false;
    const int address = replyAddress.toInt(&ok);
    if (!ok || replyAddress.isEmpty() || address != commandAddress.toInt())
        return false;
    if (parsed.RecField(1) != QLatin1String("HS") && parsed.RecField(1) != QLatin1String("WSA"))
        return false;
    const QString status = parsed.RecField(2);
    return status.size() == 2 && status[0].isUpper() && status[1].isUpper() && status[0].unicode() < 128
        && status[1].unicode() < 128;
}

bool HoldsControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            return true;
    }
    return false;
}

CommandChannel::CommandChannel(SerialPort& port, Notifier& notifier, const Timings& timings, QObject* parent)
    : QObject(parent), port_(port), notifier_(notifier), timings_(timings)
{
    connect(&port_, &SerialPort::DeviceLost, this, [this](const QString& reason) {
        quarantined_ = true;
        Q_EMIT DeviceLost(reason);
    });
}

CommandChannel::~CommandChannel() = default;

void CommandChannel::Trust()
{
    if (!quarantined_)
        return;
    quarantined_ = false;
    Q_EMIT DeviceBack();
}

bool CommandChannel::BeginExchange(const QString& what)
{
    if (stopped_)
        return false; // a closing window's read: not an interleaving, nothing to report
    if (busy_ > 0) {
        qWarning("Corvane: refused \"%s\": another ECU exchange is in flight", qPrintable(what));
        Q_EMIT BusyRefused(what);
        return false;
    }
    if (busy_++ == 0)
        aborted_ = false;
    return true;
}

void CommandChannel::EndExchange()
{
    if (--busy_ == 0)
        Q_EMIT ExchangeEnded();
}

void CommandChannel::StopExchanges()
{
    stopped_ = true;
    AbortExchange();
}

void CommandChannel::AbortExchange()
{
    if (busy_ == 0)
        return;
    aborted_ = true;
    Q_EMIT AbortRequested();
}

bool CommandChannel::OpenPort(int portNumber, qint32 baud)
{
    if (port_.IsOpen()) {
        if (port_.PortNumber() == portNumber && port_.Baud() == baud)
            return true;
        port_.Close();
    }
    if (!port_.Open(portNumber, baud))
        return false;
    // A USB adapter would hold every answer for its latency timer; a refusal changes nothing.
    port_.RequestLowLatency();
    FlushInput();
    return true;
}

void CommandChannel::ClosePort()
{
    if (port_.IsOpen())
        port_.Close();
}

bool CommandChannel::SendLine(const QString& line)
{
    // The channel adds the one carriage return itself; a text that brings its own (or any
    // other control character) would put a second command on the line.
    if (HoldsControlCharacter(line)) {
        qWarning("Corvane: refused a line holding a control character");
        Q_EMIT LineRefused(line);
        return false;
    }
    bytesSent_ += line.size() + 1;
    Q_EMIT LastSentLine(line);
    const bool written = port_.Write(line.toLatin1() + '\r');
    Trace("TX", line);
    if (!ShowProtocol)
        SetSentText(QString());
    else
        SetSentText((written ? QStringLiteral("S:") : QStringLiteral("ComPortError:")) + line);
    Q_EMIT ByteCountsChanged(bytesSent_, bytesReceived_);
    return true;
}

void CommandChannel::SendRaw(const QString& text)
{
    bytesSent_ += text.size();
    Q_EMIT LastSentLine(text);
    port_.Write(text.toLatin1());
    Trace("TX", text);
    Q_EMIT ByteCountsChanged(bytesSent_, bytesReceived_);
}

bool CommandChannel::WaitForData(const QElapsedTimer& clock, int timeoutMs)
{
    const qint64 remaining = timeoutMs - clock.elapsed();
    if (remaining <= 0 || !port_.IsOpen() || aborted_)
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool dataArrived = false;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&port_, &SerialPort::DataArrived, &loop, [&] {
        dataArrived = true;
        loop.quit();
    });
    connect(&port_, &SerialPort::DeviceLost, &loop, &QEventLoop::quit);
    connect(this, &CommandChannel::AbortRequested, &loop, &QEventLoop::quit);
    timer.start(int(remaining));
    loop.exec();
    // Anything but new data ends the wait: the time-out, a lost line, or the application
    // quitting (every event loop then returns at once, and waiting on would only spin).
    return dataArrived;
}

QString CommandChannel::ReadLine(int timeoutMs)
{
    rxTimeout_ = false;
    LineTooLong = false;
    QElapsedTimer clock;
    clock.start();
    QString line;
    qint64 received = 0;
    for (;;) {
        if (const auto c = port_.TakeChar()) {
            line += QChar(uchar(*c));
            ++received;
            if (*c == '\r' || *c == '\n')
                break;
            if (line.size() > kMaxLineChars) {
                // No line of the protocol is this long: what comes is not a line of ours. It
                // ends like a time-out, and the rest is discarded.
                rxTimeout_ = true;
                LineTooLong = true;
                port_.DiscardInput();
                break;
            }
            continue;
        }
        if (!WaitForData(clock, timeoutMs)) {
            rxTimeout_ = true;
            break;
        }
    }
    if (!line.isEmpty())
        line.chop(1); // the terminator; after a time-out, the last character received
    bytesReceived_ += received;
    if (received > 0)
        Q_EMIT ByteCountsChanged(bytesSent_, bytesReceived_);
    Q_EMIT LastReceivedLine(line);
    Trace(rxTimeout_ ? "RX(timeout)" : "RX", line);
    return line;
}

QString CommandChannel::ReadAvailable()
{
    // Only whole-line reads count towards the received bytes (BytesRec).
    if (const auto c = port_.TakeChar())
        return QString(QChar(uchar(*c)));
    return QString();
}

void CommandChannel::FlushInput()
{
    WaitMs(timings_.flushSettleMs);
    port_.DiscardInput();
}

void CommandChannel::WaitMs(int ms)
{
    if (ms <= 0 || (busy_ > 0 && aborted_))
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &CommandChannel::AbortRequested, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

bool CommandChannel::AllowedInQuarantine(const QString& command)
{
    const QString mnemonic = command.section(u',', 1, 1);
    return mnemonic == QLatin1String("RTY") || mnemonic == QLatin1String("RSN");
}

Reply CommandChannel::SendCommand(QString& command)
{
    const auto refuse = [this] {
        comFailed_ = true;
        return Reply::Failed(false);
    };
    if (HoldsControlCharacter(command)) {
        Q_EMIT LineRefused(command);
        return refuse();
    }
    if (quarantined_ && !AllowedInQuarantine(command)) {
        Q_EMIT QuarantineRefused(command);
        return refuse();
    }
    if (!BeginExchange(command))
        return refuse();
    int attempts = 0;
    Reply result;
    for (;;) {
        OpenPort(ComPort, Baudrate);
        if (MultiMode == 1) {
            const int comma = command.indexOf(u',');
            if (comma >= 0)
                command = NumText(MultiModeAdr) + command.mid(comma);
        }
        SendLine(command);
        const QString echo = ReadLine(timings_.echoTimeoutMs);
        if (echo != command) {
            OpenPort(ComPort, Baudrate);
            ++attempts;
            SetInfo(kEchoCorrupt);
            SetReceivedText(ShowProtocol ? QStringLiteral("Err:") + echo + QStringLiteral("    CMD:") + command
                                         : QString());
            // Before a retry, drop what the bad attempt left on the line. After the second bad
            // echo the reply that follows is read as it is, so it must not be flushed away.
            if (attempts < 2 && !aborted_) {
                FlushInput();
                continue;
            }
        }
        QString reply;
        Reply parsed;
        bool corrupt = false;
        if (!rxTimeout_) {
            reply = ReadLine(timings_.replyTimeoutMs);
            SetReceivedText(ShowProtocol ? QStringLiteral("R:") + reply : QString());
            if (command.startsWith(u'0')) {
                do {
                    reply = ReadLine(timings_.broadcastTimeoutMs);
                    SetReceivedText(ShowProtocol ? QStringLiteral("M:") + reply : QString());
                } while (!reply.isEmpty());
                rxTimeout_ = false;
            } else if (!rxTimeout_) {
                parsed = ParseReply(reply);
                // A whole line, but not a reply to this command: as good as none.
                corrupt = !IsReplyTo(parsed, command);
            }
            if (!rxTimeout_ && !corrupt)
                SetInfo(QString());
        }
        if (!rxTimeout_ && !corrupt) {
            // A broadcast's answers are no reply to anyone: it returns none.
            result = parsed;
            if (reply.endsWith(QLatin1String("PR"))) {
                notifier_.Message(QStringLiteral("Parameter Range Error"));
                SetInfo(kRange);
            }
            break;
        }
        // A reply cut off by the time-out, or not in the reply form, is never returned: no
        // caller may decode part of a reply.
        result = Reply::Failed(rxTimeout_);
        if (aborted_)
            break;
        FlushInput();
        ++attempts;
        if (attempts >= 3) {
            SetInfo(corrupt ? kReplyCorrupt : kTimeout);
            break;
        }
    }
    comFailed_ = result.ComFailed;
    Q_EMIT Replied(result);
    EndExchange();
    return result;
}

int CommandChannel::SendBlockCommand(const QString& sent)
{
    BlockDropped = 0;
    BlockBeyond.clear();
    BlockEchoGarbled = false;
    BlockLongLine = 0;
    if (HoldsControlCharacter(sent)) {
        Q_EMIT LineRefused(sent);
        return -1;
    }
    if (quarantined_) {
        Q_EMIT QuarantineRefused(sent);
        return -1;
    }
    if (!BeginExchange(sent))
        return -1;
    Q_EMIT BlockStarted();
    QString command = sent;
    QString blockEnd = kBlockEnd;
    if (MultiMode == 1) {
        const int comma = command.indexOf(u',');
        if (comma >= 0)
            command = NumText(MultiModeAdr) + command.mid(comma);
        blockEnd = QString::number(MultiModeAdr) + QStringLiteral(",HS,OK");
    }
    bool echoed = false;
    bool garbled = false;
    for (int attempt = 0; attempt < 2 && !echoed; ++attempt) {
        OpenPort(ComPort, Baudrate);
        SendLine(command);
        const QString echo = ReadLine(timings_.blockEchoTimeoutMs);
        echoed = !rxTimeout_ && echo == command;
        garbled = garbled || (!rxTimeout_ && !echoed);
        if (!echoed) {
            OpenPort(ComPort, Baudrate);
            FlushInput();
        }
    }
    if (!echoed) {
        // No echo of ours: what follows is no answer to this command, and is not read as one.
        BlockEchoGarbled = garbled;
        if (!rxTimeout_ && !garbled)
            rxTimeout_ = true;
        EndExchange();
        return -1;
    }
    // Data lines beyond what the store holds are kept aside, keeping room in the store for the
    // two end markers so that readers never index past it.
    constexpr int lastDataIndex = kBlockLines - 4;
    int counter = 0;
    int received = 0;
    while (!rxTimeout_) {
        const QString line = ReadLine(timings_.blockLineTimeoutMs);
        ++received;
        if (LineTooLong) {
            BlockLongLine = received;
            break;
        }
        if (line == blockEnd) {
            BlockLine[counter] = line;
            counter += 2;
            BlockLine[counter] = line;
            break;
        }
        if (counter <= lastDataIndex) {
            BlockLine[counter] = line;
            ++counter;
        } else if (!rxTimeout_) {
            BlockBeyond << line;
            ++BlockDropped;
        }
    }
    EndExchange();
    return counter - 1;
}

bool CommandChannel::SetTraceFile(const QString& path) { return trace_.Open(path); }

void CommandChannel::Trace(const char* direction, const QString& line)
{
    if (!trace_.Write(direction, line))
        Q_EMIT TraceStopped(trace_.Error());
}

void CommandChannel::SetInfo(const QString& text)
{
    // The first text is always set, so that the label's design text goes with the first
    // exchange, good or not.
    if (infoSet_ && text == infoText_)
        return;
    infoSet_ = true;
    infoText_ = text;
    Q_EMIT InfoTextChanged(text);
}

void CommandChannel::SetSentText(const QString& text) { Q_EMIT SentTextChanged(text); }
void CommandChannel::SetReceivedText(const QString& text) { Q_EMIT ReceivedTextChanged(text); }

} // namespace corvane
