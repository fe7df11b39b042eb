#pragma once
// Numbers as the operator types them and as files and settings hold them: one strict rule,
// never a partial read. Part of the number-text module (common/NumberText.cpp); a header of
// its own because only the places that read typed or stored numbers need it.
#include <QString>
#include <optional>

class QLocale;

namespace corvane {

// Operator input (parameter editor, ambient values): an optional sign, digits with at most one
// decimal separator, which is the locale's decimal separator or "." where "." is not the
// locale's group separator; blanks around are ignored. Anything else is no value, never partly
// read: a group separator (in de_DE any "."), an exponent, NaN or infinity, any other
// character, more than 15 significant digits (they could not all be kept).
std::optional<double> OperatorNumber(const QString& text);
std::optional<double> OperatorNumber(const QString& text, const QLocale& locale);
// Why OperatorNumber refused a text, with the form it accepts, for the operator to read.
QString OperatorNumberRefusal(const QString& text);
QString OperatorNumberRefusal(const QString& text, const QLocale& locale);

// The "." form, read whatever the locale: fields that take a point in every locale, command
// line values, and numbers read from files and settings. As OperatorNumber, with "." the only
// decimal separator.
std::optional<double> PointFormNumber(const QString& text);
QString PointFormRefusal(const QString& text);

// A number as the operator sees it: every significant digit (up to 15), the locale's decimal
// separator, no group separators and no exponent, so that OperatorNumber reads it back:
// 130000 -> "130000", 2.5 -> "2,5" in de_DE. Empty for NaN and infinity.
QString DisplayNumber(double value);
QString DisplayNumber(double value, const QLocale& locale);

} // namespace corvane
