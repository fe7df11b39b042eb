#pragma once
// The test protocol rows: the column table, Format_mz, the protocol header and
// WriteData2Protocol / SendData2Protocoll. Every row is kept, however long the run; the text
// goes to the shared protocol of the protocol window.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

class TestProtocol;

namespace stand {

// The text of a field for which there is no value (a meter without reading, a factor that
// could not be formed). It is never written as 0.
inline const QString kNoValue = QStringLiteral("----");

// The value formatted with the display pattern, then 14 blanks, cut to `width` characters;
// no value gives "----" in the same field.
QString Format_mz(std::optional<double> value, const QString& pattern, int width);

enum class Column { TimeStamp, SeqNo, SetRpm1, Rpm1, Egt, Pump, Force, ForceCor, Torque, Rpm2, TP2, FP2, Flow, Pressure };
constexpr int kColumnCount = 14;

// The column check boxes; S_Rpm1 is always there.
struct ColumnSelection {
    bool timeStamp = true, seqNo = true, rpm1 = true, egt = true, pump = true, force = true, forceCor = true,
         torque = true, rpm2 = true, tp2 = true, fp2 = true, flow = true, pressure = true;
    bool Selected(Column column) const;
};

enum class TitleKind { Protocol, Print, Label };
QString ColumnTitle(Column column, TitleKind kind);
// The titles of the selected columns, each followed by TAB.
QString TitleLine(const ColumnSelection& selection, TitleKind kind);

// One measurement as it goes into a row.
struct RowValues {
    QTime time;
    int seqNo = 0;
    double setRpm1 = 0, rpm1 = 0, egt = 0, pump = 0;
    std::optional<double> force, forceCor, torque;
    double rpm2 = 0;
    std::optional<double> tp2, fp2;
    double flow = 0;
    std::optional<double> pressure;
};

// The row of the selected columns, every field ending with TAB.
QString BuildRow(const ColumnSelection& selection, const RowValues& values);

// What the header records.
struct HeaderValues {
    QDateTime when;
    QString ecuType;
    QString serialNumber;         // SerialNumberText
    std::optional<double> ambientTemp;
    std::optional<double> ambientPressure;
    std::optional<double> isaFactor;
    QString testStandFactorText;  // as typed
    QString totalFactorText;      // TotalFaktor_Text
};
QString HeaderText(const HeaderValues& header, const ColumnSelection& selection);

// Date and time as the protocol, report and label write them: long date, " , ", hh:mm:ss.
QString DateTimeText(const QDateTime& when);

// The stored rows and the protocol text, kept in step: the row count of the shared protocol is
// the index of the next row, so "Clear" in the protocol window starts the rows anew too.
class StandProtocol : public QObject {
    Q_OBJECT
public:
    explicit StandProtocol(TestProtocol& protocol, QObject* parent = nullptr);

    // Window load: empty text, no rows.
    void Restart();
    // WriteData2Protocol: the header first when the protocol text is empty, then the row.
    void WriteData2Protocol(const HeaderValues& header, const ColumnSelection& selection, const RowValues& values);
    // SendData2Protocoll: build, store and append one row.
    void SendData2Protocoll(const ColumnSelection& selection, const RowValues& values);
    // A line of words in the protocol text (not a row), e.g. why a procedure stopped; the
    // header goes first when the protocol is empty.
    void Note(const HeaderValues& header, const ColumnSelection& selection, const QString& text);

    QStringList Rows() const;
    int RowCount() const;
    TestProtocol& Protocol() { return protocol_; }

Q_SIGNALS:
    void RowWritten(const QString& row);

private:
    TestProtocol& protocol_;
    QStringList rows_;
};

} // namespace stand
} // namespace corvane
