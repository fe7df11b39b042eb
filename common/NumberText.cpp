#include "common/NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace corvane {

namespace {

// Up to 15 significant digits without exponent for ordinary magnitudes, trailing zeros dropped.
QString PlainDigits(double magnitude)
{
    if (magnitude == 0.0)
        return QStringLiteral("0");
    if (magnitude >= 1e15 || magnitude < 1e-10)
        return QString::number(magnitude, 'g', 15).toUpper();
    const int intDigits = int(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::max(0, 15 - intDigits);
    QString text = QString::number(magnitude, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

QString NumDigits(double value)
{
    QString text = PlainDigits(std::fabs(value));
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString NumText(double value)
{
    const QString digits = NumDigits(value);
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

QString GeneralNumber(double value)
{
    const QString digits = PlainDigits(std::fabs(value));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

bool WholeNumberText(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ \\t]*$"));
    return number.match(text).hasMatch();
}

double LeadingNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QString number;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        number += text[i++];
    bool digits = false;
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

double ParamNumber(const QString& text) { return LeadingNumber(WithoutBlanks(text)); }

std::optional<double> ListedNumber(const QString& text)
{
    const QString compact = WithoutBlanks(text);
    qsizetype i = 0;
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
    const int point = pattern.indexOf(u'.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int fracDigits = int(fracPattern.size());
    const int requiredFrac = int(fracPattern.lastIndexOf(u'0')) + 1;
    const int requiredInt = intPattern.contains(u'0') ? int(intPattern.size() - intPattern.indexOf(u'0')) : 0;

    // Round half away from zero at the pattern's precision.
    const double scale = std::pow(10.0, fracDigits);
    const double scaled = std::round(std::fabs(value) * scale + 1e-9);
    QString digits = QString::number(scaled, 'f', 0);
    while (digits.size() <= fracDigits)
        digits.prepend(u'0');
    QString intText = digits.left(digits.size() - fracDigits);
    QString fracText = digits.right(fracDigits);

    while (intText.startsWith(u'0'))
        intText.remove(0, 1);
    while (intText.size() < requiredInt)
        intText.prepend(u'0');
    while (fracText.size() > requiredFrac && fracText.endsWith(u'0'))
        fracText.chop(1);

    QString text = intText;
    if (point >= 0)
        text += QLatin1Char('.') + fracText;
    const bool negative = value < 0 && scaled != 0.0;
    return negative ? QLatin1Char('-') + text : text;
}

long long RoundEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double limit = 9.2e18;
    value = std::clamp(value, -limit, limit);
    return static_cast<long long>(std::nearbyint(value)); // default rounding mode: half to even
}

int RoundEven16(double value)
{
    return static_cast<int>(std::clamp<long long>(RoundEven(value), -32768, 32767));
}

double WholePart(double value)
{
    return std::floor(value);
}

double TruncPart(double value)
{
    return std::trunc(value);
}

} // namespace corvane
