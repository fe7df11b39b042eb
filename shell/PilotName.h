#pragma once
// The rules for the pilot name the ECU shows on its handheld terminal at power-up: it travels
// as a field of the serial-number write, so it may not hold a comma, and the ECU keeps at most
// 16 characters.
#include <QString>

namespace corvane {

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

} // namespace corvane
