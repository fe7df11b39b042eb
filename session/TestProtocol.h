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

    // Appends one protocol row (as AppendLine); it counts as unsaved until the next save.
    void AppendRow(const QString& row);
    // Rows appended since the protocol was last saved (or started).
    int UnsavedRows() const { return unsavedRows_; }
    // The protocol was saved as it stands.
    void MarkSaved() { unsavedRows_ = 0; }
    // Saves the text to `path` (SaveToFile) and, when that worked, marks it saved.
    bool Save(const QString& path);
    // The folder a save proposes: the program's own folder where it is writable, else the
    // user's documents.
    static QString SaveFolder();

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
    int unsavedRows_ = 0;
};

} // namespace corvane
