#pragma once
// The flight log of the "ECU Turbine Log data" window: the two downloads from the ECU, the log
// it holds, saving and loading *.log files. Holds BlockCount, the count of lines in the
// channel's line store (BlockLine) after the last download or load.
//
// The log held (header and samples) is kept apart from the shared line store, so a download or
// a loaded file is held whole however many samples it has (the store keeps what fits), and a
// later block command of another window does not change what this window shows.
#include "flightlog/LogFile.h"

#include <QDateTime>
#include <QObject>

namespace corvane {

class CommandChannel;
class Notifier;

// How a download ended.
struct DownloadResult {
    enum Outcome {
        Done,     // the whole block arrived
        Refused,  // the turbine runs: nothing was read
        StateUnknown, // the state read failed: the turbine may run, so nothing was requested
        NoAnswer, // the ECU did not echo the block command: nothing was read, the log held stays
        Cut,      // the block stopped before its end (time-out): the lines that arrived are held
        LongLine, // a line longer than any line of the protocol ended the block: the lines before it are held
        Garbled,  // the echo of the block command came back garbled: nothing was read, the log held stays
    };
    Outcome outcome = Done;
    int samples = 0; // sample lines now held
    int line = 0;    // LongLine: its number in the ECU's answer (1 = the first line after the echo)
    // What went wrong, in words (empty when the download was complete).
    QString Problem() const;
    bool Complete() const { return outcome == Done; }
};

class FlightLog : public QObject {
    Q_OBJECT
public:
    static const QString kRefusedText; // "Command not allowed, Turbine is running !"

    FlightLog(CommandChannel& channel, Notifier& notifier, QObject* parent = nullptr);

    // Count of lines in the line store (block convention after a download, sample count after a
    // load; -1 after a download that got no echo).
    int BlockCount = 0;
    // 1 from the window's load until a save or load succeeds; a download sets it again.
    int LogUnsaved = 1;

    // The window's load.
    void WindowLoad() { LogUnsaved = 1; }

    // "1,RAC,1", then the block "1,XLO,1" / "1,SLO,1". While the turbine runs (a good RAC reply
    // with a state other than 0 and 8) the message box kRefusedText is shown and nothing else
    // happens. A state read without a good answer counts as running: the block is not requested
    // (StateUnknown, and the result says why).
    DownloadResult ReadLogFromECU() { return Download(QStringLiteral("1,XLO,1")); }
    DownloadResult ReadShutDownFromECU() { return Download(QStringLiteral("1,SLO,1")); }
    // True from the state check to the end of the block.
    bool Downloading() const { return downloading_; }

    const FlightLogData& Data() const { return data_; }
    // The texts of the window's boxes: the header line, and the samples each followed by CR LF.
    QString FlightDataTop() const { return data_.header; }
    QString FlightDataText() const;

    // Writes the log held to `path`. Empty on success (LogUnsaved becomes 0), else the message.
    QString SaveLogData(const QString& path);
    // Reads a log file and holds it whole; the first samples also go to the line store, and
    // BlockCount becomes the number stored. Empty on success (LogUnsaved becomes 0), else the
    // message, and the log held stays as it was.
    QString LoadLogData(const QString& path);
    // Holds a log (e.g. one opened from the command line); LogUnsaved becomes 0.
    void SetData(const FlightLogData& data, bool saved);

    static QString ProposedFileName(const QDateTime& when = QDateTime::currentDateTime())
    {
        return ProposedLogFileName(when);
    }

Q_SIGNALS:
    void Changed();

private:
    DownloadResult Download(const QString& command);
    void FillStore(const QStringList& samples);

    CommandChannel& channel_;
    Notifier& notifier_;
    FlightLogData data_;
    bool downloading_ = false;
};

} // namespace corvane
