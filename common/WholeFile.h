#pragma once
// Every file the program writes is written whole or not at all: into a temporary file beside
// it, then renamed over the old one. A full disk, a file-size limit or a missing folder leaves
// the old file as it was and gives the reason.
#include <QByteArray>
#include <QString>

namespace corvane {

// Why the file at `path` must not be replaced, naming what stands there ("/x/y is a FIFO, not
// a regular file"): a device, FIFO, socket or folder. Empty when a regular file (or a link to
// one) or nothing is there.
QString NotReplaceable(const QString& path);

// Writes `bytes` to `path` whole. Only a regular file is replaced (NotReplaceable). False, with *error set to the reason (when given), when any
// part failed; the old file, if any, is unchanged and no temporary file is left.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace corvane
