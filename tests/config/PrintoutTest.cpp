// The printout through QPrinter into a PDF, read back with pdftotext (poppler-utils): where the
// lines stand on the page and that no line is lost.
#include "config/Statistics.h"
#include "config/ui/Printout.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// One word of pdftotext's bounding-box output, with its entities undone, its top left corner
// converted from points to millimetres, and the zero-based page it stood on.
struct Word {
    QString text;
    double xMm, yMm;
    int page;
};

// A point is 1/72 inch and an inch is 25.4 mm, so 100 points come to about 35.28 mm.
constexpr double kMmPerPoint = 25.4 / 72;

// Every word of the PDF with its top left corner in millimetres.
QVector<Word> Words(const QString& pdf)
{
    // With -bbox and "-" as output file, pdftotext writes an HTML word listing to standard output.
    // If the tool fails or runs past 30 s, whatever was buffered is parsed, and a short list shows
    // up as a failing Find in the tests.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // The alternation matches either a page opening tag or a whole word element. Captures 1 and 2
    // are xMin and yMin in points, and capture 3 is the word's text. It is static, so the pattern
    // is built once.
    static const QRegularExpression pattern(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QVector<Word> words;
    // Starts at -1 so that the first page tag makes it 0. A word before any page tag would carry
    // -1.
    int page = -1;
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page "))) {
            ++page;
            continue;
        }
        QString text = match.captured(3);
        // The word text comes HTML-escaped. "&amp;" is undone last, so an escaped "&amp;lt;"
        // becomes "&lt;" and not "<".
        text.replace(QLatin1String("&#39;"), QLatin1String("'")).replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.append({text, match.captured(1).toDouble() * kMmPerPoint,
                      match.captured(2).toDouble() * kMmPerPoint, page});
    }
    return words;
}

// Returns the first word whose text matches exactly, or nullptr. The pointer points into the
// vector, so it is valid only while that vector lives unchanged.
const Word* Find(const QVector<Word>& words, const QString& text)
{
    for (const Word& word : words)
        if (word.text == text)
            return &word;
    return nullptr;
}

class PdfPrintout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips the test rather than failing it, because every test here reads its PDF back
        // through this tool.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils, scripts/deps.sh) is not installed";
    }
    // Each test gets a fresh directory that is removed with the fixture, and the PDFs are written
    // into it.
    QTemporaryDir dir;
};

} // namespace

TEST_F(PdfPrintout, SummaryLimitsBlockStandsBesideTheFirstLine)
{
    // The summary in the shape BuildSummary gives it: blocks separated by blank lines, with the
    // LIMITS block last after two blank lines.
    const QStringList summary{"---------- INFO Menu ----------", "FW-Version          : 10.4", "",
                              "-------- MIN/MAX Menu -------", "Minimum-RPM         : 35000", "", "",
                              "-------- LIMITS Menu -------", "MaxTemp(C)          : 750"};
    const QString pdf = dir.filePath(QStringLiteral("summary.pdf"));
    QString error;
    // PrintToPdf fills error on failure, and the assertion prints it.
    ASSERT_TRUE(PrintToPdf(pdf, summary, QStringLiteral("TM22"), QDateTime::currentDateTime(), &error))
        << error.toStdString();
    const QVector<Word> words = Words(pdf);
    const Word* info = Find(words, QStringLiteral("INFO"));
    const Word* firstValue = Find(words, QStringLiteral("FW-Version"));
    const Word* limits = Find(words, QStringLiteral("MaxTemp(C)"));
    const Word* limitsTitle = Find(words, QStringLiteral("LIMITS"));
    const Word* title = Find(words, QStringLiteral("Turbine-data"));
    // All five words must be found before any is dereferenced. A missing one means the text was
    // split or lost in the PDF.
    ASSERT_TRUE(info && firstValue && limits && limitsTitle && title);
    EXPECT_NEAR(firstValue->xMm, printout::kLeftX, 0.5);
    EXPECT_NEAR(limits->xMm, printout::kRightX, 0.5);
    EXPECT_NEAR(limitsTitle->yMm, info->yMm, 0.1); // the right column starts at the column top
    EXPECT_NEAR(limits->yMm, firstValue->yMm, 0.1);
    // Two consecutive lines of the left column stand one line height apart, with 0.3 mm of slack
    // for rendering.
    EXPECT_NEAR(firstValue->yMm - info->yMm, printout::kLineMm, 0.3);
    // The title word ("Turbine-data") stands above the column top on the page.
    EXPECT_LT(title->yMm, info->yMm);
    EXPECT_NE(Find(words, QStringLiteral("TM22")), nullptr);
}

TEST_F(PdfPrintout, LongListingGoesOnOnFurtherPagesInTheLeftColumn)
{
    QStringList listing{"Date: 2026-03-07", "----------Limits Menu ----------", "Menu : 3"};
    // 257 parameter lines plus 3 lead lines make 260 lines. The names are zero-padded ('P000' to
    // 'P256'), and 16 blanks keep each name a word of its own.
    for (int i = 0; i < 257; ++i)
        listing << QStringLiteral("'P%1'").arg(i, 3, 10, QLatin1Char('0')) + QString(16, u' ') + QStringLiteral(": %1").arg(i);
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    ASSERT_TRUE(PrintToPdf(pdf, listing, QStringLiteral("TM12"), QDateTime::currentDateTime()));
    const QVector<Word> words = Words(pdf);
    int parameters = 0;
    int lastPage = 0;
    for (const Word& word : words) {
        if (!word.text.startsWith(QLatin1String("'P")))
            continue;
        ++parameters;
        EXPECT_NEAR(word.xMm, printout::kLeftX, 0.5) << word.text.toStdString();
        // No parameter line may reach the bottom margin, on any page.
        EXPECT_LT(word.yMm, printout::kBottomMm) << word.text.toStdString();
        lastPage = std::max(lastPage, word.page);
    }
    EXPECT_EQ(parameters, 257); // lines beyond 200 too
    // Pages count from 0, so 4 means five pages, as 260 lines need in the layout test of the
    // statistics tests.
    EXPECT_EQ(lastPage, 4);
    EXPECT_NE(Find(words, QStringLiteral("'P256'")), nullptr);
}

TEST_F(PdfPrintout, CliWritesTheStatisticsPrintout)
{
    QProcess process;
    const QString pdf = dir.filePath(QStringLiteral("stats.pdf"));
    // The CLI binary is looked for one directory above the test executable. It runs the stats
    // command with --simulate and a settings file inside the temporary directory.
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli"),
                  {QStringLiteral("--simulate"), QStringLiteral("--settings"), dir.filePath(QStringLiteral("s.ini")),
                   QStringLiteral("stats"), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // The summary also goes to standard output, starting with the INFO block header and its
    // newline.
    EXPECT_TRUE(out.startsWith(QStringLiteral("---------- INFO Menu ----------\n")));
    const QVector<Word> words = Words(pdf);
    const Word* limits = Find(words, QStringLiteral("LIMITS"));
    ASSERT_NE(limits, nullptr);
    // LIMITS heads the right column, so its top stands at the column top.
    EXPECT_NEAR(limits->yMm, printout::kColumnTopMm, 0.5);
}
