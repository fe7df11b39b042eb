// The test report and the label: the label printer's calls in their order, both rendered to
// PDF and read back, the report's rows over several pages, the texts of the two label fields.
#include "support/Printers.h"

#include "common/Notifier.h"
#include "teststand/StandPrint.h"
#include "teststand/ui/StandPrinter.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;

namespace {

QString PdfText(const QString& path, QString* pages = nullptr)
{
    QProcess text;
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

PrintValues Values(int rows)
{
    PrintValues v;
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
    for (int n = 0; n < rows; ++n)
        v.rows << BuildRow(v.columns, RowValues{QTime(3, 0, 0), n + 1, 75000, 74900, 612, 1.25, 150.5, 167.6, std::nullopt,
                                                0, std::nullopt, std::nullopt, 210, 997});
    return v;
}

// Records the calls and hands them on to the real label layer.
class Recording : public LabelAddIn {
public:
    explicit Recording(LabelAddIn& inner, bool create = true, QString printers = QStringLiteral("PDF"))
        : inner_(inner), create_(create), printers_(std::move(printers))
    {
    }
    bool Create() override { return calls << "Create", create_; }
    QString GetDymoPrinters() override { return calls << "GetDymoPrinters", printers_; }
    bool Open(const QString& path) override { return calls << "Open " + path, inner_.Open(path); }
    bool SetField(const QString& name, const QString& text) override
    {
        fields[name] = text;
        return calls << "SetField " + name, inner_.SetField(name, text);
    }
    bool StartPrintJob() override { return calls << "StartPrintJob", inner_.StartPrintJob(); }
    bool Print(int copies, bool dialog) override
    {
        return calls << QStringLiteral("Print %1 %2").arg(copies).arg(dialog), inner_.Print(copies, dialog);
    }
    bool EndPrintJob() override { return calls << "EndPrintJob", inner_.EndPrintJob(); }
    QStringList calls;
    QMap<QString, QString> fields;

private:
    LabelAddIn& inner_;
    bool create_;
    QString printers_;
};

} // namespace

TEST(Printing, LabelCallsInOrderRenderedToPdf)
{
    QTemporaryDir dir;
    const QString pdf = qEnvironmentVariableIsSet("STAND_LABEL_PDF") ? qEnvironmentVariable("STAND_LABEL_PDF") : dir.filePath("label.pdf");
    CupsLabelAddIn cups(QString(), pdf);
    Recording addIn(cups);
    RecordingNotifier notifier;
    const PrintValues values = Values(3);
    EXPECT_EQ(PrintLabel(addIn, QString(), values, notifier), LabelOutcome::Printed);
    EXPECT_EQ(addIn.calls, (QStringList{"Create", "GetDymoPrinters", "Open ", "SetField HEADER", "SetField TESTDATA",
                                        "StartPrintJob", "Print 1 0", "EndPrintJob"}));
    EXPECT_EQ(notifier.messages, QStringList{"Logdata printed!"});
    EXPECT_EQ(addIn.fields["HEADER"].split("\r\n").value(1),
              "Type: TM07-B , Serial No: SN4711 , rated thrust: 180 , ISA:173.3 COR:161.7");
    EXPECT_EQ(addIn.fields["HEADER"].split("\r\n").value(2),
              QString::fromUtf8("Air Temperature: 21 \u00B0C, 997 mbar, ISA Cor: 1.039 ,TotalCor: 1.113"));
    EXPECT_EQ(addIn.fields["TESTDATA"].count("\r\n"), 4);

    QString info;
    const QString text = PdfText(pdf, &info);
    EXPECT_TRUE(text.contains("Serial No: SN4711")) << text.toStdString();
    EXPECT_TRUE(text.contains("S_Rpm1")) << text.toStdString();
    EXPECT_TRUE(text.contains("74900")) << text.toStdString();
    // The page is the label, 101 x 54 mm.
    EXPECT_TRUE(info.contains("286 x 153 pts")) << info.toStdString();
}

TEST(Printing, LabelWithoutAddInOrPrinterOrLayout)
{
    CupsLabelAddIn cups(QString(), QStringLiteral("/nonexistent/label.pdf"));
    RecordingNotifier notifier;
    Recording noAddIn(cups, false);
    EXPECT_EQ(PrintLabel(noAddIn, QString(), Values(0), notifier), LabelOutcome::NoAddIn);
    EXPECT_EQ(notifier.messages, QStringList{"Unable to create OLE objects"});
    Recording noPrinter(cups, true, QString());
    EXPECT_EQ(PrintLabel(noPrinter, QString(), Values(0), notifier), LabelOutcome::NoPrinter);
    EXPECT_EQ(noPrinter.calls, (QStringList{"Create", "GetDymoPrinters"}));
    EXPECT_EQ(notifier.messages.size(), 1);
    // A layout that cannot be read: every step still runs, and the message says it failed.
    Recording badLayout(cups);
    EXPECT_EQ(PrintLabel(badLayout, QStringLiteral("/nonexistent/l.lwl"), Values(0), notifier), LabelOutcome::Failed);
    EXPECT_EQ(badLayout.calls.size(), 8);
    EXPECT_EQ(notifier.messages.last(), "Label not printed!");
}

TEST(Printing, LabelLayoutFile)
{
    const auto layout = ParseLabelLayout("# x\nsize = 54 x 25\nframe HEADER = 1, 1, 52, 8 ; DejaVu Sans, 5 # top\n"
                                         "frame TESTDATA = 1,10,52,14;DejaVu Sans Mono,4.5\n");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->size, QSizeF(54, 25));
    EXPECT_EQ(layout->Frame("TESTDATA")->family, "DejaVu Sans Mono");
    EXPECT_DOUBLE_EQ(layout->Frame("TESTDATA")->points, 4.5);
    QString error;
    EXPECT_FALSE(ParseLabelLayout("size = 54 x 25\nframe HEADER = 1,1,52,8 ; A, 5\n", &error));
    EXPECT_TRUE(error.contains("TESTDATA"));
    EXPECT_FALSE(ParseLabelLayout("size = 54\n", &error));
}

TEST(Printing, ReportKeepsEveryRowOverSeveralPages)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("report.pdf"));
    ASSERT_TRUE(PrintReport(printer, Values(120)));
    QString info;
    const QString text = PdfText(dir.filePath("report.pdf"), &info);
    EXPECT_TRUE(text.contains("Testprotocol Aquilon TM07-B"));
    EXPECT_TRUE(text.contains("SN#: SN4711 , Type: TM07-B"));
    EXPECT_TRUE(text.contains("Ambient conditions:"));
    EXPECT_TRUE(text.contains("ECU: ECU V2.3, SN:4711"));
    EXPECT_TRUE(text.contains("MaxRpm=121000"));
    EXPECT_TRUE(text.contains(QRegularExpression("03:00:00\\s+120\\s+75000")));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+[2-9]"))) << info.toStdString();
}

TEST(Printing, AlignTabsPutsValuesUnderTheirTitles)
{
    EXPECT_EQ(AlignTabs({"Flow  \tP(mbar)\t", "210        \t997    \t"}), (QStringList{"Flow        P(mbar)", "210         997    "}));
}

TEST(Printing, ReportPicturesByType)
{
    EXPECT_EQ(ReportPictures("TM07-B"), QStringList{"TM07_PIC"});
    EXPECT_EQ(ReportPictures("TM08"), QStringList{"TM10_PIC"});
    EXPECT_TRUE(ReportPictures("TM08X").isEmpty());
    EXPECT_TRUE(ReportPictures("TM22").isEmpty());
}
