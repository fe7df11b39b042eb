#pragma once
// The plain-language state of the ECU link for the main window's status line: which port and
// device, which baud rate, whether the ECU answers, and the last thing that went wrong on the
// line. The connection check reports after each probe; channel errors, a lost device and
// refused nested exchanges arrive from the command channel.
#include "link/PortDiagnosis.h"

#include <QObject>
#include <QString>
#include <QTime>

namespace corvane {

class CommandChannel;
class PortMap;

class LinkStatus : public QObject {
    Q_OBJECT
public:
    enum class State { NotChecked, Connected, NotFound, DeviceLost };

    LinkStatus(CommandChannel& channel, const PortMap& portMap, QObject* parent = nullptr);

    // After a connection check: takes port and baud rate from the channel; when the port could
    // not be opened, why.
    void ReportCheck(bool connected);
    // Port or baud rate changed without a check (port setup).
    void Refresh();
    // Something the program did on the link by itself ("ECU found on the new adapter ..."):
    // shown in place of the error text until an error comes after it.
    void Announce(const QString& text);
    // A working window that polls the ECU got no good reply for `seconds` (0: it answers, or
    // no such window is open).
    void ReportSilence(int seconds);
    int SilentSeconds() const { return silentSeconds_; }

    State CurrentState() const { return state_; }
    QString PortText() const;  // "COM1 · /dev/ttyUSB0", "COM3 · no device"
    QString BaudText() const;  // "9600 baud"
    // "ECU connected", "ECU not answering (3 s)", "No ECU found", "Cannot open port", "Device lost",
    // "Checking ..."
    QString StateText() const;
    // "Last error 22:41:07: RS232 Error: Timeout" or "No errors"; while the port cannot be
    // opened, why in short (no such device, no permission with the dialout command, in use by
    // whom).
    QString ErrorText() const;
    // The error text at length: a port problem with the device and what to do about it.
    QString ErrorDetail() const;
    QString LastError() const { return lastError_; }
    // Why the last check could not open the port; error None when it could.
    const PortDiagnosis& PortProblem() const { return portProblem_; }

Q_SIGNALS:
    void Changed();

private:
    void NoteError(const QString& text);

    CommandChannel& channel_;
    const PortMap& portMap_;
    State state_ = State::NotChecked;
    QString lastError_;
    QTime lastErrorTime_;
    QString notice_;
    QTime noticeTime_;
    PortDiagnosis portProblem_;
    int silentSeconds_ = 0;
};

// One step of the address selector: `step` -1 or +1 from `current`, kept within 1..maxSlaves.
int StepAddress(int current, int step, int maxSlaves);

} // namespace corvane
