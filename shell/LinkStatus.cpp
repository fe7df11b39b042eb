/*
 * Turns the command channel's signals and the connection check's reports into status texts. The
 * constructor's handlers and the Report and Announce methods update the link state, the last
 * error, a notice and the silence count, and each emits Changed so that a view reads PortText,
 * BaudText, StateText and ErrorText again. StepAddress is a separate helper for moving the
 * multi-mode address.
 */
#include "shell/LinkStatus.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "link/SerialPort.h"

#include <algorithm>

namespace corvane {

LinkStatus::LinkStatus(CommandChannel& channel, const PortMap& portMap, QObject* parent)
    : QObject(parent), channel_(channel), portMap_(portMap)
{
    connect(&channel_, &CommandChannel::InfoTextChanged, this, [this](const QString& text) {
        // Empty info text is ignored, so clearing the channel's info does not wipe the last error.
        if (!text.isEmpty())
            NoteError(text);
    });
    connect(&channel_, &CommandChannel::DeviceLost, this, [this](const QString& reason) {
        // Stays until the next connection check has looked again.
        state_ = State::DeviceLost;
        NoteError(QStringLiteral("Device lost (%1)").arg(reason));
    });
    connect(&channel_, &CommandChannel::DeviceBack, this, [this] {
        state_ = State::Connected;
        Q_EMIT Changed();
    });
    connect(&channel_, &CommandChannel::BusyRefused, this, [this](const QString& command) {
        NoteError(QStringLiteral("Line busy, not sent: %1").arg(command));
    });
}

void LinkStatus::ReportCheck(bool connected)
{
    state_ = connected ? State::Connected : State::NotFound;
    const SerialPort& port = channel_.Port();
    // The port is diagnosed only when the check failed on a port that is not open; otherwise the
    // diagnosis is reset to a default PortDiagnosis.
    portProblem_ = connected || port.IsOpen() ? PortDiagnosis() : DiagnoseOpen(port);
    Q_EMIT Changed();
}

void LinkStatus::Refresh() { Q_EMIT Changed(); }

void LinkStatus::Announce(const QString& text)
{
    notice_ = text;
    noticeTime_ = QTime::currentTime();
    Q_EMIT Changed();
}

void LinkStatus::ReportSilence(int seconds)
{
    // The same count reported again emits nothing, so a repeated report does not trigger a redraw.
    if (seconds == silentSeconds_)
        return;
    silentSeconds_ = seconds;
    Q_EMIT Changed();
}

QString LinkStatus::PortText() const
{
    const QString device = portMap_.Device(channel_.ComPort);
    // Gives "COM" with the port number, a middle dot, then the mapped device, or "no device" when
    // the number has none.
    return QStringLiteral("COM") + NumDigits(channel_.ComPort) + QStringLiteral(" \u00b7 ")
        + (device.isEmpty() ? QStringLiteral("no device") : device);
}

QString LinkStatus::BaudText() const { return NumDigits(channel_.Baudrate) + QStringLiteral(" baud"); }

QString LinkStatus::StateText() const
{
    switch (state_) {
    case State::Connected:
        // For example, 5 silent seconds while connected give "ECU not answering (5 s)".
        if (silentSeconds_ > 0)
            return QStringLiteral("ECU not answering (%1 s)").arg(silentSeconds_);
        return QStringLiteral("ECU connected");
    case State::NotFound:
        return portProblem_.Failed() ? QStringLiteral("Cannot open port") : QStringLiteral("No ECU found");
    case State::DeviceLost:
        return QStringLiteral("Device lost");
    case State::NotChecked:
        break;
    }
    // NotChecked ends up here.
    return QStringLiteral("Checking ...");
}

QString LinkStatus::ErrorText() const
{
    // A port that cannot be opened explains every time-out after it.
    if (portProblem_.Failed() && state_ == State::NotFound) {
        QString reason = portProblem_.Reason();
        // Only the first character is upper-cased.
        reason[0] = reason[0].toUpper();
        return reason;
    }
    // The notice wins when there is no error, or when it is at least as recent as the error: a
    // notice at 10:00:05 after an error at 10:00:01 shows the notice.
    if (!notice_.isEmpty() && (lastError_.isEmpty() || noticeTime_ >= lastErrorTime_))
        return noticeTime_.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ") + notice_;
    if (lastError_.isEmpty())
        return QStringLiteral("No errors");
    return QStringLiteral("Last error ") + lastErrorTime_.toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral(": ") + lastError_;
}

QString LinkStatus::ErrorDetail() const
{
    if (portProblem_.Failed() && state_ == State::NotFound)
        return portProblem_.Text();
    return ErrorText();
}

void LinkStatus::NoteError(const QString& text)
{
    lastError_ = text;
    lastErrorTime_ = QTime::currentTime();
    Q_EMIT Changed();
}

int StepAddress(int current, int step, int maxSlaves)
{
    // The result stays between 1 and maxSlaves: 3 plus 1 with a maximum of 4 gives 4, and 4 plus 1
    // stays 4. A maximum of 0 or less counts as 1, so every result is then 1.
    return std::clamp(current + step, 1, std::max(1, maxSlaves));
}

} // namespace corvane
