#pragma once
// Every file the program writes is written whole or not at all: into a temporary file beside
// it, then renamed over the old one. A full disk, a file-size limit or a missing folder leaves
// the old file as it was and gives the reason.
#include <QByteArray>
#include <QString>

namespace corvane {

// Writes `bytes` to `path` whole. False, with *error set to the reason (when given), when any
// part failed; the old file, if any, is unchanged and no temporary file is left.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace corvane
