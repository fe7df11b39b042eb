// The pilot name window against the virtual ECU, and the protocol window and its file.
#include "support/ShellFixture.h"

#include "shell/PilotName.h"
#include "session/TestProtocol.h"
#include "shell/ui/PilotFormWindow.h"
#include "shell/ui/ProtocolWindow.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace corvane::test {

TEST(PilotNameRulesTest, CommaIsRefusedAndLongNamesAreCutToSixteen)
{
    struct Case {
        QString typed;
        PilotNameCheck::Outcome outcome;
        QString shown;
    };
    // Sixteen characters pass unchanged and a seventeenth gives TooLong with the first sixteen
    // kept; a comma wins over the length, so even the eighteen-character name with a comma is
    // refused as HasComma and the whole text becomes "Name".
    const Case cases[] = {
        {"", PilotNameCheck::Accepted, ""},
        {"Anna", PilotNameCheck::Accepted, "Anna"},
        {"ABCDEFGHIJKLMNOP", PilotNameCheck::Accepted, "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOPQ", PilotNameCheck::TooLong, "ABCDEFGHIJKLMNOP"},
        {"A,B", PilotNameCheck::HasComma, "Name"},
        {"ABCDEFGHIJKLMNOP,Q", PilotNameCheck::HasComma, "Name"},
    };
    for (const Case& c : cases) {
        const PilotNameCheck check = CheckPilotName(c.typed);
        EXPECT_EQ(check.outcome, c.outcome) << c.typed.toStdString();
        EXPECT_EQ(check.text, c.shown) << c.typed.toStdString();
    }
}

// Every test of this fixture starts with the stored serial number equal to the virtual ECU's, the
// serial the expected WSN writes carry.
class PilotFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Preset("Settings", "SerNo", ecu_.Serial());
    }

    PilotFormWindow* Open()
    {
        auto* form = static_cast<PilotFormWindow*>(Main().ShowPilotForm());
        // Processing pending events once lets the form finish what it does on showing before the
        // test looks at its field.
        QTest::qWait(0);
        return form;
    }
    QLineEdit* NameField(PilotFormWindow* form) { return form->findChild<QLineEdit*>("Text1"); }
    void Ok(PilotFormWindow* form) { QTest::mouseClick(form->findChild<QPushButton*>("Command1"), Qt::LeftButton); }
    // Every WSN line comes before every WEE line here, whatever order they arrived in, because the
    // two filters are joined rather than read in order.
    QStringList Writes() { return ecu_.ReceivedLines().filter("1,WSN,") + ecu_.ReceivedLines().filter("1,WEE,"); }
};

TEST_F(PilotFixture, LongNameIsCutFirstAndWrittenWithTheSerialNumberOnTheSecondOk)
{
    ecu_.SetPilotName("Anna");
    Start();
    PilotFormWindow* form = Open();
    EXPECT_EQ(form->windowTitle(), "Pilot Name");
    EXPECT_EQ(NameField(form)->text(), "Anna");
    EXPECT_FALSE(runtime_->Timer1().isActive()); // no check between the form's exchanges
    // The reads made while the form opened are dropped, so Writes sees only what Ok sends.
    ecu_.ClearReceived();

    NameField(form)->setText("Maximilian Muster"); // 17 characters
    // The first Ok only trims the 17 characters to 16, beeps once and keeps the form open without
    // writing.
    Ok(form);
    EXPECT_EQ(NameField(form)->text(), "Maximilian Muste");
    EXPECT_EQ(notifier_.beeps, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Writes().isEmpty());

    // The name now passes, so this Ok writes WSN with the serial and the name, then WEE,2, closes
    // the form and sets Timer1 running again.
    Ok(form);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Writes(), (QStringList{"1,WSN," + ecu_.Serial() + ",Maximilian Muste", "1,WEE,2"}));
    EXPECT_EQ(ecu_.PilotName(), "Maximilian Muste");
    EXPECT_TRUE(runtime_->Timer1().isActive());
}

TEST_F(PilotFixture, NameWithCommaIsReplacedAndNothingIsSent)
{
    Start();
    PilotFormWindow* form = Open();
    ecu_.ClearReceived();
    NameField(form)->setText("A,B");
    Ok(form);
    EXPECT_EQ(NameField(form)->text(), "Name");
    EXPECT_EQ(notifier_.beeps, 1);
    EXPECT_TRUE(form->isVisible());
    QTest::mouseClick(form->findChild<QPushButton*>("Command2"), Qt::LeftButton); // Cancel
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Writes().isEmpty());
    // Cancel after a refused name also sets Timer1 running again.
    EXPECT_TRUE(runtime_->Timer1().isActive());
}

