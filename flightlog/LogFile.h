#pragma once
// The flight log file (*.log) and what is made of it.
//
// File layout, 8-bit Windows-1252 text, every line ended by carriage return + line feed:
//   1. the header line (the log's column header as the ECU sent it);
//   2. every sample line exactly as the ECU sent it (fields separated by TAB);
//   3. one empty line.
// Reading accepts CR LF, CR alone and LF alone as line ends and drops empty lines, so logs
// saved or edited on other systems load too. The text is decoded by the rule every file reader
// of the program uses (common/TextFile).
#include "common/TextFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace corvane {

// A flight log as the program holds it: the header line and the sample lines, in order.
struct FlightLogData {
    QString header;
    QStringList samples;
    bool operator==(const FlightLogData&) const = default;
};

// Reads a file's bytes one line at a time.
class LogLineReader {
public:
    explicit LogLineReader(const QByteArray& bytes) : bytes_(bytes) {}
    bool AtEnd() const { return position_ >= bytes_.size(); }
    // The next line without its terminator: a carriage return, a line feed, or a carriage
    // return followed by a line feed ends it (the last line may have no terminator).
    QByteArray ReadOneLineFromFile();

private:
    QByteArray bytes_;
    qsizetype position_ = 0;
};

// The file's bytes for a log.
QByteArray LogFileBytes(const FlightLogData& log);
// A log from a file's bytes: the first non-empty line is the header, the other non-empty lines
// are the samples.
FlightLogData ParseLogFile(const QByteArray& bytes);

// Whether a *.log file's bytes are a test protocol rather than a flight log: a protocol's
// first line starts with "Aquilon Engine Testprotocol" (leading blank lines and blanks aside).
bool IsTestProtocol(const QByteArray& bytes);

// File operations. Each returns an empty text on success, else a message that says what
// failed in words (the file name and the system's reason).
QString ReadLogFile(const QString& path, FlightLogData* log);
// Written whole or not at all: a failed write leaves any previous file as it was.
QString WriteLogFile(const QString& path, const FlightLogData& log);

// Fields of one sample line (split at TAB).
QStringList SampleFields(const QString& sample);
// One column of a sample as a number (leading-number rule; missing or not a number: 0).
double SampleValue(const QString& sample, int column);

// The columns the graphs and the CSV read are 0 to 10. A line is a sample when it has at least
// those columns and each of them is wholly a number (WholeNumberText); a longer line than any
// the ECU sends is none.
constexpr int kSampleColumns = 11;
constexpr int kLongestSampleLine = 4096;
bool IsSampleLine(const QString& line);
// The sample lines among `lines`, in order; the count of the others in *skipped (when given).
QStringList SampleLines(const QStringList& lines, int* skipped = nullptr);

// Samples as CSV: a first comment line "# " + the log's header line, then a row of column
// names, then one row per sample line (lines that are no samples are left out and counted in
// *skipped); "," between fields, "." as decimal point, CR LF line ends.
// Columns: Sample (column 0), Rpm, SetRpm, EGT, Pump Voltage, Throttle Pos, Aux Position,
// Battery Voltage, TrueAirSpeed, SetAirSpeed.
QString LogCsv(const FlightLogData& log, int* skipped = nullptr);

// The save name proposed for a log: day, month, two-digit year, "_", hours, minutes, seconds
// (ddmmyy_hhmmss), with the extension ".log".
QString ProposedLogFileName(const QDateTime& when);

} // namespace corvane
