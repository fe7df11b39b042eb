// The test report and the label: the label printer's calls in their order, both rendered to
// PDF and read back, the report's rows over several pages, the texts of the two label fields.
#include "support/Printers.h"
#include "support/StubPrintSystem.h"

#include "common/Notifier.h"
#include "teststand/PrintQueues.h"
#include "teststand/StandPrint.h"
#include "teststand/ui/StandPrinter.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;
using namespace corvane::test;

namespace {

// Runs pdftotext with -layout so that columns keep their spacing. When pages is given, it also
// runs pdfinfo into *pages. Each tool gets up to 20 s; if a tool is missing or times out, its
// output is read as an empty string, so the callers' contains checks fail instead of the test
// stopping.
QString PdfText(const QString& path, QString* pages = nullptr)
{
    QProcess text;
    // The trailing "-" makes pdftotext write to standard output, which is read only after the
    // wait.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    text.waitForFinished(20000);
    if (pages) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        info.waitForFinished(20000);
        *pages = QString::fromUtf8(info.readAllStandardOutput());
    }
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The same values serve every test. The label expectations come from rounding them: isaFactor
// 1.03855 prints as "1.039", totalFactor " 1.113326" as "1.113", ambientTemp "21.3" as "21" and
// ambientPressure "997.2" as "997". The leading spaces of the rated thrusts are gone in the header
// text.
PrintValues Values(int rows)
{
    PrintValues v;
    // The date feeds the report job title checked in ReportPrinterOfferedFirst.
    v.when = QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5));
    v.ecuType = QStringLiteral("TM07-B");
    v.serialNumber = QStringLiteral("SN4711");
    v.ambientTemp = QStringLiteral("21.3");
    v.ambientPressure = QStringLiteral("997.2");
    v.ambientHumidity = QStringLiteral("40");
    v.isaFactor = 1.03855;
    v.testStandFactor = QStringLiteral("1.072");
    v.totalFactor = QStringLiteral(" 1.113326");
    v.ratedThrust = QStringLiteral(" 180");
    v.ratedThrustIsa = QStringLiteral(" 173.3");
    v.ratedThrustCor = QStringLiteral(" 161.7");
    v.ecuInfo = QStringLiteral("ECU V2.3, SN:4711");
    v.ecuMaxRpm = 121000;
    v.ecuMaxTemp = 750;
    v.ecuMaxPump = 3.2f;
    // Every row carries the time 03:00:00 and sequence number n + 1, so the row with number 5 is
    // found as the word "03:00:00" followed by "5". The fourth value, 74900, is what the label PDF
    // is searched for.
    for (int n = 0; n < rows; ++n)
        v.rows << BuildRow(v.columns, RowValues{QTime(3, 0, 0), n + 1, 75000, 74900, 612, 1.25, 150.5, 167.6, std::nullopt,
                                                0, std::nullopt, std::nullopt, 210, 997});
    return v;
}

// Records the calls and hands them on to the real label layer.
class Recording : public LabelAddIn {
public:
    // create_ and printers_ decide what Create and GetDymoPrinters answer without going through
    // inner. By default creation succeeds and the printer list is "PDF".
    explicit Recording(LabelAddIn& inner, bool create = true, QString printers = QStringLiteral("PDF"))
        : inner_(inner), create_(create), printers_(std::move(printers))
    {
    }
    // The comma operator records the call first and then returns the stored answer. Create and
    // GetDymoPrinters never reach the inner layer.
    bool Create() override { return calls << "Create", create_; }
    QString GetDymoPrinters() override { return calls << "GetDymoPrinters", printers_; }
    // With an empty layout path the recorded entry is "Open " with a trailing space, as the first
    // test expects.
    bool Open(const QString& path) override { return calls << "Open " + path, inner_.Open(path); }
    bool SetField(const QString& name, const QString& text) override
    {
        // Only the last text per field name is kept, so a test can split it into its lines.
        fields[name] = text;
        return calls << "SetField " + name, inner_.SetField(name, text);
    }
    bool StartPrintJob() override { return calls << "StartPrintJob", inner_.StartPrintJob(); }
    bool Print(int copies, bool dialog) override
    {
        // The bool goes into arg as a number, so a print of one copy without a dialog records
        // "Print 1 0".
        return calls << QStringLiteral("Print %1 %2").arg(copies).arg(dialog), inner_.Print(copies, dialog);
    }
    bool EndPrintJob() override { return calls << "EndPrintJob", inner_.EndPrintJob(); }
    // Problem and Destination pass straight through and do not appear in calls.
    QString Problem() const override { return inner_.Problem(); }
    QString Destination() const override { return inner_.Destination(); }
    // The call names in the order they came, one entry per call.
    QStringList calls;
    QMap<QString, QString> fields;

private:
    LabelAddIn& inner_;
    bool create_;
    QString printers_;
};

