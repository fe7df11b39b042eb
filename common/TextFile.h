#pragma once
// The program's files (*.ecu, *.log, the test protocol) are 8-bit text in the Windows-1252 code
// page, as other installations write and read them. Files are read as Windows-1252 unless they
// are valid UTF-8 with non-ASCII characters (a file an editor saved as UTF-8), so old files and
// files edited elsewhere both load. A file that starts with a UTF-16 byte-order mark (an editor's
// "Unicode" save) is read as UTF-16; any other file holding a NUL byte is no text file.
#include <QByteArray>
#include <QString>

namespace corvane {

// Windows-1252 bytes of a text; characters the code page lacks become '?', counted in
// *unmappable when given.
QByteArray EncodeWindows1252(const QString& text, int* unmappable = nullptr);
// Windows-1252 text of bytes; a byte 0x80..0x9F the code page leaves undefined stands for the
// control character of the same number, and such a character keeps its byte when encoded.
QString DecodeWindows1252(const QByteArray& bytes);
// Whether the bytes are valid UTF-8 with at least one non-ASCII byte (read as UTF-8 then).
bool IsUtf8Text(const QByteArray& bytes);
// Text of a file's bytes, by the rule above (NUL bytes kept as they are).
QString DecodeFileText(const QByteArray& bytes);
// Whether the bytes start with a UTF-16 byte-order mark (either byte order).
bool IsUtf16Text(const QByteArray& bytes);
// Text of a file's bytes for a reader: false, with *error set, for a file that holds a NUL
// byte and is no UTF-16 text.
bool DecodeTextFile(const QByteArray& bytes, QString* text, QString* error);
// The bytes of a file for a reader that works on 8-bit lines (flight logs): a UTF-16 file as
// its Windows-1252 bytes, any other as it stands; false, with *error set, as above.
bool EightBitTextFile(const QByteArray& bytes, QByteArray* eightBit, QString* error);

} // namespace corvane
