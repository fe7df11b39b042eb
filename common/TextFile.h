#pragma once
// The program's files (*.ecu, *.log, the test protocol) are 8-bit text in the Windows-1252 code
// page, as other installations write and read them. Files are read as Windows-1252 unless they
// are valid UTF-8 with non-ASCII characters (a file an editor saved as UTF-8), so old files and
// files edited elsewhere both load.
#include <QByteArray>
#include <QString>

namespace corvane {

// Windows-1252 bytes of a text; characters the code page lacks become '?', counted in
// *unmappable when given.
QByteArray EncodeWindows1252(const QString& text, int* unmappable = nullptr);
// Text of a file's bytes, by the rule above.
QString DecodeFileText(const QByteArray& bytes);

} // namespace corvane
