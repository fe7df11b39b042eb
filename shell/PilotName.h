#pragma once
// The rules for the pilot name the ECU shows on its handheld terminal at power-up: it travels
// as a field of the serial-number write, so it may not hold a comma, and the ECU keeps at most
// 16 characters.
#include <QString>

namespace corvane {

class CommandChannel;
class EcuIdentity;
class Notifier;
class WorkingWindowHost;

struct PilotNameCheck {
    enum Outcome {
        Accepted, // write it
        HasComma, // refused: the field is reset to "Name"
        TooLong,  // cut to 16 characters; the user confirms again
    };
    Outcome outcome = Accepted;
    QString text; // what the name field shows afterwards
};

constexpr int kPilotNameMaxLength = 16;

PilotNameCheck CheckPilotName(const QString& text);

// The command that stores serial number and pilot name: "1,WSN," serial "," name.
QString PilotNameCommand(const QString& serial, const QString& name);

// The pilot name window's conversation with the ECU. The connection check is paused while the
// window is open, so its exchanges never meet the check's, and resumes when it closes (unless a
// working window holds the line by then).
class PilotNameSession {
public:
    PilotNameSession(CommandChannel& channel, EcuIdentity& identity, Notifier& notifier,
                     WorkingWindowHost* host = nullptr);

    // The window is coming up: the connection check stops (and will resume on Close if it ran).
    void Pause();
    // Opening (pauses first if that has not happened): reads hardware text and, on firmware that keeps one, the pilot name; returns the
    // name to show (the last one held when the firmware has none).
    QString Open();
    // OK: an accepted name is written with the serial number and stored in the ECU; a refused
    // or cut one beeps and writes nothing.
    PilotNameCheck Confirm(const QString& text);
    void Close();

private:
    CommandChannel& channel_;
    EcuIdentity& identity_;
    Notifier& notifier_;
    WorkingWindowHost* host_;
    bool resumeCheck_ = false;
    bool paused_ = false;
};

} // namespace corvane