// Millimetres to PDF points.
constexpr double kPt = 72 / 25.4;

// One word of pdftotext's -bbox output together with its bounding box.
struct PdfWord {
    QString text;
    QRectF box; // points, from the page's top left
};

// The words of a PDF with their boxes (pdftotext -bbox), in reading order.
QList<PdfWord> PdfWords(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    text.waitForFinished(20000);
    // Captures 1 to 4 are xMin, yMin, xMax and yMax, and capture 5 is the word's text. The
    // expression is static, so it is compiled once for all calls.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto m = word.globalMatch(QString::fromUtf8(text.readAllStandardOutput())); m.hasNext();) {
        const auto w = m.next();
        // The rectangle is built from its top-left and bottom-right corners.
        words << PdfWord{w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                               QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))};
    }
    return words;
}

} // namespace

TEST(Printing, LabelCallsInOrderRenderedToPdf)
{
    QTemporaryDir dir;
    // Setting STAND_LABEL_PDF keeps the PDF for inspection; otherwise it lives in dir, which is
    // removed when the test ends.
    const QString pdf = qEnvironmentVariableIsSet("STAND_LABEL_PDF") ? qEnvironmentVariable("STAND_LABEL_PDF") : dir.filePath("label.pdf");
    CupsLabelAddIn cups(pdf);
    Recording addIn(cups);
    RecordingNotifier notifier;
    const PrintValues values = Values(3);
    // An empty layout path, which is why the recorded Open carries no path.
    EXPECT_EQ(PrintLabel(addIn, QString(), values, notifier), LabelOutcome::Printed);
    // The full call order, checked against Recording's log.
    EXPECT_EQ(addIn.calls, (QStringList{"Create", "GetDymoPrinters", "Open ", "SetField HEADER", "SetField TESTDATA",
                                        "StartPrintJob", "Print 1 0", "EndPrintJob"}));
    EXPECT_EQ(notifier.messages, QStringList{"Logdata printed!\n" + pdf});
    // HEADER's lines are separated by CRLF. Index 1 and index 2 are its second and third lines.
    EXPECT_EQ(addIn.fields["HEADER"].split("\r\n").value(1),
              "Type: TM07-B , Serial No: SN4711 , rated thrust: 180 , ISA:173.3 COR:161.7");
    EXPECT_EQ(addIn.fields["HEADER"].split("\r\n").value(2),
              QString::fromUtf8("Air Temperature: 21 \u00B0C, 997 mbar, ISA Cor: 1.039 ,TotalCor: 1.113"));
    // With Values(3) the TESTDATA text holds four line breaks.
    EXPECT_EQ(addIn.fields["TESTDATA"].count("\r\n"), 4);

    QString info;
    // 101 mm × 72/25.4 ≈ 286.3 pt and 54 mm ≈ 153.1 pt, which is the page size pdfinfo reports.
    const QString text = PdfText(pdf, &info);
    EXPECT_TRUE(text.contains("Serial No: SN4711")) << text.toStdString();
    EXPECT_TRUE(text.contains("S_Rpm1")) << text.toStdString();
    EXPECT_TRUE(text.contains("74900")) << text.toStdString();
    // The page is the label, 101 x 54 mm.
    EXPECT_TRUE(info.contains("286 x 153 pts")) << info.toStdString();
}

TEST(Printing, LabelLayoutThatCannotBeRead)
{
    // The output directory does not exist, and the layout path passed below cannot be read either.
    CupsLabelAddIn cups(QStringLiteral("/nonexistent/label.pdf"));
    RecordingNotifier notifier;
    // Every step still runs, and the message says it failed and why.
    Recording badLayout(cups);
    EXPECT_EQ(PrintLabel(badLayout, QStringLiteral("/nonexistent/l.lwl"), Values(0), notifier), LabelOutcome::Failed);
    // Eight calls, the same as in a successful print, so the failed Open does not cut the sequence
    // short.
    EXPECT_EQ(badLayout.calls.size(), 8);
    EXPECT_EQ(notifier.messages, QStringList{"Label not printed!\nCannot read the label layout /nonexistent/l.lwl."});
}

