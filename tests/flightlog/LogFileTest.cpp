// The *.log file: bytes written, lines read back, encodings, the CSV export and the graph data
// made from a log.
#include "flightlog/GraphData.h"
#include "flightlog/LogFile.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Eleven tab-separated column names; State is the sixth column, which Sample always fills with 7
// and the CSV export leaves out.
const QString kHeader = QStringLiteral("Nr\tRpm\tSetRpm\tEGT\tPump\tState\tThrottle\tAux\tUbatt\tTAS\tSetTAS");

// Builds one sample line in kHeader's column order. QString::arg replaces the lowest-numbered
// marker still present on each call, so the first arg fills %1 and not %10; %10 is filled last, by
// setTas.
QString Sample(int n, double rpm, double setRpm, double egt, double pump, double throttle, double aux, double batt,
               double tas, double setTas)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t7\t%6\t%7\t%8\t%9\t%10")
        .arg(n)
        .arg(rpm)
        .arg(setRpm)
        .arg(egt)
        .arg(pump)
        .arg(throttle)
        .arg(aux)
        .arg(batt)
        .arg(tas)
        .arg(setTas);
}

// Three samples whose values come back unchanged in the CSV and graph tests below. Three is the
// smallest count that OverviewGraph draws, and two gives nothing.
FlightLogData SmallLog()
{
    return {kHeader,
            {Sample(1, 35000, 36000, 650, 0.85, 10, 0, 7.4, 0, 0), Sample(2, 80000.5, 82000, 702.25, 1.5, 55, 100, 7.3, 41.5, 40),
             Sample(3, 120000, 120000, 721, 2.75, 100, 50, 7.25, 62.5, 60)}};
}

// Gives an empty array when the file cannot be opened, so a failed write shows up as a byte
// mismatch rather than an error here.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LogFile, WrittenByteForByteAndReadBack)
{
    // The header holds a degree sign and an a-umlaut, each of which must become a single
    // Windows-1252 byte on disk.
    FlightLogData log{QStringLiteral("Nr\tEGT \u00b0C \u00e4"), {QStringLiteral("1\t650"), QStringLiteral("2\t700")}};
    // Every line ends in CR LF, and one more CR LF closes the file. The literal is split after
    // \xb0 because "\xb0C" would be read as one longer hex escape.
    const QByteArray expected = "Nr\tEGT \xb0" "C \xe4\r\n1\t650\r\n2\t700\r\n\r\n";
    EXPECT_EQ(LogFileBytes(log), expected);

    // The directory and the file in it are removed when the QTemporaryDir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flight.log"));
    // WriteLogFile and ReadLogFile return an empty string on success and an error text otherwise.
    EXPECT_EQ(WriteLogFile(path, log), "");
    EXPECT_EQ(ReadAll(path), expected);
    FlightLogData read;
    EXPECT_EQ(ReadLogFile(path, &read), "");
    EXPECT_EQ(read.header, log.header);
    EXPECT_EQ(read.samples, log.samples);

    // A header without samples still ends with the empty line.
    EXPECT_EQ(LogFileBytes({QStringLiteral("H"), {}}), QByteArray("H\r\n\r\n"));
}

// Whatever the line ends are, each case must give the header "H" and the same two samples, with
// every empty line gone.
TEST(LogFile, EveryLineEndAndEmptyLinesDropped)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"CR LF", "H\r\na\tb\r\nc\r\n\r\n"},
        {"CR alone", "H\ra\tb\rc\r\r"},
        {"LF alone", "H\na\tb\nc\n\n"},
        {"mixed, no final end", "H\r\na\tb\nc"},
        {"empty lines anywhere", "\r\n\r\nH\r\n\r\n\r\na\tb\n\n\rc\r\n\r\n\r\n"},
    };
    // The case name is streamed into each failure message, so a failure shows which line-end form
    // broke.
    for (const auto& c : cases) {
        const FlightLogData log = ParseLogFile(c.bytes);
        EXPECT_EQ(log.header, "H") << c.name;
        EXPECT_EQ(log.samples, (QStringList{"a\tb", "c"})) << c.name;
    }
}

