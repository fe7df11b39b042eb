#pragma once
// The protocol trace: every line sent and received on the ECU line, one row each with a
// timestamp and its direction, appended to a file. A row that cannot be written (a full disk,
// a size limit) ends the trace, whole up to its last good row, and says why.
#include <QFile>
#include <QString>
#include <memory>

namespace corvane {

class LineTrace {
public:
    // Appends to `path` from now on; an empty path switches the trace off. False when the file
    // cannot be opened (the trace is off then).
    bool Open(const QString& path);
    bool On() const { return file_ != nullptr; }
    // Writes one row. False when it could not: the trace is off from now on and Error says why.
    bool Write(const char* direction, const QString& line);
    QString Error() const { return error_; }

private:
    std::unique_ptr<QFile> file_;
    QString error_;
};

} // namespace corvane
