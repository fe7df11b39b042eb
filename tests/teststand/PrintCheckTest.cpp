// The report and the label printed from the TestRun window through a CUPS server with a
// Generic PDF queue and a Dymo LabelWriter 450 queue that write files, and what arrived there:
// the report's text, and the label's raster decoded back into pictures with every line's first
// letter inked and every row on a label. scripts/print-check.sh starts that server and runs
// these with CORVANE_PRINT_CHECK set to its folders; without it they are skipped.
#include "support/LabelWriterRaster.h"
#include "support/ShellFixture.h"

#include "session/TestProtocol.h"
#include "teststand/PrintQueues.h"
#include "teststand/ui/StandPrinter.h"
#include "teststand/ui/TestRun.h"

#include <QComboBox>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace corvane {
namespace {

// "<out folder>;<spool folder>" of the script's CUPS server.
QString CheckFolder(int part)
{
    return qEnvironmentVariable("CORVANE_PRINT_CHECK").section(QLatin1Char(';'), part, part);
}

QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Waits until the print system lists these jobs ("<queue>-<id>") as completed.
bool JobsDone(const QStringList& jobs)
{
    return QTest::qWaitFor(
        [&] {
            const QString done = Output(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o")});
            return std::all_of(jobs.begin(), jobs.end(), [&](const QString& job) {
                return done.contains(QRegularExpression(QStringLiteral("^%1\\s").arg(job), QRegularExpression::MultilineOption));
            });
        },
        60000);
}

struct Word {
    QString text;
    QRectF box; // points
};

QList<Word> Words(const QString& pdf)
{
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>|<page "));
    QList<Word> words;
    for (auto m = word.globalMatch(Output(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})); m.hasNext();) {
        const auto w = m.next();
        if (w.captured(5).isEmpty() && w.captured(0).startsWith(QLatin1String("<page"))) {
            words << Word{QStringLiteral("<page>"), {}};
            continue;
        }
        words << Word{w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                            QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))};
    }
    return words;
}