// A file is read as UTF-8 only when its bytes are valid UTF-8; otherwise each byte is taken as one
// Windows-1252 character.
TEST(LogFile, Windows1252UnlessValidUtf8)
{
    // 8-bit file: 0xB0 degree, 0xE4 a-umlaut, 0x80 euro sign.
    EXPECT_EQ(ParseLogFile("T \xb0 \xe4 \x80\r\n1\r\n").header, QStringLiteral("T \u00b0 \u00e4 \u20ac"));
    // The same text saved as UTF-8 elsewhere.
    EXPECT_EQ(ParseLogFile("T \xc2\xb0 \xc3\xa4\r\n1\r\n").header, QStringLiteral("T \u00b0 \u00e4"));
    // Invalid UTF-8 (a lone 0xC3) is Windows-1252.
    EXPECT_EQ(ParseLogFile("T \xc3 x\r\n").header, QStringLiteral("T \u00c3 x"));
    // Bytes the ECU sent in 0x80..0x9F keep their value when written again.
    EXPECT_EQ(EncodeWindows1252(QString(QChar(0x81)) + QChar(0x20AC) + QChar(0x2122) + QChar(0x4E2D)),
              QByteArray("\x81\x80\x99?"));
}

// The protocol is recognised by its title being the first non-empty line, after trimming. The same
// title on a later line, a log file or empty input do not count.
TEST(LogFile, ProtocolToldApartByContent)
{
    EXPECT_TRUE(IsTestProtocol("Aquilon Engine Testprotocol\r\nDate: 04.12.2026\r\n"));
    EXPECT_TRUE(IsTestProtocol("\r\n  Aquilon Engine Testprotocol  \r\n"));
    EXPECT_FALSE(IsTestProtocol(LogFileBytes(SmallLog())));
    EXPECT_FALSE(IsTestProtocol("Nr\tRpm\r\nAquilon Engine Testprotocol\r\n"));
    EXPECT_FALSE(IsTestProtocol(""));
}

TEST(LogFile, FileErrorsSaySo)
{
    QTemporaryDir dir;
    // The folder does not exist, so the write must fail without creating it.
    const QString missingFolder = dir.filePath(QStringLiteral("no-such-folder/flight.log"));
    const QString written = WriteLogFile(missingFolder, SmallLog());
    // The message names the file by its name alone, not by its full path.
    EXPECT_TRUE(written.startsWith(QStringLiteral("Cannot write the log file flight.log"))) << written.toStdString();

    // Filled beforehand so the test can show that a failed read leaves the output untouched.
    FlightLogData kept = SmallLog();
    const QString read = ReadLogFile(dir.filePath(QStringLiteral("absent.log")), &kept);
    EXPECT_TRUE(read.startsWith(QStringLiteral("Cannot read the log file absent.log"))) << read.toStdString();
    EXPECT_EQ(kept, SmallLog());

}

TEST(LogFile, CsvColumnsAndValues)
{
    FlightLogData log = SmallLog();
    // Sample number 40000 goes out as is, and 1e3 comes out as 1000, so CSV values are written
    // from the parsed numbers rather than copied as text.
    log.samples << QStringLiteral("40000\t1\t2\t-5.5\t0\t0\t0\t0\t0\t0\t1e3"); // sample numbers are not clamped
    // Preset to -1 so that the 0 checked below must have been written by LogCsv.
    int skipped = -1;
    // The file header becomes a "#" comment line, the State column is dropped from both the names
    // and the values, fields are comma-separated, and each line ends in CR LF.
    const QString expected = QStringLiteral(
        "# Nr\tRpm\tSetRpm\tEGT\tPump\tState\tThrottle\tAux\tUbatt\tTAS\tSetTAS\r\n"
        "Sample,Rpm,SetRpm,EGT,Pump Voltage,Throttle Pos,Aux Position,Battery Voltage,TrueAirSpeed,SetAirSpeed\r\n"
        "1,35000,36000,650,0.85,10,0,7.4,0,0\r\n"
        "2,80000.5,82000,702.25,1.5,55,100,7.3,41.5,40\r\n"
        "3,120000,120000,721,2.75,100,50,7.25,62.5,60\r\n"
        "40000,1,2,-5.5,0,0,0,0,0,1000\r\n");
    EXPECT_EQ(LogCsv(log, &skipped), expected);
    EXPECT_EQ(skipped, 0);
}

