/*
 * Unit tests for the number-to-text and text-to-number helpers, each driven by a table of input
 * and expected output. Most tests do not depend on locale. Others pass a fixed QLocale, or change
 * the process-wide default locale, to show which decimal separators, group separators and digit
 * counts each reader accepts. The last test checks that what DisplayNumber writes reads back
 * through OperatorNumber as the same double in every locale.
 */
#include "common/NumberInput.h"
#include "common/NumberText.h"
#include "support/Printers.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace corvane;

TEST(NumberText, LeadingBlankForm)
{
    // NumText puts a blank where a plus sign would go and drops the zero before the point, so 0.5
    // gives " .5" and -0.5 gives "-.5". One third shows 15 significant digits. GeneralNumber below
    // has neither the leading blank nor the dropped zero.
    const struct { double value; const char* text; } cases[] = {
        {1, " 1"}, {0, " 0"}, {2, " 2"}, {9600, " 9600"}, {0.5, " .5"}, {-0.5, "-.5"},
        {-2.25, "-2.25"}, {12.5, " 12.5"}, {120000, " 120000"}, {0.05, " .05"}, {1.0 / 3, " .333333333333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumText(c.value), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(GeneralNumber(12.5), "12.5");
    EXPECT_EQ(GeneralNumber(0.5), "0.5");
    EXPECT_EQ(GeneralNumber(3), "3");
    EXPECT_EQ(GeneralNumber(-4), "-4");
}

TEST(NumberText, LeadingNumberParse)
{
    // LeadingNumber skips leading blanks and reads the longest number prefix. Reading stops at the
    // first character that cannot continue the number, so "3,5" reads 3 and "2e" reads 2. Text
    // with no number prefix, including "-" alone, reads 0.
    const struct { const char* text; double value; } cases[] = {
        {"12.5", 12.5}, {"  7", 7}, {"abc", 0}, {"", 0}, {"3,5", 3}, {"-1.5xyz", -1.5}, {".5", 0.5},
        {"1 2", 1}, {"1e3", 1000}, {"2e", 2}, {"-", 0}, {"OK", 0}, {" 12560", 12560}, {"\t4", 4},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(NumberText, ParameterParseIgnoresBlanksAnywhere)
{
    // Blanks, tabs and newlines are dropped before reading, so " 1\t2.\n5" becomes "12.5". After
    // that, "0.5 V" reads 0.5 because the trailing letter is ignored. "x1" still reads 0 because
    // the text starts with a letter.
    const struct { const char* text; double value; } cases[] = {
        {"1 2", 12}, {" 1\t2.\n5", 12.5}, {"- 3", -3}, {"x1", 0}, {"0.5 V", 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParamNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(NumberText, DisplayPatterns)
{
    // A '#' shows a digit only when it is needed, and a '0' always shows one. A zero value under
    // an all-'#' pattern therefore gives empty text. Halves round away from zero: 12.25 gives
    // "12.3" and -3.25 gives "-3.3". A value that rounds to zero loses its sign, so -0.01 gives
    // "0.0".
    const struct { double value; const char* pattern; const char* text; } cases[] = {
        {1234.4, "####", "1234"}, {12.6, "####", "13"}, {0, "####", ""}, {123456, "######", "123456"},
        {3.14159, "##0.0", "3.1"}, {0, "##0.0", "0.0"}, {0.04, "##0.0", "0.0"}, {7.777, "#0.00", "7.78"},
        {0.5, "###.#", ".5"}, {12.25, "###.#", "12.3"}, {0, "##", ""}, {7, "##", "7"}, {-3.25, "##0.0", "-3.3"},
        {42, "####0", "42"}, {0, "####0", "0"}, {1.23456, "#0.000", "1.235"}, {-0.01, "##0.0", "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPattern(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text))
            << c.value << " " << c.pattern;
}

TEST(NumberText, RoundingAndWholeParts)
{
    // RoundEven sends halves to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // WholePart rounds toward minus infinity, so -2.5 gives -3. TruncPart rounds toward zero, so
    // -2.5 gives -2. For 12560/1000 = 12.56, the results are 13, 12 and 12.
    const struct { double value; long long even; double whole; double trunc; } cases[] = {
        {2.5, 2, 2, 2}, {3.5, 4, 3, 3}, {-2.5, -2, -3, -2}, {-3.5, -4, -4, -3}, {2.4999, 2, 2, 2},
        {12560.0 / 1000, 13, 12, 12}, {0.5, 0, 0, 0}, {1.5, 2, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundEven(c.value), c.even) << c.value;
        EXPECT_EQ(WholePart(c.value), c.whole) << c.value;
        EXPECT_EQ(TruncPart(c.value), c.trunc) << c.value;
    }
    // Results outside the signed 16-bit range clamp to its ends instead of wrapping.
    EXPECT_EQ(RoundEven16(1e9), 32767);
    EXPECT_EQ(RoundEven16(-1e9), -32768);
}

TEST(NumberText, ListedValuesAreWholeNumbersOrNothing)
{
    // A listed value is an optional sign followed by digits, with an optional fraction. Blanks
    // between digits are allowed ("12 000" gives 12000), and so are leading zeros and a fraction
    // with no integer digits (".5"). Exponents, hex, commas, a point with no digits after it, and
    // any trailing text give nullopt.
    const struct { const char* text; std::optional<double> value; } cases[] = {
        {"700", 700}, {" 100", 100}, {"-2.25", -2.25}, {"+7", 7}, {" .5", 0.5}, {"-.05", -0.05},
        {"12 000", 12000}, {"0007", 7},
        {"1e309", std::nullopt}, {"1e3", std::nullopt}, {"abc", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"0x10", std::nullopt},
        {"12,5", std::nullopt}, {"12.", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt},
        {"1.2.3", std::nullopt}, {"5 V", std::nullopt}, {"--5", std::nullopt}, {"\xd9\xa3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListedNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    // Digits past what a double holds are no number, not infinity.
    EXPECT_EQ(ListedNumber(QString(400, u'9')), std::nullopt);
}

namespace {

// Fixed locales keep the expectations independent of the machine's own locale.
const QLocale kC = QLocale::c();
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);
const QLocale kSwiss(QLocale::German, QLocale::Switzerland);

} // namespace

// OperatorNumber accepts only a sign, digits and the locale's decimal separator. Blanks around the
// number, including no-break spaces, are trimmed. Group separators, exponents, non-ASCII digits
// and more than 15 significant digits are refused. Trailing zeros of a fraction do not count
// toward that limit, so "0.10000000000000000000" reads 0.1.
TEST(NumberText, OperatorInputTakesOnlyTheLocaleForm)
{
    constexpr double kNo = -999999; // stands for "refused"
    const struct {
        const QLocale* locale;
        QString text;
        double value;
    } cases[] = {
        {&kGerman, "2,5", 2.5},
        {&kGerman, " -12,75\t", -12.75},
        {&kGerman, "+3", 3},
        {&kGerman, "130000", 130000},
        {&kGerman, "130.000", kNo}, // a "." is the group separator here, never a decimal point
        {&kGerman, "2.5", kNo},
        {&kGerman, "1,2,3", kNo},
        {&kEnglish, "2.5", 2.5},
        {&kEnglish, "130,000", kNo},
        {&kEnglish, "2,5", kNo},
        {&kC, ".5", 0.5},
        {&kC, "5.", 5},
        {&kC, "1,000", kNo},
        {&kFrench, "2,5", 2.5},
        {&kFrench, "2.5", 2.5}, // "." is no group separator in French
        {&kFrench, QStringLiteral("130") + kFrench.groupSeparator() + "000", kNo},
        {&kSwiss, "2.5", 2.5},
        {&kSwiss, QStringLiteral("130") + kSwiss.groupSeparator() + "000", kNo},
        {&kSwiss, "130'000", kNo},
        {&kGerman, QStringLiteral("130\u00A0000"), kNo},
        {&kGerman, QStringLiteral("\u00A0 42 \u00A0"), 42}, // blanks around are no part of the number
        {&kEnglish, "1e3", kNo},
        {&kEnglish, "1E-3", kNo},
        {&kEnglish, "nan", kNo},
        {&kEnglish, "inf", kNo},
        {&kEnglish, "-", kNo},
        {&kEnglish, ".", kNo},
        {&kEnglish, "", kNo},
        {&kEnglish, "12abc", kNo},
        {&kEnglish, "0x10", kNo},
        {&kEnglish, "--5", kNo},
        {&kEnglish, "1 000", kNo},
        {&kEnglish, QStringLiteral("\uFF15"), kNo}, // a fullwidth digit
        {&kEnglish, "123456789012345", 123456789012345.0},
        {&kEnglish, "1234567890123456", kNo}, // a 16th digit could not be kept
        {&kEnglish, "0.10000000000000000000", 0.1},
        {&kEnglish, QStringLiteral("1") + QString(400, u'0'), kNo},
    };
    for (const auto& c : cases) {
        const std::optional<double> read = OperatorNumber(c.text, *c.locale);
        // The label names the locale and the exact text, so a failure shows which table row broke.
        const std::string label = (c.locale->name() + " \"" + c.text + u'"').toStdString();
        if (c.value == kNo) {
            EXPECT_FALSE(read) << label;
        } else {
            ASSERT_TRUE(read) << label;
            EXPECT_DOUBLE_EQ(*read, c.value) << label;
        }
    }
}

// The refusal quotes the input with its surrounding blanks trimmed. It then describes the accepted
// form using this locale's separator and an example number. For French it names both "," and ".".
TEST(NumberText, RefusalsShowTheAcceptedForm)
{
    EXPECT_EQ(OperatorNumberRefusal(" 1.000 ", kGerman),
              "\"1.000\" is not a number. Type digits with an optional sign and \",\" as the decimal separator, "
              "for example -1234,5; no group separators, exponents or other characters.");
    EXPECT_TRUE(OperatorNumberRefusal("x", kFrench).contains("\",\" or \".\" as the decimal separator"));
    EXPECT_TRUE(PointFormRefusal("1,5").contains("\".\" as the decimal separator, for example -1234.5"));
}

TEST(NumberText, PointFormIsTheSameInEveryLocale)
{
    const struct { const char* text; std::optional<double> value; } cases[] = {
        {"0.27", 0.27}, {" -2.99 ", -2.99}, {"+5", 5}, {"1,5", {}}, {"1.000.000", {}}, {"1e2", {}},
        {"NaN", {}}, {"-inf", {}}, {"", {}}, {"0.92x", {}},
    };
    // Switching the default locale shows that PointFormNumber always uses "." and ignores that
    // setting.
    for (const QLocale& locale : {kC, kGerman, kFrench}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases)
            EXPECT_EQ(PointFormNumber(QString::fromLatin1(c.text)), c.value) << c.text << " " << locale.name().toStdString();
    }
    // The default locale is shared by the whole process, so it is reset here to keep later tests
    // on the C locale.
    QLocale::setDefault(QLocale::c());
}

// DisplayNumber writes every digit, with no exponent or group separators, as with 1.5e-11 giving
// "0,000000000015". The loop requires an exact EXPECT_EQ on the value read back, not just a near
// match, in each of the five locales.
TEST(NumberText, DisplayKeepsEveryDigitAndReadsBack)
{
    const struct { double value; const char* german; } cases[] = {
        {130000, "130000"}, {2.5, "2,5"}, {-0.05, "-0,05"}, {1234567.125, "1234567,125"}, {1e16, "10000000000000000"},
        {1.5e-11, "0,000000000015"}, {0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayNumber(c.value, kGerman), QString::fromLatin1(c.german)) << c.value;
        for (const QLocale& locale : {kC, kEnglish, kGerman, kFrench, kSwiss})
            EXPECT_EQ(OperatorNumber(DisplayNumber(c.value, locale), locale), c.value)
                << c.value << " " << locale.name().toStdString();
    }
    // Round trips must also hold near the ends of the double range.
    for (const double extreme : {1e300, -2.5e-300, 123456789012345e200})
        EXPECT_EQ(OperatorNumber(DisplayNumber(extreme, kEnglish), kEnglish), extreme) << extreme;
    // NaN displays as empty text.
    EXPECT_EQ(DisplayNumber(std::nan(""), kGerman), "");
}
