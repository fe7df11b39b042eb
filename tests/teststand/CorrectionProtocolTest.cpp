// ISA and total factors with their texts and colours, locale rules, Format_mz, the protocol
// header and rows.
#include "support/Printers.h"

#include "session/TestProtocol.h"
#include "teststand/Correction.h"
#include "teststand/StandProtocol.h"
#include "teststand/ThrustFigures.h"

#include <QLocale>
#include <limits>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;

TEST(Correction, IsaFactor)
{
    struct Case {
        std::optional<double> p, t;
        std::optional<double> factor;
    } cases[] = {
        {1013.25, 15, 1.0},
        {997, 21, 1.0375},
        {900, -10, (1013.25 / 900) * (263.0 / 288)},
        {0, 15, std::nullopt},
        {-5, 15, std::nullopt},
        {std::nullopt, 15, std::nullopt},
        {1013.25, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto f = IsaFactor(c.p, c.t);
        ASSERT_EQ(f.has_value(), c.factor.has_value()) << c.p.value_or(-1);
        if (f) {
            EXPECT_NEAR(*f, *c.factor, 5e-5);
        }
    }
}

TEST(Correction, UpdateCorrectionFactorsTexts)
{
    // Both in use, ISA 1.02, stand 1.072, rated thrust 100.
    CorrectionTexts t = UpdateCorrectionFactors(true, " 1.02", true, LocaleText(1.072), " 100");
    EXPECT_EQ(t.totalFactor, " 1.09344");
    EXPECT_NEAR(PointNumber(t.ratedCor).value(), 91.45, 0.01);
    EXPECT_NEAR(PointNumber(t.ratedIsa).value(), 98.04, 0.01);
    // Neither in use: factor 1; the ISA thrust is divided by the ISA text all the same.
    t = UpdateCorrectionFactors(false, " 1.02", false, LocaleText(1.072), " 100");
    EXPECT_EQ(t.totalFactor, " 1");
    EXPECT_EQ(t.ratedCor, " 100");
    EXPECT_NEAR(PointNumber(t.ratedIsa).value(), 98.04, 0.01);
    // No ISA factor (pressure 0): dashes, never infinite.
    t = UpdateCorrectionFactors(true, kNoFigure, true, LocaleText(1.072), " 100");
    EXPECT_EQ(t.totalFactor, kNoFigure);
    EXPECT_EQ(t.ratedIsa, kNoFigure);
    EXPECT_EQ(t.ratedCor, kNoFigure);
    // ISA factor 0 typed: the rated thrust has no figure instead of an infinite one.
    t = UpdateCorrectionFactors(false, " 0", false, LocaleText(1.072), " 100");
    EXPECT_EQ(t.ratedIsa, kNoFigure);
}

TEST(Correction, Colours)
{
    EXPECT_EQ(CorrectionColour(true, false), 0xFFFF00u);
    EXPECT_EQ(CorrectionColour(false, true), 0xFF00FFu);
    EXPECT_EQ(CorrectionColour(true, true), 0xFF8000u);
    EXPECT_EQ(CorrectionColour(false, false), 0x00FF00u);
}

TEST(Correction, LocaleNumbers)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(LocaleNumber("1,072").value(), 1.072);
    EXPECT_FALSE(LocaleNumber("1.072")); // a group separator here: neither 1072 nor 1.072
    EXPECT_FALSE(LocaleNumber("1e3"));
    EXPECT_FALSE(LocaleNumber("nan"));
    EXPECT_EQ(LocaleText(997.2), "997,2");
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_DOUBLE_EQ(LocaleNumber("1,072").value(), 1.072);
    EXPECT_DOUBLE_EQ(LocaleNumber("1.072").value(), 1.072); // "." is no group separator in French
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_DOUBLE_EQ(LocaleNumber("1.072").value(), 1.072);
    EXPECT_FALSE(LocaleNumber("1,072")); // a group separator is no decimal comma
    EXPECT_FALSE(LocaleNumber("abc"));
    EXPECT_FALSE(LocaleNumber(""));
    // The ambient texts the weather writes read back, a pressure above 1000 mbar too.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                                  QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        QLocale::setDefault(locale);
        EXPECT_DOUBLE_EQ(LocaleNumber(LocaleText(1013.25)).value_or(0), 1013.25) << locale.name().toStdString();
        EXPECT_DOUBLE_EQ(LocaleNumber(LocaleText(-12345)).value_or(0), -12345) << locale.name().toStdString();
    }
    QLocale::setDefault(saved);
    // Texts the program writes use the point whatever the locale.
    EXPECT_EQ(SingleText(1.0375156), " 1.037516");
    EXPECT_DOUBLE_EQ(PointNumber(" 1.5").value(), 1.5);
    EXPECT_FALSE(PointNumber(kNoFigure));
}

