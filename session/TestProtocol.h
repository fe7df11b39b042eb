#pragma once
// The running test protocol: the text of the protocol window and the count of rows logged since
// the protocol was last started. The test stand appends rows; an empty text tells it to write
// the protocol header first.
#include <QDateTime>
#include <QObject>
#include <QString>

namespace corvane {

class TestProtocol : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString Text() const { return text_; }
    void SetText(const QString& text);
    // Appends one line followed by carriage return and line feed.
    void AppendLine(const QString& line);
    // Empties the text and restarts the row count, so the next row starts a new protocol.
    void Clear();

    int RowCount() const { return rowCount_; }
    void SetRowCount(int count) { rowCount_ = count; }

    // Proposed file name for a save: day, month, two-digit year, "_", hours, minutes, seconds
    // (4 December 2026 at 00:22:48 gives "041226_002248"), without extension.
    static QString ProposedFileName(const QDateTime& when);
    // Writes the text followed by one carriage return and line feed, whole or not at all (the
    // previous file, if any, stays when the write fails). False on any file error.
    static bool SaveToFile(const QString& path, const QString& text);

Q_SIGNALS:
    void TextChanged(const QString& text);

private:
    QString text_;
    int rowCount_ = 0;
};

} // namespace corvane
