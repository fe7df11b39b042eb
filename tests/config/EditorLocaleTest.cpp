// The parameter editor window typed into in several locales, against the virtual ECU: what
// reaches the ECU is every digit the operator typed (clamped to the range) or nothing at all.
#include "support/EcuFixture.h"
#include "menus/MenuEditor.h"
#include "menus/ui/MenuEdit.h"
#include "support/Printers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace corvane;

namespace {

struct LocaleCase {
    const char* name;
    QLocale locale;
};

class EditorLocale : public test::EcuFixture, public ::testing::WithParamInterface<LocaleCase> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(GetParam().locale);
        EcuFixture::SetUp();
        ecu.SetTypeString(QStringLiteral("TM05")); // Maximum-RPM 70000 .. 135000
        ReadAll();
        window = std::make_unique<MenuEdit>(MenuEditorLinks{channel, menus, modes, identity, settings}, state);
        window->show();
        window->Open();
        value = window->findChild<QComboBox*>(QStringLiteral("ParVal"));
        message = window->findChild<QLabel*>(QStringLiteral("MessageLabel"));
    }
    void TearDown() override
    {
        window.reset();
        QLocale::setDefault(QLocale::c());
    }

    void Choose(const QString& fragment)
    {
        const auto [m, p] = Where(fragment);
        ASSERT_GE(m, 0) << fragment.toStdString();
        window->findChild<QComboBox*>(QStringLiteral("MenuName"))->setCurrentIndex(m);
        window->ChooseMenu(m);
        window->findChild<QComboBox*>(QStringLiteral("ParName"))->setCurrentIndex(p);
        window->ChooseParameter(p);
    }
    // Types the text over the box's contents and presses Enter, as the operator does.
    void Type(const QString& text)
    {
        value->setFocus();
        value->lineEdit()->selectAll();
        for (const QChar c : text) {
            // Keys beyond ASCII (the separators U+00A0, U+202F, U+2019) go as their text.
            if (c.unicode() < 128)
                QTest::keyClick(value->lineEdit(), char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, value->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(value->lineEdit(), Qt::Key_Return);
    }
    QString Decimal() const { return GetParam().locale.decimalPoint(); }
    QString Group() const { return GetParam().locale.groupSeparator(); }

    MenuEditorState state;
    std::unique_ptr<MenuEdit> window;
    QComboBox* value = nullptr;
    QLabel* message = nullptr;
};

TEST_P(EditorLocale, TheEcuGetsEveryDigitOrNothing)
{
    const bool pointGroups = Group() == QLatin1String(".");
    // "{d}" stands for the locale's decimal separator, "{g}" for its group separator.
    const struct {
        const char* parameter;
        QString typed;
        const char* sent;             // the value written; empty: nothing reaches the ECU
        const char* sentWherePointGroups;
    } cases[] = {
        {"Maximum-RPM", "150000", "135000", "135000"},   // above the maximum: the maximum, every digit
        {"Maximum-RPM", "-5", "70000", "70000"},         // below the minimum
        {"Maximum-RPM", "100000", "100000", "100000"},
        {"Maximum-RPM", " 99999 ", "99999", "99999"},
        {"Maximum-RPM", "100{g}000", "", ""},
        {"Maximum-RPM", "150{g}000", "", ""},
        {"Maximum-RPM", QStringLiteral("100\u00A0000"), "", ""},
        {"Maximum-RPM", "100'000", "", ""},
        {"Maximum-RPM", "1e5", "", ""},
        {"Tank-Size", "2{g}800", "", ""},
        {"Tank-Size", "2.800", "100", ""},               // 2.8 where "." is a decimal point: the minimum
        {"Tank-Size", "2{d}8", "100", "100"},
        {"AccelTime", "2{d}5", "2.5", "2.5"},
        {"AccelTime", "12{d}5", "10", "10"},
        {"AccelTime", "2.5", "2.5", ""},
        {"AccelTime", "nan", "", ""},
        {"MaxPump", "-0{d}75", "1", "1"},
        {"MaxPump", "4{d}25", "4.25", "4.25"},
    };
    for (const auto& c : cases) {
        QString typed = c.typed;
        typed.replace(QLatin1String("{d}"), Decimal()).replace(QLatin1String("{g}"), Group());
        const QString parameter = QLatin1String(c.parameter);
        const std::string label = (parameter + QStringLiteral(" \"") + typed + u'"').toStdString();
        Choose(parameter);
        const auto [m, p] = Where(parameter);
        const double held = ecu.ParameterValue(m, p);
        ecu.ClearReceived();
        Type(typed);
        const QString sent = QLatin1String(pointGroups ? c.sentWherePointGroups : c.sent);
        if (sent.isEmpty()) {
            EXPECT_TRUE(ecu.ReceivedLines().isEmpty()) << label;
            EXPECT_EQ(ecu.ParameterValue(m, p), held) << label;
            EXPECT_TRUE(message->text().startsWith(QStringLiteral("\"%1\" is not a number.").arg(typed.trimmed())))
                << label << " " << message->text().toStdString();
            EXPECT_TRUE(message->text().contains(QStringLiteral("\"%1\" ").arg(Decimal()))) << label; // the accepted form
        } else {
            EXPECT_EQ(ecu.ReceivedLines(), QStringList{QStringLiteral("1,WPA, %1, %2,%3").arg(m).arg(p).arg(sent)}) << label;
            EXPECT_EQ(ecu.ParameterValue(m, p), sent.toDouble()) << label;
            EXPECT_EQ(value->currentText(), QString(sent).replace(u'.', Decimal())) << label; // no group separator
            EXPECT_TRUE(message->text().isEmpty()) << label << " " << message->text().toStdString();
        }
    }
}

TEST_P(EditorLocale, ValuesAndRangesAreShownWithoutGroupSeparators)
{
    Choose(QStringLiteral("Tank-Size"));
    EXPECT_EQ(value->currentText(), QStringLiteral("2500"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Range"))->text(), QStringLiteral("Range: 100.. 9999"));
    // The shown text, edited, means what it shows (it once sent 100 for "2,800").
    ecu.ClearReceived();
    Type(value->currentText().replace(QLatin1String("5"), QLatin1String("8")));
    const auto [m, p] = Where(QStringLiteral("Tank-Size"));
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{QStringLiteral("1,WPA, %1, %2,2800").arg(m).arg(p)});

    Choose(QStringLiteral("MaxPump"));
    EXPECT_EQ(value->currentText(), QStringLiteral("4") + Decimal() + QStringLiteral("8"));
}

TEST_P(EditorLocale, ARefusedOrLostWriteShowsWhatTheEcuHolds)
{
    Choose(QStringLiteral("Maximum-RPM"));
    const auto [m, p] = Where(QStringLiteral("Maximum-RPM"));
    const QString wpa = QStringLiteral("1,WPA, %1, %2,").arg(m).arg(p);
    const QString rpa = QStringLiteral("1,RPA, %1, %2").arg(m).arg(p);

    // Refused (the table's range is wider than the ECU's, as with a stale cache): the box goes
    // back to what the ECU holds.
    menus.Par(m, p).MAX = 200000;
    ecu.ClearReceived();
    Type(QStringLiteral("150000"));
    EXPECT_EQ(ecu.ReceivedLines(), (QStringList{wpa + QStringLiteral("150000"), rpa}));
    EXPECT_EQ(value->currentText(), QStringLiteral("120000"));
    EXPECT_TRUE(message->text().contains(QStringLiteral("The ECU holds 120000."))) << message->text().toStdString();

    // The ECU took the value but its answer was lost: the read-back shows the new value.
    ecu.TruncateNextReplies(3, 4); // every attempt of the write
    ecu.ClearReceived();
    Type(QStringLiteral("99000"));
    EXPECT_EQ(ecu.ReceivedLines().value(0), wpa + QStringLiteral("99000"));
    EXPECT_EQ(ecu.ReceivedLines().filter(rpa).size(), 1);
    EXPECT_EQ(value->currentText(), QStringLiteral("99000"));
    EXPECT_TRUE(message->text().contains(QStringLiteral("The ECU holds 99000."))) << message->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, EditorLocale,
                         ::testing::Values(LocaleCase{"C", QLocale::c()},
                                           LocaleCase{"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
                                           LocaleCase{"de_DE", QLocale(QLocale::German, QLocale::Germany)},
                                           LocaleCase{"fr_FR", QLocale(QLocale::French, QLocale::France)},
                                           LocaleCase{"de_CH", QLocale(QLocale::German, QLocale::Switzerland)}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

} // namespace