TEST(Protocol, Format_mz)
{
    struct Case {
        std::optional<double> value;
        const char* pattern;
        int width;
        const char* text;
    } cases[] = {
        {12.5, "#0.00", 11, "12.50      "},
        {1234567, "######0", 6, "123456"},
        {0, "##0", 3, "0  "},
        {-3.25, "##0.00", 6, "-3.25 "},
        {std::nullopt, "##0.00", 6, "----  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format_mz(c.value, c.pattern, c.width), QString::fromLatin1(c.text));
}

TEST(Protocol, RowsOfTheSelectedColumns)
{
    ColumnSelection none;
    none.timeStamp = none.seqNo = none.rpm1 = none.egt = none.pump = none.force = none.forceCor = none.torque =
        none.rpm2 = none.tp2 = none.fp2 = none.flow = none.pressure = false;
    RowValues v;
    v.setRpm1 = 75000;
    EXPECT_EQ(BuildRow(none, v), "75000 \t");
    EXPECT_EQ(TitleLine(none, TitleKind::Protocol), "S_Rpm1\t");

    ColumnSelection all;
    v.time = QTime(13, 5, 9);
    v.seqNo = 3;
    v.force = 123.456;
    v.torque = 1.5;
    v.pressure = 997;
    const QStringList fields = BuildRow(all, v).split(u'\t');
    EXPECT_EQ(fields.size(), kColumnCount + 1); // every field ends with TAB
    EXPECT_EQ(fields[0], "13:05:09");
    EXPECT_EQ(fields[1], "3    ");
    EXPECT_EQ(fields[6], "123.46");
    EXPECT_EQ(fields[7], "----  "); // no factor: no corrected force
    EXPECT_EQ(fields[8], "1.5000 ");
    EXPECT_EQ(fields[13], "997    ");
    EXPECT_EQ(TitleLine(all, TitleKind::Label).split(u'\t')[5], "Pump");
    EXPECT_EQ(TitleLine(all, TitleKind::Print).split(u'\t')[6], "F(N) ");
}

TEST(Protocol, HeaderFirstAfterClearAndEveryRowKept)
{
    TestProtocol text;
    StandProtocol protocol(text);
    HeaderValues header;
    header.when = QDateTime(QDate(2026, 12, 4), QTime(10, 0, 0));
    header.ecuType = QStringLiteral("TM07");
    header.serialNumber = QStringLiteral("SN1");
    header.ambientTemp = 21.4;
    header.ambientPressure = 997.2;
    header.isaFactor = 1.03752;
    header.testStandFactorText = QStringLiteral("1.072");
    header.totalFactorText = QStringLiteral(" 1.112222");
    ColumnSelection columns;
    RowValues row;
    for (int n = 0; n < 1500; ++n) {
        row.seqNo = n;
        protocol.WriteData2Protocol(header, columns, row);
    }
    EXPECT_EQ(protocol.RowCount(), 1500);
    ASSERT_EQ(protocol.Rows().size(), 1500);
    EXPECT_TRUE(protocol.Rows()[1400].contains("1400 "));
    EXPECT_EQ(text.Text().count("Aquilon Engine Testprotocol"), 1);
    const QStringList lines = text.Text().split("\r\n");
    EXPECT_EQ(lines[0], "Aquilon Engine Testprotocol");
    EXPECT_EQ(lines[3], "Type: \tTM07");
    EXPECT_EQ(lines[4], "Serial No: \tSN1");
    EXPECT_EQ(lines[5], QString::fromUtf8("Air Temperature: \t21 \u00B0C"));
    EXPECT_EQ(lines[6], "Air pressure: \t997 mbar");
    EXPECT_EQ(lines[7], "ISA CorrFact: \t1.0375 , Teststand Corr:1.072 , Total Corr: 1.112222");
    EXPECT_EQ(lines[9], TitleLine(columns, TitleKind::Protocol));

    // "Clear" in the protocol window: the next row starts a new protocol with its header.
    text.Clear();
    protocol.WriteData2Protocol(header, columns, row);
    EXPECT_TRUE(text.Text().startsWith("Aquilon Engine Testprotocol\r\n"));
    EXPECT_EQ(protocol.Rows().size(), 1);
}

// The report's key figures: the highest corrected thrust, the lowest speed at which it reached
// the rated thrust (a row without a force reading counts for nothing), the highest EGT.
TEST(ThrustFigures, ReachedNotReachedAndEmpty)
{
    auto row = [](double rpm, std::optional<double> forceCor, double egt) {
        stand::RowValues v;
        v.rpm1 = rpm;
        v.forceCor = forceCor;
        v.egt = egt;
        return v;
    };
    const QList<stand::RowValues> run = {row(60000, 90, 540), row(110000, 185, 690), row(95000, 181, 720),
                                         row(80000, std::nullopt, 600), row(120000, 178, 700)};
    // A protocol read back without its EGT column has no EGT reading in any row.
    QList<stand::RowValues> noEgt = run;
    for (stand::RowValues& v : noEgt)
        v.egt = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QList<stand::RowValues> rows;
        double rated;
        QStringList lines;
    } cases[] = {
        {"reached", run, 180,
         {"Max. F_COR:\t185.0 N (102.8 % of rated)", "Rated thrust:\t180.0 N", "F_COR reached rated at:\t95000 1/min",
          QString::fromUtf8("Max. EGT:\t720 \u00B0C")}},
        {"not reached", run, 190,
         {"Max. F_COR:\t185.0 N (97.4 % of rated)", "Rated thrust:\t190.0 N", "F_COR reached rated at:\tnot reached",
          QString::fromUtf8("Max. EGT:\t720 \u00B0C")}},
        {"empty run", {}, 180,
         {"Max. F_COR:\t----", "Rated thrust:\t180.0 N", "F_COR reached rated at:\tnot reached", "Max. EGT:\t----"}},
        {"no EGT column", noEgt, 180,
         {"Max. F_COR:\t185.0 N (102.8 % of rated)", "Rated thrust:\t180.0 N", "F_COR reached rated at:\t95000 1/min",
          "Max. EGT:\t----"}},
        {"no rated thrust", run, 0,
         {"Max. F_COR:\t185.0 N", "Rated thrust:\tnot given", "F_COR reached rated at:\tnot reached",
          QString::fromUtf8("Max. EGT:\t720 \u00B0C")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stand::ThrustFigureLines(stand::ComputeThrustFigures(c.rows, c.rated)), c.lines) << c.name;
}