int Ink(const QImage& image, const QRect& box)
{
    int ink = 0;
    const QRect in = box.intersected(image.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// The job id in a message's second line ("<queue>, job <id>").
int JobId(const QString& message)
{
    static const QRegularExpression job(QStringLiteral(", job (\\d+)"));
    return job.match(message).captured(1).toInt();
}

class PrintCheck : public test::ShellFixture {
protected:
    void SetUp() override
    {
        if (CheckFolder(0).isEmpty())
            GTEST_SKIP() << "needs the CUPS server of scripts/print-check.sh (CORVANE_PRINT_CHECK)";
        ShellFixture::SetUp();
        Preset("Modes", "MasterMode", " 2");
        Start();
        window = qobject_cast<TestRun*>(Main().OpenWorkingWindow("Command5"));
        ASSERT_TRUE(window);
        window->askProtocolPath = [](const QString&) { return QString(); };
        window->askReportPrinter = [this](QPrinter& printer) {
            offered = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QStringLiteral("<file>");
            if (printer.outputFormat() == QPrinter::PdfFormat)
                printer.setOutputFileName(files.filePath(QStringLiteral("report.pdf")));
            return true;
        };
    }
    // 24 rows, then DymoPrint and Print; the two messages they gave.
    QStringList PrintBoth()
    {
        for (int i = 0; i < 24; ++i)
            window->findChild<QPushButton*>("Command19")->click();
        notifier_.messages.clear();
        window->findChild<QPushButton*>("Command21")->click();
        window->findChild<QPushButton*>("Command20")->click();
        return notifier_.messages;
    }

    QPointer<TestRun> window;
    QString offered;
    QTemporaryDir files;
};

} // namespace

TEST_F(PrintCheck, ReportAndLabelArriveWhole)
{
    const QStringList said = PrintBoth();
    ASSERT_EQ(said.size(), 2) << said.join("|").toStdString();
    EXPECT_TRUE(said[0].startsWith("Logdata printed!\nLabel450, job ")) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith("Logdata printed (system printer)!\nReportPDF, job ")) << said[1].toStdString();
    // No default printer: the report dialog offers the first queue that is not a label printer.
    EXPECT_EQ(offered, "ReportPDF");
    ASSERT_TRUE(JobsDone({QStringLiteral("Label450-%1").arg(JobId(said[0])), QStringLiteral("ReportPDF-%1").arg(JobId(said[1]))}));

    // The report: the PDF queue's file (a PDF behind a PJL header).
    QFile report(CheckFolder(0) + "/report.pdf");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    QTemporaryDir dir;
    QFile pdf(dir.filePath("report.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(bytes.mid(bytes.indexOf("%PDF-")));
    pdf.close();
    // On the queue's own media (the Generic PDF queue's is Letter).
    EXPECT_TRUE(Output("pdfinfo", {pdf.fileName()}).contains("612 x 792 pts"));
    const QString text = Output("pdftotext", {"-layout", pdf.fileName(), "-"});
    EXPECT_TRUE(text.contains("Testprotocol Aquilon")) << text.toStdString();
    EXPECT_TRUE(text.contains("Ambient conditions:"));
    EXPECT_TRUE(text.contains(QRegularExpression("MaxRpm=\\s*\\d+\\s+MaxEGT=\\s*\\d+\\s+MaxPump=\\s*\\d+\\.\\d\\d"))) << text.toStdString();
    EXPECT_EQ(text.count(QRegularExpression("^\\s*\\d\\d:\\d\\d:\\d\\d\\s+\\d+", QRegularExpression::MultilineOption)), 24)
        << text.toStdString();

    // The label: the document the queue was given (kept in the spool), drawn at the printer's
    // resolution, against the printer's raster read back.
    const QString job = QStringLiteral("%1/d%2-001").arg(CheckFolder(1)).arg(JobId(said[0]), 5, 10, QLatin1Char('0'));
    ASSERT_TRUE(QFile::exists(job)) << job.toStdString();
    QFile raster(CheckFolder(0) + "/label.bin");
    ASSERT_TRUE(raster.open(QIODevice::ReadOnly));
    const test::LabelWriterRaster printed = test::DecodeLabelWriter(raster.readAll());
    ASSERT_TRUE(printed.error.isEmpty()) << printed.error.toStdString();
    const QList<Word> words = Words(job);
    const int pages = int(std::count_if(words.begin(), words.end(), [](const Word& w) { return w.text == "<page>"; }));
    ASSERT_GE(pages, 2);
    ASSERT_EQ(printed.labels.size(), pages);
    // The printer's raster covers the printable area of the queue's media.
    const auto queues = stand::MakeCupsPrintSystem()->Queues();
    ASSERT_TRUE(queues.Find("Label450") && queues.Find("Label450")->media);
    const QRectF printable = queues.Find("Label450")->media->printable;
    const double dots = printed.dpiX / 72.0, mm = printed.dpiX / 25.4;
    const QPointF origin(printable.left() * mm, printable.top() * mm);
    // The lines of each label: the label runs down the page, so the words of a line share
    // their band across it; the line's first word is its topmost.
    QMap<QPair<int, int>, Word> firsts;
    int page = -1;
    for (const Word& w : words) {
        if (w.text == "<page>") {
            ++page;
            continue;
        }
        const QPair<int, int> line(page, qRound(w.box.right() * 2));
        if (!firsts.contains(line) || w.box.top() < firsts[line].box.top())
            firsts[line] = w;
    }
    int rows = 0;
    for (auto f = firsts.begin(); f != firsts.end(); ++f) {
        const Word& w = f.value();
        if (QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(w.text).hasMatch())
            ++rows;
        // Its first letter: the top part of the word's box, as the text runs down the page.
        const QRectF letter(w.box.left() * dots - origin.x(), w.box.top() * dots - origin.y(), w.box.width() * dots,
                            w.box.height() * dots / std::max<qsizetype>(1, w.text.size()));
        EXPECT_GT(Ink(printed.labels[f.key().first], letter.toAlignedRect()), 3)
            << "first letter of \"" << w.text.toStdString() << "\" on label " << f.key().first + 1;
    }
    EXPECT_EQ(rows, 24);
    EXPECT_EQ(firsts.size(), pages * 4 + 24); // three header lines and the titles on each label, and the rows
    // The print dialog itself offers the report printer: with no last one and no default not
    // the first queue by name (the LabelWriter) but the first that is not a label printer.
    for (const QString& last : {QString(), QStringLiteral("Label450")}) {
        QPrinter printer;
        stand::PreselectReportPrinter(printer, queues, last);
        QPrintDialog dialog(&printer);
        auto* offers = dialog.findChild<QComboBox*>("printers");
        ASSERT_TRUE(offers);
        EXPECT_EQ(offers->currentText(), last.isEmpty() ? "ReportPDF" : last);
    }
    // A picture of each label as it is read, the first one under the name given.
    if (qEnvironmentVariableIsSet("CORVANE_LABEL_PICTURE")) {
        QString name = qEnvironmentVariable("CORVANE_LABEL_PICTURE");
        for (int n = 0; n < printed.labels.size(); ++n) {
            printed.labels[n].transformed(QTransform().rotate(-90)).save(name);
            name.replace(QRegularExpression("(-\\d+)?\\.png$"), QStringLiteral("-%1.png").arg(n + 2));
        }
    }
}

// With the queues refusing jobs the window says that nothing was printed, and why.
TEST_F(PrintCheck, RefusedJobsAreNotPrinted)
{
    const QStringList said = PrintBoth();
    ASSERT_EQ(said.size(), 2) << said.join("|").toStdString();
    EXPECT_TRUE(said[0].startsWith("Label not printed!\nLabel450: ")) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith("Logdata not printed (system printer)!\nReportPDF: ")) << said[1].toStdString();
    EXPECT_TRUE(said[0].contains("not accepting jobs")) << said[0].toStdString();
}

} // namespace corvane

namespace corvane {

// A stopped queue that takes jobs: the job has its id and waits, and the window says so.
TEST_F(PrintCheck, StoppedQueueHoldsTheJob)
{
    const QStringList said = PrintBoth();
    ASSERT_EQ(said.size(), 2) << said.join("|").toStdString();
    const QRegularExpression waits("^Logdata printed!\nLabel450, job \\d+ \\(the printer is stopped: the job waits until it is started again\\)");
    EXPECT_TRUE(waits.match(said[0]).hasMatch()) << said[0].toStdString();
    EXPECT_TRUE(said[1].contains("ReportPDF, job ") && said[1].contains("the printer is stopped")) << said[1].toStdString();
}

} // namespace corvane

namespace corvane {

// The print server gone: the label keeps the Part's words and says why on a second line; the
// report is offered as a file.
TEST_F(PrintCheck, NoPrintSystem)
{
    const QStringList said = PrintBoth();
    ASSERT_EQ(said.size(), 2) << said.join("|").toStdString();
    EXPECT_TRUE(said[0].startsWith("Unable to create OLE objects\nThe print system does not answer (CUPS at ")) << said[0].toStdString();
    EXPECT_EQ(offered, "<file>");
    EXPECT_EQ(said[1], "Logdata printed (system printer)!\n" + files.filePath("report.pdf"));
}

} // namespace corvane
