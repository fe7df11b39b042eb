#include "teststand/InstrumentDecode.h"

#include "common/NumberText.h"

#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <cstring>

namespace corvane::stand {

namespace {

constexpr char kStx = 2;
constexpr int kFramedLength = 15;

// The reading field: digits with an optional sign and point, blanks around allowed. Anything
// else is a garbled line.
std::optional<double> ReadingField(const QByteArray& field)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString text = QString::fromLatin1(field).trimmed();
    // An exponent ("9e99") is no meter's form, and would make a reading out of any range.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble is locale-independent ("." only)
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> Digit(char c)
{
    if (c < '0' || c > '9')
        return std::nullopt;
    return c - '0';
}

bool Framed(const QByteArray& line) { return line.size() == kFramedLength && line.at(0) == kStx; }

} // namespace

float RoundOneDecimal(double value)
{
    // The display pattern rounds half away from zero and writes "." whatever the locale.
    return float(LeadingNumber(FormatPattern(value, QStringLiteral("####0.0"))));
}

std::optional<float> DecodeFramedForce(const QByteArray& line)
{
    if (!Framed(line))
        return std::nullopt;
    const auto unit = Digit(line.at(4));
    const auto decimals = Digit(line.at(6));
    const auto reading = ReadingField(line.right(8));
    if (!unit || !decimals || !reading)
        return std::nullopt;
    double value = *reading / std::pow(10.0, *decimals);
    if (*unit == 5)
        value *= 9.81; // kilogram-force to N
    else if (*unit == 6)
        value *= 4.44602609; // pound-force to N
    return RoundOneDecimal(value);
}

std::optional<float> DecodeFramedPressure(const QByteArray& line)
{
    if (!Framed(line))
        return std::nullopt;
    const auto reading = ReadingField(line.right(8));
    if (!reading)
        return std::nullopt;
    const double value = line.at(5) == '1' ? -*reading : *reading;
    return RoundOneDecimal(value);
}

std::optional<float> DecodeNewForce(const QByteArray& line)
{
    if (line.size() < 3)
        return std::nullopt;
    const char sign = line.at(0);
    if (sign != '-' && sign != '+' && sign != ' ')
        return std::nullopt;
    const auto reading = ReadingField(line.mid(2, 8));
    if (!reading || *reading < 0)
        return std::nullopt;
    return RoundOneDecimal(sign == '-' ? -*reading : *reading);
}

std::optional<float> DecodeTorqueBytes(const QByteArray& bytes)
{
    if (bytes.size() != 4)
        return std::nullopt;
    const quint32 bits = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8
        | quint32(quint8(bytes[2])) << 16 | quint32(quint8(bytes[3])) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace corvane::stand