TEST(Printing, LabelOutcomeWithTheQueuesOfThePrintSystem)
{
    // submitted is the number of jobs handed to the stub print system. It is 0 wherever the
    // outcome is decided before any job is built.
    struct Case {
        const char* what;
        QueueList queues;
        QString configured;
        JobResult job;
        LabelOutcome outcome;
        QString message;
        int submitted;
    };
    // A tape printer, a LabelWriter and an office queue, shared by most of the cases.
    const QueueList both = Queues({LabelManager(), LabelWriter(), Office()});
    const Case cases[] = {
        {"no print system", NoAnswer(), QString(), {}, LabelOutcome::NoAddIn,
         "Unable to create OLE objects\nThe print system does not answer (Connection refused).", 0},
        {"a tape printer is not taken for a label printer", Queues({LabelManager(), Office()}), QString(), {},
         LabelOutcome::NoPrinter, "Label not printed!\nThere is no label printer.", 0},
        {"a configured queue that is not there", both, "Dymo450", {}, LabelOutcome::NoPrinter,
         "Label not printed!\nThe label printer \"Dymo450\" ([TestStand] LabelPrinter) is not a printer of this system", 0},
        {"refused", both, QString(), {0, "The printer or class is not accepting jobs."}, LabelOutcome::Failed,
         "Label not printed!\nLabel450: The printer or class is not accepting jobs.", 1},
        {"the first LabelWriter", both, QString(), {12, {}}, LabelOutcome::Printed, "Logdata printed!\nLabel450, job 12", 1},
        {"the queue the operator chose", both, "Office", {13, {}}, LabelOutcome::Printed, "Logdata printed!\nOffice, job 13", 1},
        {"a tape too narrow for the label's lines", both, "Tape12", {14, {}}, LabelOutcome::Failed,
         "Label not printed!\nThe header lines are wider than the label even in 3 pt type", 0},
    };
    for (const Case& c : cases) {
        // Tags any failure inside this pass with the case's description.
        SCOPED_TRACE(c.what);
        StubPrintSystem system(c.queues, c.job);
        CupsLabelAddIn addIn(system, c.configured);
        RecordingNotifier notifier;
        EXPECT_EQ(PrintLabel(addIn, QString(), Values(2), notifier), c.outcome);
        ASSERT_EQ(notifier.messages.size(), 1);
        // The check uses startsWith because the message may carry more text after the expected
        // part.
        EXPECT_TRUE(notifier.messages[0].startsWith(c.message)) << notifier.messages[0].toStdString();
        EXPECT_EQ(system.submitted.size(), c.submitted);
    }
}

// A label of 24 rows on a LabelWriter 450 queue whose shipping label (54 x 101 mm, held
// upright) cannot be printed 5.4 mm from either end: every word lies inside the printable
// area, every row is on one of the labels, and the header's fields keep their first letters.
TEST(Printing, LabelInsideThePrintableAreaWithEveryRow)
{
    // The stub answers every job with job number 21 and no error.
    StubPrintSystem system(Queues({LabelWriter()}), {21, {}});
    CupsLabelAddIn addIn(system, QString());
    RecordingNotifier notifier;
    // The messages are joined into the failure text so that a refusal shows why.
    ASSERT_EQ(PrintLabel(addIn, QString(), Values(24), notifier), LabelOutcome::Printed) << notifier.messages.join("|").toStdString();
    ASSERT_EQ(system.submitted.size(), 1);
    const QString pdf = system.submitted[0];
    QString info;
    PdfText(pdf, &info);
    EXPECT_TRUE(info.contains("154 x 286 pts")) << info.toStdString();
    // Labels() is the number of labels the 24 rows were spread over; the notice must end with that
    // count.
    const int labels = addIn.Labels();
    EXPECT_GE(labels, 2);
    EXPECT_TRUE(notifier.messages[0].endsWith(QStringLiteral("; %1 labels").arg(labels))) << notifier.messages[0].toStdString();

    const QList<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.isEmpty());
    // Printable area in millimetres, converted to points with kPt and compared against pdftotext's
    // boxes.
    const MediaArea media = *LabelWriter().media;
    // (a tenth of a point for the rounding of the boxes)
    const QRectF printable = QRectF(media.printable.x() * kPt, media.printable.y() * kPt, media.printable.width() * kPt,
                                    media.printable.height() * kPt)
                                 .adjusted(-0.1, -0.1, 0.1, 0.1);
    // Each word's whole box, not just its corner, must lie inside the widened printable rectangle.
    for (const PdfWord& word : words)
        EXPECT_TRUE(printable.contains(word.box)) << word.text.toStdString() << " at " << word.box.x() << "," << word.box.y();
    QStringList texts;
    for (const PdfWord& word : words)
        texts << word.text;
    // Each field's first word appears once per label, so the number of words starting with it must
    // equal labels. escape keeps any regex character in the name literal.
    for (const char* first : {"Date:", "Type:", "Air", "Time", "SeqNo", "S_Rpm1"})
        EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(first))).size(), labels) << first;
    // Row n carries its sequence number right after its time.
    int rows = 0;
    // The bound i + 1 < size keeps words[i + 1] in range when the last word is a time. The count
    // of time words must reach 24, so no row is lost between labels.
    for (int i = 0; i + 1 < words.size(); ++i)
        if (words[i].text == "03:00:00") {
            ++rows;
            EXPECT_EQ(words[i + 1].text, QString::number(rows));
        }
    EXPECT_EQ(rows, 24);
}

