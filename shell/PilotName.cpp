/*
 * Checks a pilot name against the comma and length rules, builds the serial-number write that
 * carries it, and runs the pilot name window's exchange with the ECU. A session is driven as Pause
 * (or Open, which pauses), then any number of Confirm calls, then Close. paused_ makes a second
 * Pause do nothing, so the remembered resumeCheck_ is not overwritten with false once the check
 * has already stopped.
 */
#include "shell/PilotName.h"

#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "session/WorkingWindowHost.h"

namespace corvane {

PilotNameCheck CheckPilotName(const QString& text)
{
    // The comma test comes first, so a name that has a comma and is also too long is reset to
    // "Name" rather than cut.
    if (text.contains(QLatin1Char(',')))
        return {PilotNameCheck::HasComma, QStringLiteral("Name")};
    // Length counts QString characters: a 20-character name gives TooLong with its first 16
    // characters, and an empty name is Accepted.
    if (text.size() > kPilotNameMaxLength)
        return {PilotNameCheck::TooLong, text.left(kPilotNameMaxLength)};
    return {PilotNameCheck::Accepted, text};
}

QString PilotNameCommand(const QString& serial, const QString& name)
{
    return QStringLiteral("1,WSN,") + serial + QLatin1Char(',') + name;
}

PilotNameSession::PilotNameSession(CommandChannel& channel, EcuIdentity& identity, Notifier& notifier,
                                   WorkingWindowHost* host)
    : channel_(channel), identity_(identity), notifier_(notifier), host_(host)
{
}

void PilotNameSession::Pause()
{
    if (paused_)
        return;
    paused_ = true;
    if (host_) {
        // Taken before the stop, so Close restarts the check only if it was running when the
        // window came up.
        resumeCheck_ = host_->ConnectionCheckRunning();
        host_->StopConnectionCheck();
    }
}

QString PilotNameSession::Open()
{
    Pause();
    ReadEcuVersionAndPilot(channel_, identity_);
    return identity_.PilotNameText;
}

PilotNameCheck PilotNameSession::Confirm(const QString& text)
{
    const PilotNameCheck check = CheckPilotName(text);
    if (check.outcome != PilotNameCheck::Accepted) {
        notifier_.Beep();
        return check;
    }
    // The identity is updated before the write, so the command carries the new name together with
    // the stored serial; the fixed second command always follows the name write.
    identity_.PilotNameText = check.text;
    channel_.SendCommand(PilotNameCommand(identity_.EcuSerial, identity_.PilotNameText));
    channel_.SendCommand(QStringLiteral("1,WEE,2"));
    return check;
}

void PilotNameSession::Close()
{
    // A working window that has taken over the line keeps the check stopped; both flags are
    // cleared even when no Pause came first.
    if (host_ && resumeCheck_ && !host_->IsTakenOver())
        host_->StartConnectionCheck();
    resumeCheck_ = false;
    paused_ = false;
}

} // namespace corvane
