/*
 * Converts between doubles and text in several forms. Strict reading goes through StrictNumber,
 * which takes the whole text or nothing and serves both the locale-aware operator form and the
 * point-only form. LeadingNumber and ListedNumber are looser scans for stored and listed values.
 * Writing builds on PlainDigits, which gives up to 15 significant digits and uses an exponent only
 * for very large or tiny magnitudes; DisplayNumber then writes those out with zeros. The rounding
 * helpers reject non-finite values and clamp huge ones before any integer cast.
 */
#include "common/NumberText.h"
#include "common/NumberInput.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// Up to 15 significant digits without exponent for ordinary magnitudes, trailing zeros dropped.
QString PlainDigits(double magnitude)
{
    // Zero is handled first because log10(0) is minus infinity.
    if (magnitude == 0.0)
        return QStringLiteral("0");
    // For example, 1e15 comes out as "1E+15", the upper-case exponent that DisplayNumber looks
    // for.
    if (magnitude >= 1e15 || magnitude < 1e-10)
        return QString::number(magnitude, 'g', 15).toUpper();
    // Decimals fill the 15 digits. For 123.456, log10 gives 2, so there are 3 integer digits and
    // 12 decimals; "123.456000000000" is then trimmed to "123.456".
    const int intDigits = int(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::max(0, 15 - intDigits);
    QString text = QString::number(magnitude, 'f', decimals);
    // Zeros are trimmed only after a point, so "100" keeps its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

// Digits the program keeps of a number: a double holds 15 significant decimal digits for certain.
constexpr int kKeptDigits = 15;

// Reads an optional sign and digits with at most one decimal separator (one of `separators`),
// blanks around ignored; no value for anything else.
std::optional<double> StrictNumber(const QString& text, const QStringList& separators, const QStringList& minusSigns,
                                   const QStringList& plusSigns)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // Returns the length of the first non-empty mark found at position i, or 0. Empty marks are
    // skipped because they would match everywhere.
    auto startsAt = [&](const QStringList& marks) -> qsizetype {
        for (const QString& mark : marks)
            if (!mark.isEmpty() && QStringView(t).mid(i).startsWith(mark))
                return mark.size();
        return 0;
    };
    // At most one sign, checked before the digits; a minus found here wins over a plus.
    if (const qsizetype minus = startsAt(minusSigns)) {
        negative = true;
        i += minus;
    } else if (const qsizetype plus = startsAt(plusSigns)) {
        i += plus;
    }
    QString plain;
    bool separator = false;
    int digits = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            plain += c;
            ++digits;
            ++i;
        } else if (const qsizetype mark = separator ? 0 : startsAt(separators)) {
            plain += u'.';
            separator = true;
            i += mark;
        } else {
            return std::nullopt;
        }
    }
    // A sign or separator alone, such as "-" or ".", has no digit and is no value.
    if (digits == 0)
        return std::nullopt;
    // Significant digits: without the leading zeros and the zeros that end a fraction.
    QString significant = plain;
    if (separator)
        while (significant.endsWith(u'0'))
            significant.chop(1);
    significant.remove(u'.');
    qsizetype lead = 0;
    while (lead < significant.size() && significant[lead] == u'0')
        ++lead;
    qsizetype end = significant.size();
    if (!separator)
        while (end > lead && significant[end - 1] == u'0')
            --end;
    // A 16-digit number such as "1234567890123456" is refused rather than rounded.
    if (end - lead > kKeptDigits)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // A 1 followed by 400 zeros passes the digit count but is too large for a double.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // The sign is applied after reading, so "-0" gives negative zero.
    return negative ? -value : value;
}

const QStringList kMinus{QStringLiteral("-")};
const QStringList kPlus{QStringLiteral("+")};

// The decimal separators operator input takes in a locale.
QStringList OperatorSeparators(const QLocale& locale)
{
    // In de_DE the group separator is ".", so only "," is taken. In en_US the list is just ".",
    // because the contains check avoids a duplicate.
    QStringList separators{locale.decimalPoint()};
    if (locale.groupSeparator() != QLatin1String(".") && !separators.contains(QStringLiteral(".")))
        separators << QStringLiteral(".");
    return separators;
}

