#pragma once
// The one channel every conversation with the ECU goes through: framing, echo check, reply
// time-outs, retries, multi-address rewrite, reply parsing and multi-line blocks. It reports
// status texts and byte counts through signals and never touches a widget.
//
// Every wait blocks in a Qt event loop until data, a timer or a user event arrives, so windows
// stay responsive and the CPU idles. Because waits pump events, a second exchange could be
// started from an event handler while one is in flight: the channel refuses it (nothing is
// sent, BusyRefused is emitted) instead of interleaving.
#include "common/Timings.h"
#include "link/LineTrace.h"
#include "link/LinkSettings.h"
#include "link/Reply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace corvane {

class Notifier;
class SerialPort;

// Whether a text holds a control character (C0, DEL or C1): such a text is no single command
// line, and the channel sends none.
bool HoldsControlCharacter(const QString& text);
// Whether `reply` is a whole reply line to `command`: the same address, "HS", and a status of
// two capital letters. Anything else (a cut line, random bytes, another unit's line) is no reply.
bool IsReplyTo(const QString& reply, const QString& command);
bool IsReplyTo(const Reply& reply, const QString& command);

class CommandChannel : public QObject, public LinkSettings {
    Q_OBJECT
public:
    static constexpr int kBlockLines = 1201; // BlockLine(0..1200)
    static constexpr int kMaxLineChars = 4096; // longer is no line of the protocol

    CommandChannel(SerialPort& port, Notifier& notifier, const Timings& timings = Timings(),
                   QObject* parent = nullptr);
    ~CommandChannel() override;

    // The program's timing profile: the channel's own time-outs, and those of everyone who
    // talks through it.
    const Timings& Timing() const { return timings_; }
    void SetTimings(const Timings& timings) { timings_ = timings; }

    // The link settings (ComPort, Baudrate, MultiMode, MultiModeAdr) come from LinkSettings.
    bool ShowProtocol = false;

    std::array<QString, kBlockLines> BlockLine;

    SerialPort& Port() { return port_; }

    bool OpenPort(int portNumber, qint32 baud);
    void ClosePort();
    // Writes the line and the one closing carriage return. A line holding a control character
    // (CR, LF or any other) is refused: nothing is written, LineRefused is emitted, false.
    bool SendLine(const QString& line);
    // Writes the text as it stands (the probe's bare carriage returns, the modem's "+++").
    void SendRaw(const QString& text);
    // One line, without its terminator; after a time-out (ReadTimedOut) what arrived so far,
    // less its last character.
    QString ReadLine(int timeoutMs);
    bool ReadTimedOut() const { return rxTimeout_; }
    QString ReadAvailable();
    void FlushInput();
    void WaitMs(int ms);

    // One exchange: the reply as a value. ComFailed, with no line and no fields, when no whole
    // reply line in the reply form arrived in time (after the retries), or at once with nothing
    // sent when the command holds a control character (LineRefused). In multi-address mode
    // `command` is rewritten in place to the line actually sent. A broadcast (address 0) gets
    // no reply: empty, not failed.
    Reply SendCommand(QString& command);
    Reply SendCommand(const QString& command)
    {
        QString copy = command;
        return SendCommand(copy);
    }
    // Whether the last exchange got no reply: the line is not answering (the connection watch
    // and the leave lines go by it; replies are read from SendCommand's value only).
    bool LastExchangeFailed() const { return comFailed_; }
    // Sends a command whose answer is several lines ending in "1,HS,OK"; stores them in
    // BlockLine from index 0 and returns the count described in the block convention (K data
    // lines give K + 1; no echo at all gives -1). In multi-address mode the command goes to
    // MultiModeAdr as SendCommand's do, and that unit's acknowledgement ends the block. Data
    // lines beyond what the store holds are read, kept in BlockBeyond and counted in
    // BlockDropped. An echo that came back garbled twice gives -1 with BlockEchoGarbled; a line
    // longer than kMaxLineChars ends the block, its number (1 = the first line after the echo)
    // in BlockLongLine. A command holding a control character is refused like SendCommand's:
    // nothing sent, -1.
    int SendBlockCommand(const QString& command);
    int BlockDropped = 0;
    QStringList BlockBeyond;
    bool BlockEchoGarbled = false;
    int BlockLongLine = 0;
    // The last ReadLine ended because its line grew past kMaxLineChars.
    bool LineTooLong = false;

