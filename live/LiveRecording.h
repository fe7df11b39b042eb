#pragma once
// Every live session is recorded: the values of each fast tick, one CSV row each (the columns
// of `corvane-cli live`), in one file per session named by the ECU's serial number and the
// time it began. The file is appended to and flushed row by row, so a row once received
// survives the program being killed.
#include "live/LiveCsv.h"

#include <QFile>
#include <QString>

namespace corvane {

class SettingsStore;

class LiveRecording {
public:
    // The settings: "Live/Record" (on unless "0"), "Live/RecordFolder" (empty: RecordingFolder()).
    static bool Enabled(const SettingsStore& settings);
    static QString Folder(const SettingsStore& settings);
    // The user's data folder for recordings.
    static QString RecordingFolder();

    // Creates `<folder>/<serial>_<yyyyMMdd-HHmmss>.csv` (a number added if taken) and writes
    // the header. False with the reason in `error`.
    bool Open(const QString& folder, const QString& serial, bool acs, QString* error = nullptr);
    // Appends the row of one tick (nothing without a good engine read); false once a write failed.
    bool Write(double seconds, const LiveCsvReads& reads);
    void Close() { file_.close(); }

    bool IsOpen() const { return file_.isOpen(); }
    QString FilePath() const { return file_.fileName(); }
    int Rows() const { return rows_; }
    QString Error() const { return error_; }

private:
    bool Append(const QString& line);

    QFile file_;
    bool acs_ = false;
    int rows_ = 0;
    QString error_;
};

} // namespace corvane
