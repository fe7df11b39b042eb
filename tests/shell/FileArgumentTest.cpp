// A file given to the program (command line or desktop): a configuration file opens the system
// control window with the file loaded, in master mode only; a *.log opens as a flight log or a
// test protocol by its content; anything else is said in words and nothing opens.
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "config/ui/SaveECU2Disk.h"
#include "flightlog/FlightLog.h"
#include "flightlog/LogFile.h"
#include "flightlog/ui/FlightData.h"
#include "session/TestProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

namespace corvane::test {

namespace {

// The listing saved as a configuration file; its CRLF line ends and its final line end are what
// the listing comparison in the first test strips away.
const QByteArray kListing = "Date: 13.12.2026\r\nSerial#: 2417\r\n\r\n----------Limits Menu ----------\r\n"
                            "Menu : 3\r\n'Idle'                :  35\r\n--- DATA END ---\r\n";

class FileArgument : public ShellFixture {
protected:
    // Writes the bytes unchanged into the fixture's temporary folder and returns the full path; a
    // failed open is only a non-fatal expectation, so the path is still returned and the later
    // OpenFile then meets a missing or empty file.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Each looks up the working window kept under that button name; qobject_cast gives null both
    // when none is open and when it is of another type.
    SaveECU2Disk* SystemControl() { return qobject_cast<SaveECU2Disk*>(Main().WorkingWindow(QStringLiteral("Command4"))); }
    FlightData* FlightWindow() { return qobject_cast<FlightData*>(Main().WorkingWindow(QStringLiteral("Command1"))); }

    // No working window took the line and the program goes on as before.
    void ExpectNothingOpened()
    {
        // All four together mean the file request left the shell untouched: no window holds the
        // line, neither working window exists, the main window is shown and Timer1 still runs.
        EXPECT_FALSE(Host().IsTakenOver());
        EXPECT_EQ(Main().WorkingWindow(QStringLiteral("Command4")), nullptr);
        EXPECT_EQ(Main().WorkingWindow(QStringLiteral("Command1")), nullptr);
        EXPECT_TRUE(Main().isVisible());
        EXPECT_TRUE(runtime_->Timer1().isActive());
    }
};

} // namespace

TEST_F(FileArgument, ConfigurationFileOpensTheSystemControlWithItLoadedInMasterMode)
{
    Preset("Modes", "MasterMode", " 1");
    Start();
    const QString path = Write(QStringLiteral("jet.ECU"), kListing);

    // OpenFile returns true once a window has taken the file; the system control window then holds
    // the line and its own button is disabled.
    ASSERT_TRUE(ui_->OpenFile(path));
    SaveECU2Disk* window = SystemControl();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Host().IsTakenOver());
    EXPECT_FALSE(Find("Command4")->isEnabled());
    // The listing as "Load file" gives it: one line per file line, without the last line end.
    EXPECT_EQ(window->ListingText(), QString::fromLatin1(kListing).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).chopped(1));
    EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("Loaded "))) << window->StatusText().toStdString();
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join(u'|').toStdString();

    window->close();
    // Lets posted events run, so the host's release after the close has happened before it is
    // checked.
    QTest::qWait(0);
    EXPECT_FALSE(Host().IsTakenOver());
}

TEST_F(FileArgument, ConfigurationFileGivenDuringACheckLoadsOnceTheWindowIsOpen)
{
    Preset("Modes", "MasterMode", " 1");
    Preset("Settings", "SerNo", "2417");
    Start();
    const QString path = Write(QStringLiteral("jet.ecu"), kListing);
    bool givenDuringCheck = false;
    // Fires once the channel is busy, that is, while the startup connection check holds the line;
    // the file is handed over then and no window may open yet.
    WhenTrue(&Main(), [&] { return Channel().Busy(); }, [&] {
        givenDuringCheck = Channel().Busy();
        EXPECT_TRUE(ui_->OpenFile(path));
        EXPECT_EQ(SystemControl(), nullptr);
    });
    // Check() runs the startup check to its end; the deferred file opens the window only
    // afterwards, hence the wait below.
    ASSERT_TRUE(runtime_->Startup().Check());
    ASSERT_TRUE(givenDuringCheck);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SystemControl() != nullptr; }, 5000));
    EXPECT_TRUE(SystemControl()->ListingText().endsWith(QStringLiteral("--- DATA END ---")));
    SystemControl()->close();
}

