#include "common/NumberText.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(NumberText, LeadingBlankForm)
{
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
    const struct { const char* text; double value; } cases[] = {
        {"12.5", 12.5}, {"  7", 7}, {"abc", 0}, {"", 0}, {"3,5", 3}, {"-1.5xyz", -1.5}, {".5", 0.5},
        {"1 2", 1}, {"1e3", 1000}, {"2e", 2}, {"-", 0}, {"OK", 0}, {" 12560", 12560}, {"\t4", 4},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(NumberText, ParameterParseIgnoresBlanksAnywhere)
{
    const struct { const char* text; double value; } cases[] = {
        {"1 2", 12}, {" 1\t2.\n5", 12.5}, {"- 3", -3}, {"x1", 0}, {"0.5 V", 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParamNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(NumberText, DisplayPatterns)
{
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
    const struct { double value; long long even; double whole; double trunc; } cases[] = {
        {2.5, 2, 2, 2}, {3.5, 4, 3, 3}, {-2.5, -2, -3, -2}, {-3.5, -4, -4, -3}, {2.4999, 2, 2, 2},
        {12560.0 / 1000, 13, 12, 12}, {0.5, 0, 0, 0}, {1.5, 2, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundEven(c.value), c.even) << c.value;
        EXPECT_EQ(WholePart(c.value), c.whole) << c.value;
        EXPECT_EQ(TruncPart(c.value), c.trunc) << c.value;
    }
    EXPECT_EQ(RoundEven16(1e9), 32767);
    EXPECT_EQ(RoundEven16(-1e9), -32768);
}

TEST(NumberText, ListedValuesAreWholeNumbersOrNothing)
{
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
