#pragma once
// Every conversion between numbers and text the program needs. Nothing else formats or parses
// numbers by hand: commands, replies, settings and files all go through these.
#include <QString>
#include <optional>

namespace corvane {

// Number with one leading blank for values >= 0 and a minus sign otherwise; "." as decimal
// separator, no leading zero before the point: 1 -> " 1", 0.5 -> " .5", -2.25 -> "-2.25".
QString NumText(double value);

// Same digits as NumText without the sign blank: 0.5 -> ".5", 7 -> "7".
QString NumDigits(double value);

// General number form used when writing a value back to the ECU: up to 15 significant digits,
// "." separator, leading zero kept (0.5 -> "0.5", 12.5 -> "12.5", 3 -> "3").
QString GeneralNumber(double value);

// Leading-number parse of replies, files and settings: leading blanks ignored, "." is the only
// decimal separator, stops at the first character that cannot continue the number; text that
// does not start with a number reads as 0.
double LeadingNumber(const QString& text);

// Whether the whole text (blanks around it aside) is one number by the leading-number grammar:
// "12", "-5.5", ".5", "1e3" are; "", "abc", "12abc", "1,5" are not.
bool WholeNumberText(const QString& text);

// Parameter parse: as LeadingNumber, but blanks, tabs and line feeds anywhere are ignored.
double ParamNumber(const QString& text);
// A value of a configuration listing: after the blanks ParamNumber ignores, an optional sign,
// digits, and at most one "." followed by digits (the digits before it may be left out, as the
// leading-blank form writes " .5"). Anything else (an exponent, a comma, a hex
// prefix, letters, nothing at all) is no number: nullopt, never a partly read value.
std::optional<double> ListedNumber(const QString& text);

// Display pattern of '#' (digit, no leading zeros), '0' (digit always shown) and '.'.
// "##0.0": 3.14159 -> "3.1"; "##": 0 -> ""; "###.#": 0.5 -> ".5"; "####": 12.6 -> "13".
QString FormatPattern(double value, const QString& pattern);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
long long RoundEven(double value);
// RoundEven limited to the 16-bit range the ECU's indices and counters use.
int RoundEven16(double value);

// Whole part, truncating toward minus infinity (-2.5 -> -3).
double WholePart(double value);

// Whole part, truncating toward zero (-2.5 -> -2).
double TruncPart(double value);

} // namespace corvane