TEST_F(FileArgument, ConfigurationFileWithoutMasterModeIsRefusedInWords)
{
    Start();
    // With no MasterMode preset the file is refused: OpenFile returns false and exactly one
    // message gives the reason and the file name.
    ASSERT_FALSE(ui_->OpenFile(Write(QStringLiteral("jet.ecu"), kListing)));
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_TRUE(notifier_.messages[0].contains(QStringLiteral("needs master mode"))) << notifier_.messages[0].toStdString();
    EXPECT_TRUE(notifier_.messages[0].contains(QStringLiteral("jet.ecu")));
    ExpectNothingOpened();
    // The program still works: a working window opens as before.
    EXPECT_NE(Main().OpenWorkingWindow(QStringLiteral("Command3")), nullptr);
}

TEST_F(FileArgument, LogFileOpensAsFlightLogOrProtocolByItsContent)
{
    Start();
    const QString flight = dir_.filePath(QStringLiteral("flight.log"));
    // WriteLogFile returns an empty string on success; the header and the two sample rows are what
    // the window's samples and its text box are compared with below.
    ASSERT_EQ(WriteLogFile(flight, {QStringLiteral("Nr\tRpm"), {QStringLiteral("1\t5"), QStringLiteral("2\t6")}}), "");
    ASSERT_TRUE(ui_->OpenFile(flight));
    FlightData* window = FlightWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Log().Data().samples, (QStringList{QStringLiteral("1\t5"), QStringLiteral("2\t6")}));
    EXPECT_EQ(window->findChild<QPlainTextEdit*>(QStringLiteral("FlightDataText"))->toPlainText(), "1\t5\n2\t6\n");
    window->close();
    QTest::qWait(0);

    // A test protocol is also a *.log: it goes to the protocol window, no working window opens.
    const QString protocol = Write(QStringLiteral("run.log"), "Aquilon Engine Testprotocol\r\nAmbient 21 \xb0" "C\r\n");
    ASSERT_TRUE(ui_->OpenFile(protocol));
    EXPECT_EQ(runtime_->Protocol().Text(), QStringLiteral("Aquilon Engine Testprotocol\r\nAmbient 21 \u00b0C"));
    QWidget* protocolWindow = Main().findChild<QWidget*>(QStringLiteral("Protocoll"));
    ASSERT_NE(protocolWindow, nullptr);
    EXPECT_TRUE(protocolWindow->isVisible());
    EXPECT_FALSE(Host().IsTakenOver());
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join(u'|').toStdString();
}

TEST_F(FileArgument, WhatCannotBeOpenedIsSaidAndNothingOpens)
{
    Preset("Modes", "MasterMode", " 1");
    Start();
    // A folder with a configuration name gives the "not a regular file" case; notes.txt exists but
    // has an extension that is refused by naming the accepted one.
    QDir(dir_.path()).mkdir(QStringLiteral("folder.ecu"));
    Write(QStringLiteral("notes.txt"), "hello\n");
    struct Case {
        const char* name;
        const char* says;
    };
    for (const Case& c : {Case{"gone.ecu", "no such file"}, Case{"gone.log", "no such file"},
                          Case{"folder.ecu", "not a regular file"}, Case{"notes.txt", "configuration files (*.ecu)"},
                          Case{"gone.ecu/inner.ecu", "no such file"}}) {
        SCOPED_TRACE(c.name);
        notifier_.messages.clear();
        const QString path = dir_.filePath(QString::fromLatin1(c.name));
        EXPECT_FALSE(ui_->OpenFile(path));
        ASSERT_EQ(notifier_.messages.size(), 1);
        EXPECT_TRUE(notifier_.messages[0].contains(QString::fromLatin1(c.says))) << notifier_.messages[0].toStdString();
        // The message shows the path with native separators, so it is compared in that form.
        EXPECT_TRUE(notifier_.messages[0].contains(QDir::toNativeSeparators(path)));
        ExpectNothingOpened();
    }
}

// The program's own command line: FILE is in the help, and two files are a usage error
// refused before any window or port.
TEST(FileArgumentCommandLine, HelpNamesFileAndTwoFilesAreAUsageError)
{
    // The built program is looked for one folder above the test binary; without it the test is
    // skipped rather than failed.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane");
    if (!QFile::exists(program))
        GTEST_SKIP() << "corvane is not built";
    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(20000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("[options] [FILE]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("*.ecu")));
    // The report-startup option must stay out of the help text.
    EXPECT_FALSE(text.contains(QStringLiteral("report-startup")));

    QProcess two;
    two.start(program, {QStringLiteral("a.ecu"), QStringLiteral("b.log")});
    ASSERT_TRUE(two.waitForFinished(20000));
    // Two file arguments end the process with exit code 2 and the "one FILE at most" text on
    // standard error.
    EXPECT_EQ(two.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(two.readAllStandardError()).contains(QStringLiteral("one FILE at most")));
}

} // namespace corvane::test
