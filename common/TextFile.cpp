#include "common/TextFile.h"

#include <QStringDecoder>

namespace corvane {

namespace {

// Characters of the bytes 0x80..0x9F in Windows-1252 (0 where the code page has none).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QByteArray EncodeWindows1252(const QString& text, int* unmappable)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    int missing = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(char(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32 && found < 0; ++i)
            if (kHigh[i] == u)
                found = i;
        if (found >= 0) {
            bytes.append(char(0x80 + found));
        } else {
            bytes.append('?');
            ++missing;
        }
    }
    if (unmappable)
        *unmappable = missing;
    return bytes;
}

QString DecodeFileText(const QByteArray& bytes)
{
    bool ascii = true;
    for (const char b : bytes)
        if (uchar(b) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const uchar u = uchar(b);
        text.append(u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] ? QChar(kHigh[u - 0x80]) : QChar(u));
    }
    return text;
}

} // namespace corvane