TEST(Printing, LabelLayoutFile)
{
    // The text uses "#" comments (whole-line and trailing) and optional spaces around the commas
    // and the semicolon. Each frame is given as x, y, w, h followed by a font family and a point
    // size.
    const auto layout = ParseLabelLayout("# x\nsize = 54 x 25\nframe HEADER = 1, 1, 52, 8 ; DejaVu Sans, 5 # top\n"
                                         "frame TESTDATA = 1,10,52,14;DejaVu Sans Mono,4.5\n");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->size, QSizeF(54, 25));
    EXPECT_EQ(layout->Frame("TESTDATA")->family, "DejaVu Sans Mono");
    EXPECT_DOUBLE_EQ(layout->Frame("TESTDATA")->points, 4.5);
    QString error;
    // A layout without a TESTDATA frame is rejected, and the error names the missing frame.
    EXPECT_FALSE(ParseLabelLayout("size = 54 x 25\nframe HEADER = 1,1,52,8 ; A, 5\n", &error));
    EXPECT_TRUE(error.contains("TESTDATA"));
    // A size with only one dimension is rejected.
    EXPECT_FALSE(ParseLabelLayout("size = 54\n", &error));
}

TEST(Printing, ReportKeepsEveryRowOverSeveralPages)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("report.pdf"));
    // 120 rows cannot fit on one page, so the report must break them over pages.
    ASSERT_TRUE(PrintReport(printer, Values(120)));
    QString info;
    const QString text = PdfText(dir.filePath("report.pdf"), &info);
    EXPECT_TRUE(text.contains("Testprotocol Aquilon TM07-B"));
    EXPECT_TRUE(text.contains("SN#: SN4711 , Type: TM07-B"));
    EXPECT_TRUE(text.contains("Ambient conditions:"));
    EXPECT_TRUE(text.contains("ECU: ECU V2.3, SN:4711"));
    EXPECT_TRUE(text.contains("MaxRpm=121000"));
    // The row with sequence number 120, the last one, is still in the text after the page breaks.
    EXPECT_TRUE(text.contains(QRegularExpression("03:00:00\\s+120\\s+75000")));
    // pdfinfo must report between 2 and 9 pages.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+[2-9]"))) << info.toStdString();
}

