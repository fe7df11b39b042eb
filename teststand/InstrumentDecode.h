#pragma once
// Decoding of the test-stand instruments' wire formats. Pure functions: a line or the bytes in,
// a reading out. A line that does not have the instrument's form gives no reading (never an
// invented 0): a garbled or empty line is not a measurement.
#include <QByteArray>
#include <optional>

namespace corvane::stand {

// One-decimal rounding of a reading, the same whatever the user's locale ("####0.0").
float RoundOneDecimal(double value);

// Framed force line (terminator removed): 15 characters, STX first; position 5 (from 1) the
// unit code (5 kgf, 6 lbf, any other N), position 7 the number of decimal places, the last
// eight the reading. Result in N, one decimal.
std::optional<float> DecodeFramedForce(const QByteArray& line);

// Framed pressure line: STX first, position 6 the polarity ("1" negative), the last eight the
// reading; no decimal places applied. One decimal.
std::optional<float> DecodeFramedPressure(const QByteArray& line);

// Signed-text force line of the "new" meter: the sign first ("-" negative, "+" or blank
// positive), the reading in the eight characters from position 3, in N. One decimal.
std::optional<float> DecodeNewForce(const QByteArray& line);

// The torque sensor's answer: four bytes of an IEEE-754 single, least significant first.
// Not-a-number and infinite patterns are no reading.
std::optional<float> DecodeTorqueBytes(const QByteArray& bytes);

} // namespace corvane::stand