TEST_F(PilotFixture, FirmwareWithoutPilotNameStillWritesTheNewName)
{
    ecu_.SetHardwareText("Corvane ECU IV-a10.1"); // before the pilot-name firmware
    Start();
    PilotFormWindow* form = Open();
    // An older hardware text leaves the field empty, yet Ok writes the same two lines as with
    // newer firmware.
    EXPECT_EQ(NameField(form)->text(), "");
    ecu_.ClearReceived();
    NameField(form)->setText("Jo");
    Ok(form);
    EXPECT_EQ(Writes(), (QStringList{"1,WSN," + ecu_.Serial() + ",Jo", "1,WEE,2"}));
}

TEST(ProtocolFileTest, NameIsDateAndTimeAndTheFileIsTheTextPlusOneLineBreak)
{
    // The name is day, month and two-digit year, an underscore, then hours, minutes and seconds,
    // each padded to two digits.
    EXPECT_EQ(TestProtocol::ProposedFileName(QDateTime(QDate(2026, 12, 4), QTime(0, 22, 48))), "041226_002248");
    EXPECT_EQ(TestProtocol::ProposedFileName(QDateTime(QDate(2031, 1, 30), QTime(17, 5, 9))), "300131_170509");

    QTemporaryDir dir;
    struct Case {
        QString text;
        QByteArray file;
    };
    // Each text gets exactly one CRLF added, also an empty text and one already ending in CRLF.
    for (const Case& c : {Case{"", "\r\n"}, Case{"Row 1\r\nRow 2\r\n", "Row 1\r\nRow 2\r\n\r\n"},
                          Case{"last", "last\r\n"}}) {
        const QString path = dir.filePath("protocol.log"); // written over each time
        ASSERT_TRUE(TestProtocol::SaveToFile(path, c.text));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.file);
    }
    // A save into a folder that does not exist fails instead of creating it.
    EXPECT_FALSE(TestProtocol::SaveToFile(dir.filePath("missing/protocol.log"), "x"));
}

TEST(ProtocolWindowTest, ClearStartsANewProtocolAndAFailedSaveIsReported)
{
    TestProtocol protocol;
    RecordingNotifier notifier;
    ProtocolWindow window(protocol, notifier);
    EXPECT_EQ(window.windowTitle(), "Test Protocoll ");
    auto* text = window.findChild<QPlainTextEdit*>("ProtocollText");

    protocol.AppendLine("Header");
    protocol.AppendLine("Row 1");
    protocol.SetRowCount(1);
    EXPECT_EQ(text->toPlainText(), "Header\nRow 1\n");
    // Typing in the box changes the protocol, line breaks as carriage return and line feed.
    text->appendPlainText("note");
    // appendPlainText opens a new paragraph after the trailing break, which is where the empty
    // line before "note" comes from.
    EXPECT_EQ(protocol.Text(), "Header\r\nRow 1\r\n\r\nnote");

    QTest::mouseClick(window.findChild<QPushButton*>("Command3"), Qt::LeftButton); // Clear
    EXPECT_EQ(protocol.Text(), "");
    EXPECT_EQ(protocol.RowCount(), 0);
    EXPECT_EQ(text->toPlainText(), "");

    QTemporaryDir dir;
    // A failed save returns false and reports one message; the successful save below adds none.
    EXPECT_FALSE(window.SaveTo(dir.filePath("missing/p.log")));
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(window.SaveTo(dir.filePath("p.log")));
    EXPECT_EQ(notifier.messages.size(), 1);
}

} // namespace corvane::test

namespace corvane::test {

TEST_F(PilotFixture, NameWaitsWhileAWorkingWindowHoldsTheLine)
{
    Start();
    PilotFormWindow* form = Open();
    auto* ok = form->findChild<QPushButton*>("Command1");
    auto* entry = Main().findChild<QAction*>("Pilot_Name");
    ASSERT_TRUE(ok->isEnabled());
    QWidget working;
    // While a working window holds the line, both the menu entry and the form's Ok are disabled,
    // and Return in the field neither closes the form nor writes.
    ASSERT_TRUE(Host().TakeOver(&working));
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    ecu_.ClearReceived();
    NameField(form)->setText("Jo");
    QTest::keyClick(NameField(form), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Writes().isEmpty());

    // Once the line is given back, Ok writes the name that was held.
    Host().GiveBack(&working);
    EXPECT_TRUE(entry->isEnabled());
    Ok(form);
    EXPECT_EQ(Writes(), (QStringList{"1,WSN," + ecu_.Serial() + ",Jo", "1,WEE,2"}));
}

} // namespace corvane::test