// The report's own page first, unchanged; then the thrust chart with the run's key figures.
TEST(Printing, ReportPageFirstThenTheThrustChart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PrintValues v = Values(0);
    // Over n = 0 to 5 the speeds rise from 60000 to 110000, the eighth values from 130 to 205 and
    // the fifth from 500 to 700. Against the rated 180, 205 is 113.9 %. The value first reaches
    // 180 at n = 4 (190), where the speed is 100000. The largest fifth value, 700, is the expected
    // maximum EGT.
    for (int n = 0; n < 6; ++n)
        v.rows << BuildRow(v.columns, RowValues{QTime(3, 0, n), n + 1, 60000.0 + n * 10000, 60000.0 + n * 10000, 500.0 + n * 40,
                                                1.5, 120.0 + n * 15, 130.0 + n * 15, std::nullopt, 0, std::nullopt,
                                                std::nullopt, 210, 997});
    ASSERT_TRUE(PrintReport(printer, v));
    // -f and -l with the same number extract a single page.
    auto page = [&](int n) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {"-layout", "-f", QString::number(n), "-l", QString::number(n), path, QStringLiteral("-")});
        text.waitForFinished(20000);
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    QString info;
    PdfText(path, &info);
    // The \b keeps a count such as 20 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    const QString first = page(1);
    EXPECT_TRUE(first.contains("Testprotocol Aquilon TM07-B"));
    EXPECT_TRUE(first.contains("MaxRpm=121000"));
    EXPECT_FALSE(first.contains("Key figures"));
    const QString second = page(2);
    EXPECT_FALSE(second.contains("Testprotocol Aquilon"));
    EXPECT_TRUE(second.contains("Thrust curve, SN#: SN4711 , Type: TM07-B"));
    EXPECT_TRUE(second.contains("Key figures:"));
    EXPECT_TRUE(second.contains(QRegularExpression("Max. F_COR:\\s+205.0 N \\(113.9 % of rated\\)"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QRegularExpression("F_COR reached rated at:\\s+100000 1/min"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QRegularExpression("Max. EGT:\\s+700"))) << second.toStdString();
    QProcess images; // the chart, drawn as a picture on the second page only
    images.start(QStringLiteral("pdfimages"), {"-list", path});
    images.waitForFinished(20000);
    // Keeps only the lines of pdfimages -list whose page column is 2 and whose type is image;
    // exactly one picture is expected there.
    const QStringList listed = QString::fromUtf8(images.readAllStandardOutput()).split('\n').filter(QRegularExpression("^\\s*2\\s+\\d+\\s+image"));
    EXPECT_EQ(listed.size(), 1) << images.readAllStandardOutput().toStdString();
}

TEST(Printing, AlignTabsPutsValuesUnderTheirTitles)
{
    // The cells of each tab-separated column are padded to one width, so every value starts under
    // its title. The trailing tab's empty cell adds nothing to the line.
    EXPECT_EQ(AlignTabs({"Flow  \tP(mbar)\t", "210        \t997    \t"}), (QStringList{"Flow        P(mbar)", "210         997    "}));
}

TEST(Printing, ReportPicturesByType)
{
    // Two types share no picture name with their own, and TM08X and TM22 get no pictures at all.
    EXPECT_EQ(ReportPictures("TM07-B"), QStringList{"TM07_PIC"});
    EXPECT_EQ(ReportPictures("TM08"), QStringList{"TM10_PIC"});
    EXPECT_TRUE(ReportPictures("TM08X").isEmpty());
    EXPECT_TRUE(ReportPictures("TM22").isEmpty());
}

TEST(Printing, ReportPrinterOfferedFirst)
{
    PrintQueue office = Office();
    // The trailing true makes Laser the system default, which the second case relies on.
    PrintQueue defaultOne = Queue("Laser", "HP LaserJet", QSizeF(210, 297), QMarginsF(4, 4, 4, 4), true);
    PrintQueue unknownMedia = Queue("Plotter", "Plotter", QSizeF(1, 1), QMarginsF());
    // Removes the media entirely, so this queue's paper size is unknown.
    unknownMedia.media.reset();
    struct Case {
        const char* what;
        QueueList queues;
        QString last;
        QString offered;
    };
    const Case cases[] = {
        {"the last report printer", Queues({LabelWriter(), office, defaultOne}), "Office", "Office"},
        {"the system default when the last one is gone", Queues({LabelWriter(), office, defaultOne}), "Gone", "Laser"},
        {"no default: the first queue that is not a label printer", Queues({LabelWriter(), LabelManager(), office}), QString(),
         "Office"},
        {"a queue of unknown media that is no LabelWriter", Queues({LabelWriter(), unknownMedia}), QString(), "Plotter"},
        {"only label printers: print to file", Queues({LabelWriter(), LabelManager()}), QString(), QString()},
        {"no print system: print to file", NoAnswer(), "Office", QString()},
    };
    // The order tried is the last report printer if still present, then the system default, then
    // the first queue that is not a label printer. An empty result means printing to a file.
    for (const Case& c : cases)
        EXPECT_EQ(PickReportPrinter(c.queues, c.last), c.offered) << c.what;
    // The title is built from the serial number and the test date.
    EXPECT_EQ(ReportJobTitle(Values(0)), "Corvane test report SN4711 2026-12-13");
}