QString Refusal(const QString& text, const QStringList& separators, const QString& example)
{
    QStringList quoted;
    for (const QString& separator : separators)
        quoted << QStringLiteral("\"%1\"").arg(separator);
    return QStringLiteral("\"%1\" is not a number. Type digits with an optional sign and %2 as the decimal separator, "
                          "for example %3; no group separators, exponents or other characters.")
        .arg(text.trimmed(), quoted.join(QStringLiteral(" or ")), example);
}

} // namespace

std::optional<double> OperatorNumber(const QString& text) { return OperatorNumber(text, QLocale()); }

std::optional<double> OperatorNumber(const QString& text, const QLocale& locale)
{
    // Both the ASCII signs and the locale's own signs are accepted.
    return StrictNumber(text, OperatorSeparators(locale), kMinus + QStringList{locale.negativeSign()},
                        kPlus + QStringList{locale.positiveSign()});
}

QString OperatorNumberRefusal(const QString& text) { return OperatorNumberRefusal(text, QLocale()); }

QString OperatorNumberRefusal(const QString& text, const QLocale& locale)
{
    // The example is shown in the locale's form, for instance "-1234,5" in de_DE.
    return Refusal(text, OperatorSeparators(locale), DisplayNumber(-1234.5, locale));
}

std::optional<double> PointFormNumber(const QString& text)
{
    return StrictNumber(text, {QStringLiteral(".")}, kMinus, kPlus);
}

QString PointFormRefusal(const QString& text)
{
    return Refusal(text, {QStringLiteral(".")}, QStringLiteral("-1234.5"));
}

QString DisplayNumber(double value) { return DisplayNumber(value, QLocale()); }

QString DisplayNumber(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QString();
    QString digits = GeneralNumber(value);
    if (digits.contains(u'E')) {
        // Beyond the ordinary magnitudes: the same significant digits, written out in full
        // with zeros instead of an exponent.
        const QStringList parts = QString::number(std::fabs(value), 'e', kKeptDigits - 1).split(u'e');
        QString mantissa = parts.value(0).remove(u'.');
        while (mantissa.size() > 1 && mantissa.endsWith(u'0'))
            mantissa.chop(1);
        const int point = 1 + parts.value(1).toInt(); // where the decimal point goes in the mantissa
        // A negative position means leading zeros. For 1.5e-11 the position is -10, giving "0."
        // followed by ten zeros and then "15".
        if (point <= 0)
            digits = QStringLiteral("0.") + QString(-point, u'0') + mantissa;
        else if (point >= mantissa.size())
            digits = mantissa + QString(point - mantissa.size(), u'0');
        else
            digits = mantissa.left(point) + u'.' + mantissa.mid(point);
        if (value < 0)
            digits.prepend(u'-');
    }
    // The point becomes the locale's decimal separator last, after all digit work is done in "."
    // form.
    return digits.replace(u'.', locale.decimalPoint());
}