// IsSampleLine wants at least eleven columns that are whole numbers after trimming. Extra columns,
// even text ones, are allowed, but an over-long line is not.
TEST(LogFile, LinesThatAreNoSamplesAreLeftOutAndCounted)
{
    // The reference line: exactly eleven numeric columns, varied by each bad case below.
    const QString good = QStringLiteral("7\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10");
    const struct {
        const char* name;
        QString line;
        bool sample;
    } cases[] = {
        {"eleven numbers", good, true},
        {"more columns, blanks around numbers", QStringLiteral(" 7 \t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\tx"), true},
        {"too few columns", QStringLiteral("7\t1\t2\t3"), false},
        {"text in a column", QString(good).replace(QStringLiteral("\t5\t"), QStringLiteral("\tabc\t")), false},
        {"number then text", QString(good).replace(QStringLiteral("\t5\t"), QStringLiteral("\t5x\t")), false},
        {"empty column", QString(good).replace(QStringLiteral("\t5\t"), QStringLiteral("\t\t")), false},
        {"garbage", QStringLiteral("\x01\x02 garbage"), false},
        {"over-long", good + QStringLiteral("\t") + QString(5000, u'9'), false},
    };
    // Every case line is collected so that SampleLines sees good and bad lines mixed.
    QStringList lines;
    for (const auto& c : cases) {
        EXPECT_EQ(IsSampleLine(c.line), c.sample) << c.name;
        lines << c.line;
    }
    int skipped = 0;
    // Only the two accepted lines are kept, in their original order, and each of the other six is
    // counted as skipped.
    EXPECT_EQ(SampleLines(lines, &skipped), (QStringList{cases[0].line, cases[1].line}));
    EXPECT_EQ(skipped, 6);
}

// The name is built as day, month, two-digit year, underscore, then hours, minutes and seconds,
// each zero-padded to two digits.
TEST(LogFile, ProposedNameFromDateAndTime)
{
    EXPECT_EQ(ProposedLogFileName(QDateTime(QDate(2026, 12, 4), QTime(0, 22, 48))), "041226_002248.log");
    EXPECT_EQ(ProposedLogFileName(QDateTime(QDate(2031, 1, 30), QTime(23, 5, 9))), "300131_230509.log");
}

TEST(LogGraph, EverySampleFromXZero)
{
    const FlightLogData log = SmallLog();
    // The x values are sample positions counted from 0, not the Nr column of the samples.
    const auto overview = OverviewGraph(log.samples);
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->axes[0].tracks[0].x, (QVector<double>{0, 1, 2}));
    EXPECT_EQ(overview->axes[0].tracks[0].y, (QVector<double>{35000, 80000.5, 120000}));
    EXPECT_EQ(overview->axes[0].tracks[1].y, (QVector<double>{36000, 82000, 120000}));
    EXPECT_EQ(overview->axes[1].tracks[0].y, (QVector<double>{650, 702.25, 721}));
    // The EGT pair has no second track, so that track stays empty.
    EXPECT_TRUE(overview->axes[1].tracks[1].x.isEmpty());
    EXPECT_EQ(overview->xMax, 2);
    // With one track, or one clearly widest, the range runs from 10% below the smallest value to
    // 5% above the largest: 35000 × 0.9 and 120000 × 1.05.
    EXPECT_DOUBLE_EQ(overview->axes[0].yMin, 35000 * 0.9);
    EXPECT_DOUBLE_EQ(overview->axes[0].yMax, 120000 * 1.05);
    EXPECT_DOUBLE_EQ(overview->axes[1].yMin, 650 * 0.9);
    EXPECT_DOUBLE_EQ(overview->axes[1].yMax, 721 * 1.05);

    // Two samples (a download of six lines) draw nothing.
    EXPECT_FALSE(OverviewGraph(log.samples.mid(0, 2)));
}

