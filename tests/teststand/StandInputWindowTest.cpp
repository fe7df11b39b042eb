// Typing into the TestRun window's number fields: a text its rule refuses never reaches the
// measurement cycle; when the operator is done the field shows the value in use again, and the
// operator is told the accepted form.
#include "support/ShellFixture.h"

#include "teststand/ui/TestRun.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

namespace corvane {
using test::ShellFixture;

using TestRunTyping = ShellFixture;

TEST_F(TestRunTyping, RefusedTextsGoBackToTheValueInUseWithTheAcceptedForm)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Preset("Modes", "MasterMode", " 2");
    Start();
    QPointer<QWidget> opened = Main().OpenWorkingWindow("Command5");
    ASSERT_TRUE(opened);
    auto type = [&](const char* field, const QString& text) {
        auto* edit = opened->findChild<QLineEdit*>(QLatin1String(field));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        return edit->text();
    };
    const struct {
        const char* field;
        const char* typed;
        const char* shown; // after Enter
        const char* accepted; // the decimal separator the message names; empty: no message
    } cases[] = {
        {"l_Text", "0,3", "0.27", "\".\""},       // the point in every locale
        {"l_Text", "0.3", "0.3", ""},
        {"Filter_Text", "9e-1", "0.92", "\".\""},
        {"AmbientTempText", "21,5", "21,5", ""},   // the locale's comma
        {"AmbientPressureText", "1.013", "", "\",\""}, // a group separator in German
    };
    for (const auto& c : cases) {
        auto* edit = opened->findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_NE(edit, nullptr) << c.field;
        const QString before = edit->text();
        notifier_.messages.clear();
        const QString shown = type(c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(shown, *c.shown ? QString::fromLatin1(c.shown) : before) << c.field << " " << c.typed;
        if (*c.accepted) {
            ASSERT_EQ(notifier_.messages.size(), 1) << c.typed;
            EXPECT_TRUE(notifier_.messages[0].contains(QLatin1String(c.accepted) + QStringLiteral(" as the decimal separator")))
                << notifier_.messages[0].toStdString();
        } else {
            EXPECT_TRUE(notifier_.messages.isEmpty()) << c.typed << " " << notifier_.messages.join(' ').toStdString();
        }
    }
    opened->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isNull(); }));
    QLocale::setDefault(QLocale::c());
}

} // namespace corvane