QString NumDigits(double value)
{
    QString text = PlainDigits(std::fabs(value));
    // The leading zero of a fraction is dropped: 0.5 gives ".5" and -0.5 gives "-.5".
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString NumText(double value)
{
    const QString digits = NumDigits(value);
    // A blank stands where the minus would go, so " 2" and "-2" line up in columns.
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

QString GeneralNumber(double value)
{
    const QString digits = PlainDigits(std::fabs(value));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

bool WholeNumberText(const QString& text)
{
    // The whole text must be one number, exponent allowed, with blanks or tabs around. "1e5"
    // matches while "1,5" does not.
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ \\t]*$"));
    return number.match(text).hasMatch();
}

double LeadingNumber(const QString& text)
{
    // Reads the longest number at the start and ignores the rest: "12.5abc" gives 12.5, and text
    // with no digit gives 0.
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QString number;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        number += text[i++];
    bool digits = false;
    // isDigit alone also accepts digits of other scripts; the check below 128 keeps only ASCII
    // 0..9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        number += text[i++];
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        number += text[i++];
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // An exponent counts only with digits after it: "3e" gives 3, while "3e2x" gives 300.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text[j] == u'-' || text[j] == u'+'))
            exponent += text[j++];
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            exponent += text[j++];
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Overflow or a failed read gives 0 rather than infinity.
    return ok && std::isfinite(value) ? value : 0.0;
}

namespace {

// The text without the blanks, tabs and line feeds the parameter parse ignores.
QString WithoutBlanks(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n')
            compact += c;
    return compact;
}

} // namespace

// Blanks are removed before reading, so "1 2.5" reads as 12.5.
double ParamNumber(const QString& text) { return LeadingNumber(WithoutBlanks(text)); }

std::optional<double> ListedNumber(const QString& text)
{
    const QString compact = WithoutBlanks(text);
    qsizetype i = 0;
    // The whole compact text must be one number without an exponent. ".5" is accepted, but "5." is
    // refused because a point needs digits after it.
    if (i < compact.size() && (compact[i] == u'+' || compact[i] == u'-'))
        ++i;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < compact.size() && compact[i] >= u'0' && compact[i] <= u'9')
            ++i;
        return i > start;
    };
    // The leading-blank form writes a fraction without its 0 (" .5", "-.05").
    const bool whole = digits();
    if (i < compact.size() && compact[i] == u'.') {
        ++i;
        if (!digits())
            return std::nullopt;
    } else if (!whole) {
        return std::nullopt;
    }
    // Any character left after the number refuses the whole text.
    if (i != compact.size())
        return std::nullopt;
    bool ok = false;
    const double value = compact.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatPattern(double value, const QString& pattern)
{
    // Only "." and "0" in the pattern have meaning. Zeros mark digits that are always shown, and
    // other characters count as optional places. For "00.0#", there are 2 decimals, at least 1 of
    // them shown, and at least 2 integer digits.
    const int point = pattern.indexOf(u'.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int fracDigits = int(fracPattern.size());
    const int requiredFrac = int(fracPattern.lastIndexOf(u'0')) + 1;
    const int requiredInt = intPattern.contains(u'0') ? int(intPattern.size() - intPattern.indexOf(u'0')) : 0;

    // Round half away from zero at the pattern's precision.
    const double scale = std::pow(10.0, fracDigits);
    // The 1e-9 nudge rounds halves stored just below .5 upward. For example, 2.675 times 100 is
    // 267.49999999999997, which then rounds to 268.
    const double scaled = std::round(std::fabs(value) * scale + 1e-9);
    QString digits = QString::number(scaled, 'f', 0);
    // Padding keeps at least one integer digit. For 0.05 with "0.00", "5" becomes "005", split
    // into "0" and "05".
    while (digits.size() <= fracDigits)
        digits.prepend(u'0');
    QString intText = digits.left(digits.size() - fracDigits);
    QString fracText = digits.right(fracDigits);

    // Leading zeros are stripped and then restored up to the pattern's count. With no required
    // integer digit, 0.5 gives ".5".
    while (intText.startsWith(u'0'))
        intText.remove(0, 1);
    while (intText.size() < requiredInt)
        intText.prepend(u'0');
    while (fracText.size() > requiredFrac && fracText.endsWith(u'0'))
        fracText.chop(1);

    QString text = intText;
    if (point >= 0)
        text += QLatin1Char('.') + fracText;
    // The sign is shown only when something nonzero is left after rounding, so -0.001 with "0.00"
    // gives "0.00".
    const bool negative = value < 0 && scaled != 0.0;
    return negative ? QLatin1Char('-') + text : text;
}

long long RoundEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Clamping to ±9.2e18 keeps the value inside the long long range, so the cast below stays
    // defined.
    const double limit = 9.2e18;
    value = std::clamp(value, -limit, limit);
    return static_cast<long long>(std::nearbyint(value)); // default rounding mode: half to even
}

int RoundEven16(double value)
{
    // Clamps to the 16-bit range, so 40000.4 gives 32767. CodeNumber instead turns such values
    // into 0.
    return static_cast<int>(std::clamp<long long>(RoundEven(value), -32768, 32767));
}

double WholePart(double value)
{
    // floor rounds toward minus infinity, so -2.5 gives -3, while TruncPart gives -2.
    return std::floor(value);
}

double TruncPart(double value)
{
    return std::trunc(value);
}

} // namespace corvane