TEST(LogGraph, PairRangeRules)
{
    // The cases fit this rule: base minimum minus 10%, second minimum minus 5%, the lower of the
    // two taken, and the maximum plus 5%, with each margin based on the magnitude. For example, 50
    // × 0.95 = 47.5 lies below 100 × 0.9 = 90, and -40 gives -44. Empty or all-zero tracks give 0
    // to 0.1.
    const struct {
        const char* name;
        QVector<double> base, second;
        bool withSecond;
        double yMin, yMax;
    } cases[] = {
        {"equal constant tracks", {200, 200, 200}, {200, 200, 200}, true, 180, 210},
        {"all zero", {0, 0}, {0, 0}, true, 0, 0.1},
        {"second track wider", {100, 120}, {50, 200}, true, 47.5, 210},
        {"base track wider", {10, 200}, {100, 110}, true, 9, 210},
        {"EGT counts only its own track", {600, 700}, {}, false, 540, 735},
        {"no samples", {}, {}, true, 0, 0.1},
        {"negative values stay inside", {-20, 100}, {50, 50}, true, -22, 105},
        {"all negative", {-40, -10}, {}, false, -44, -9.5},
    };
    // PairRange returns the lower and upper bound as a pair.
    for (const auto& c : cases) {
        const auto [yMin, yMax] = PairRange(c.base, c.second, c.withSecond);
        EXPECT_DOUBLE_EQ(yMin, c.yMin) << c.name;
        EXPECT_DOUBLE_EQ(yMax, c.yMax) << c.name;
    }
}

TEST(LogGraph, PairsGoToTheChosenAxis)
{
    const FlightLogData log = SmallLog();
    // Dereferenced without a check, because three samples always produce a graph.
    GraphData graph = *OverviewGraph(log.samples);
    // Axis 1 gets the EGT pair; its missing second track is captioned "---" and left empty.
    ShowPair(graph, log.samples, GraphPair::Egt, 1);
    EXPECT_EQ(graph.axes[1].tracks[0].caption, "EGT");
    EXPECT_EQ(graph.axes[1].tracks[1].caption, "---");
    EXPECT_EQ(graph.axes[1].tracks[0].y, (QVector<double>{650, 702.25, 721}));
    EXPECT_TRUE(graph.axes[1].tracks[1].y.isEmpty());
    EXPECT_EQ(graph.axes[0].tracks[0].caption, "Real RPM"); // axis 0 untouched

    // Each pair's two captions and the columns they read; Voltage puts the pump voltage first and
    // the battery voltage second.
    const struct {
        GraphPair pair;
        const char* first;
        const char* second;
        QVector<double> firstY, secondY;
    } pairs[] = {
        {GraphPair::Rpms, "Rpm", "SetRpm", {35000, 80000.5, 120000}, {36000, 82000, 120000}},
        {GraphPair::AirSpeed, "TrueAirSpeed", "SetAirSpeed", {0, 41.5, 62.5}, {0, 40, 60}},
        {GraphPair::Voltage, "Pump Voltage", "Battery Voltage", {0.85, 1.5, 2.75}, {7.4, 7.3, 7.25}},
        {GraphPair::RC, "Throttle Pos", "Aux Position", {10, 55, 100}, {0, 100, 50}},
    };
    for (const auto& p : pairs) {
        // Each call replaces both tracks of axis 0 and leaves axis 1 holding EGT.
        ShowPair(graph, log.samples, p.pair, 0);
        EXPECT_EQ(graph.axes[0].tracks[0].caption, p.first);
        EXPECT_EQ(graph.axes[0].tracks[1].caption, p.second);
        EXPECT_EQ(graph.axes[0].tracks[0].y, p.firstY) << p.first;
        EXPECT_EQ(graph.axes[0].tracks[1].y, p.secondY) << p.second;
        EXPECT_EQ(graph.axes[0].tracks[1].x, (QVector<double>{0, 1, 2}));
        EXPECT_EQ(graph.axes[1].tracks[0].caption, "EGT"); // axis 1 untouched
    }
    // An unknown name gives an empty result rather than a default pair.
    EXPECT_EQ(PairByName(QStringLiteral("Voltage")), GraphPair::Voltage);
    EXPECT_FALSE(PairByName(QStringLiteral("speed")));
}
