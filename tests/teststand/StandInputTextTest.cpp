// The rule each typed number field of the test stand follows, in a point and a comma locale.
#include "teststand/StandInputText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace corvane::stand {

// Checks every case under a German and a US English default locale; a text counts as taken when
// InputRefusal returns an empty string.
TEST(StandInputText, MeasurementFieldsTakeThePointAmbientValuesTheLocale)
{
    using Member = QString StandInputs::*;
    // Each case names a StandInputs field by member pointer and gives the expected outcome per
    // locale, e.g. ambientTemp "21,5" is taken only in German and "21.5" only in English.
    const struct {
        Member field;
        const char* text;
        bool takenInGerman;
        bool takenInEnglish;
    } cases[] = {
        {&StandInputs::l, "0.27", true, true},
        {&StandInputs::l, "0,27", false, false},
        {&StandInputs::i, " 2.99 ", true, true},
        {&StandInputs::filter, "9.2e-1", false, false},
        {&StandInputs::tolerance, "nan", false, false},
        {&StandInputs::noOfSamples, "1,000", false, false},
        {&StandInputs::rpmSet, "75.000", true, true}, // 75 in the point form, whatever the locale
        {&StandInputs::rpmSet, "75'000", false, false},
        {&StandInputs::rpmPerc, "", false, false},
        {&StandInputs::ambientTemp, "21,5", true, false},
        {&StandInputs::ambientTemp, "21.5", false, true},
        {&StandInputs::ambientPressure, "1.013", false, true},
        {&StandInputs::ambientPressure, "1013", true, true},
        {&StandInputs::ambientHumidity, "inf", false, false},
        {&StandInputs::testStandFactor, "1,072", true, false},
        {&StandInputs::testStandFactor, "-", false, false},
        {&StandInputs::serialNumber, "SN 1,2.3", true, true}, // no number: taken as typed
    };
    // The flag picks which expectation column of a case applies.
    const struct {
        QLocale locale;
        bool german;
    } locales[] = {{QLocale(QLocale::German, QLocale::Germany), true}, {QLocale(QLocale::English, QLocale::UnitedStates), false}};
    for (const auto& l : locales) {
        // Sets the process-wide default locale, so each case below is checked under it.
        QLocale::setDefault(l.locale);
        for (const auto& c : cases) {
            const QString refusal = InputRefusal(c.field, QString::fromLatin1(c.text));
            const bool taken = l.german ? c.takenInGerman : c.takenInEnglish;
            EXPECT_EQ(refusal.isEmpty(), taken) << c.text << " " << l.locale.name().toStdString();
            if (!taken) {
                // Every refusal names the separator the field accepts.
                EXPECT_TRUE(refusal.contains(QStringLiteral("as the decimal separator"))) << refusal.toStdString();
            }
        }
    }
    // Restores the C locale so later tests in the same process do not inherit German.
    QLocale::setDefault(QLocale::c());
}

} // namespace corvane::stand
