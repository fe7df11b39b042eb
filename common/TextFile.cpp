/*
 * Converts between file bytes and text: UTF-16 is chosen by its byte-order mark, then UTF-8 when
 * the bytes validate and hold a non-ASCII byte, otherwise Windows-1252 through the local 32-entry
 * table for 0x80..0x9F, which the encoder also uses in reverse. DecodeTextFile and
 * EightBitTextFile are the readers' entry points and first refuse input that has a NUL byte and no
 * UTF-16 mark.
 */
#include "common/TextFile.h"

#include <QStringDecoder>

namespace corvane {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves the byte undefined (those bytes
// stand for the control character of the same number, as in Latin-1).
constexpr char16_t kHighTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

} // namespace

QByteArray EncodeWindows1252(const QString& text, int* unmappable)
{
    if (unmappable)
        *unmappable = 0;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Below 0x80 and from 0xA0 to 0xFF, Windows-1252 and Unicode agree, so the code unit is
        // the byte itself.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes += char(u);
            continue;
        }
        char byte = '?';
        // Linear search in which index i stands for byte 0x80 + i; a zero slot matches the control
        // character U+0080 + i itself.
        for (int i = 0; i < 32; ++i) {
            if (kHighTable[i] == u || (kHighTable[i] == 0 && u == 0x80 + i)) {
                byte = char(0x80 + i);
                break;
            }
        }
        // A control character 0x80..0x9F as it came from the ECU keeps its byte.
        if (byte == '?' && u >= 0x80 && u <= 0x9F)
            byte = char(u);
        else if (byte == '?' && unmappable)
            ++*unmappable;
        bytes += byte;
    }
    return bytes;
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const uchar u = uchar(b);
        if (u >= 0x80 && u <= 0x9F && kHighTable[u - 0x80] != 0)
            text += QChar(kHighTable[u - 0x80]);
        else
            text += QChar(u);
    }
    return text;
}

bool IsUtf8Text(const QByteArray& bytes)
{
    bool nonAscii = false;
    for (const char b : bytes) {
        if (uchar(b) >= 0x80) {
            nonAscii = true;
            break;
        }
    }
    // Pure ASCII answers false and is therefore read as Windows-1252, which yields the same text.
    if (!nonAscii)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return !decoded.isNull() && !utf8.hasError();
}

bool IsUtf16Text(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

QString DecodeFileText(const QByteArray& bytes)
{
    if (IsUtf16Text(bytes)) {
        // The decoder takes the byte order from the mark and drops it.
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16.decode(bytes);
    }
    return IsUtf8Text(bytes) ? QString::fromUtf8(bytes) : DecodeWindows1252(bytes);
}

namespace {

bool RefuseNul(const QByteArray& bytes, QString* error)
{
    // Every ASCII character of UTF-16 text carries a zero byte, so the NUL check applies only to
    // files without that mark.
    if (IsUtf16Text(bytes) || !bytes.contains('\0'))
        return false;
    if (error)
        *error = QStringLiteral("it is no text file (it holds a NUL byte at offset %1)").arg(bytes.indexOf('\0'));
    return true;
}

} // namespace

// text must be non-null; it is written only when the bytes are accepted.
bool DecodeTextFile(const QByteArray& bytes, QString* text, QString* error)
{
    if (RefuseNul(bytes, error))
        return false;
    *text = DecodeFileText(bytes);
    return true;
}

// A UTF-16 file is decoded and then re-encoded, with characters the code page lacks becoming an
// uncounted '?'; UTF-8 files keep their UTF-8 bytes.
bool EightBitTextFile(const QByteArray& bytes, QByteArray* eightBit, QString* error)
{
    if (RefuseNul(bytes, error))
        return false;
    *eightBit = IsUtf16Text(bytes) ? EncodeWindows1252(DecodeFileText(bytes)) : bytes;
    return true;
}

} // namespace corvane