    // True while an exchange is in flight (a further one would be refused).
    bool Busy() const { return busy_ > 0; }
    // Marks a multi-step conversation (an ECU probe, a modem dialogue) as one exchange. False,
    // with BusyRefused emitted, when another is in flight; pair a true result with EndExchange.
    bool BeginExchange(const QString& what);
    void EndExchange();
    // Ends the exchange in flight at once (a window that closes does not wait out its
    // time-outs): its waits return, it is not retried and it reports a failure. The next
    // exchange runs normally.
    void AbortExchange();
    bool Aborted() const { return aborted_; }
    // A closing window's reads: the one in flight is aborted, and every further exchange fails
    // at once with nothing sent, until AllowExchanges. The window's leave lines go out after.
    void StopExchanges();
    void AllowExchanges() { stopped_ = false; }
    bool ExchangesStopped() const { return stopped_; }

    // After a lost device the line may come back with another unit on it (a recycled device
    // name, a re-enumerated USB adapter). Until Trust is called, only the probe and the
    // identity reads ("RTY", "RSN") go out; every other command fails at once, nothing sent.
    bool Quarantined() const { return quarantined_; }
    void Trust();
    static bool AllowedInQuarantine(const QString& command);

    // Texts bound by windows. Current values, as last emitted.
    QString InfoText() const { return infoText_; }
    qint64 BytesSent() const { return bytesSent_; }
    qint64 BytesReceived() const { return bytesReceived_; }

    // Protocol trace: every line sent and received, with a timestamp. Empty path switches off.
    bool SetTraceFile(const QString& path);
    // Why the trace stopped (a row could not be written), or empty.
    QString TraceError() const { return trace_.Error(); }

Q_SIGNALS:
    void InfoTextChanged(const QString& text);     // "RS232 Error: ..." or empty
    void SentTextChanged(const QString& text);     // "S:" + line, "ComPortError:" + line, or empty
    void ReceivedTextChanged(const QString& text); // "R:", "M:", "Err:...    CMD:..." or empty
    void LastSentLine(const QString& line);        // the RS232 Info window's Sent box
    void LastReceivedLine(const QString& line);    // the RS232 Info window's Received box
    void ByteCountsChanged(qint64 sent, qint64 received);
    void BlockStarted();                            // a block read begins: show RS232 Info
    void BusyRefused(const QString& command);       // a nested exchange was refused
    void DeviceLost(const QString& reason);
    void DeviceBack();                              // the ECU of a lost device identified itself again
    void ExchangeEnded();                           // the line is free again
    void QuarantineRefused(const QString& command); // not sent: the ECU is not identified again
    void TraceStopped(const QString& reason);       // a trace row could not be written: the trace ended
    void AbortRequested();
    void LineRefused(const QString& line);          // held a control character: nothing was sent
    void Replied(const corvane::Reply& reply);      // the outcome of each SendCommand, as it returns

private:
    bool WaitForData(const QElapsedTimer& clock, int timeoutMs);
    void SetInfo(const QString& text);
    void SetSentText(const QString& text);
    void SetReceivedText(const QString& text);
    void Trace(const char* direction, const QString& line);

    SerialPort& port_;
    Notifier& notifier_;
    Timings timings_;
    int busy_ = 0;
    bool rxTimeout_ = false;
    bool comFailed_ = false;
    bool aborted_ = false;
    bool stopped_ = false;
    bool quarantined_ = false;
    QString infoText_;
    bool infoSet_ = false;
    qint64 bytesSent_ = 0;
    qint64 bytesReceived_ = 0;
    LineTrace trace_;
};

} // namespace corvane
