// The ECU System Control, results, compare, ECU Data and Menu Editor windows against the
// virtual ECU; with CORVANE_SCREENSHOT_DIR set, their pictures for the documentation.
#include "support/EcuFixture.h"
#include "config/ui/CompareView.h"
#include "config/ui/SaveECU2Disk.h"
#include "config/ui/Printout.h"
#include "config/ui/Statistic.h"
#include "config/ui/WriteECUResults.h"
#include "config/EcuFile.h"
#include "menus/MenuEditor.h"
#include "menus/ui/MenuEdit.h"
#include "support/FileDialogProbe.h"
#include "support/Printers.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <functional>

using namespace corvane;

namespace {

// Widget tests of the system control, results, compare, statistics and menu editor windows,
// working against the simulated ECU through the fixture's channel. SetUp reads the identity,
// version and pilot so the windows start as they would after a connection check. SystemControl
// opens the system control window with its backups under the temporary folder. Tests replace the
// window hooks for save and load paths, confirmation and the hardware test with lambdas, so no
// modal dialog blocks the run. Picture saves a screenshot only when CORVANE_SCREENSHOT_DIR is set.
// Tick sets a check box found by its object name.
class Windows : public test::EcuFixture {
protected:
    // The base SetUp runs first because it starts the ECU and channel. The type is set before the
    // identity read, so the listing and the proposed file name show TM22.
    void SetUp() override
    {
        EcuFixture::SetUp();
        ecu.SetTypeString(QStringLiteral("TM22"));
        ReadEcuIdentity(channel, identity);
        ReadEcuVersionAndPilot(channel, identity); // as the connection check leaves it
    }
    // The backup folder is set before Open, so any write started from this window backs up into
    // the test's temporary folder.
    std::unique_ptr<SaveECU2Disk> SystemControl()
    {
        auto window = std::make_unique<SaveECU2Disk>(context);
        window->backupFolder = dir.filePath(QStringLiteral("data"));
        window->show();
        window->Open();
        return window;
    }
    static void Tick(QWidget* window, const char* name)
    {
        window->findChild<QCheckBox*>(QLatin1String(name))->setChecked(true);
    }
    // The short wait processes pending events before grabbing, so the picture shows the finished
    // layout.
    void Picture(QWidget* window, const char* file)
    {
        const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(30);
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QLatin1String(file))));
    }
};

} // namespace

// Ticking both boxes makes the readout include read-only values and system menus, such as the
// Basic menu, which is menu 4.
TEST_F(Windows, ReadoutSaveLoadAndWriteBackWithoutErrors)
{
    auto window = SystemControl();
    Tick(window.get(), "ReadOnlyCheck");
    Tick(window.get(), "SystemSettingsCheck");
    window->ReadECU2File();
    const QString listing = window->ListingText();
    EXPECT_TRUE(listing.startsWith(QStringLiteral("Date: ")));
    EXPECT_TRUE(listing.contains(QStringLiteral("\nType: TM22\n")));
    EXPECT_TRUE(listing.contains(QStringLiteral("\n----------Basic Menu ----------\nMenu : 4\n")));
    EXPECT_TRUE(listing.endsWith(QStringLiteral("--- DATA END ---")));
    Picture(window.get(), "system-control.png");

    const QString path = dir.filePath(QStringLiteral("saved.ecu"));
    QString proposed;
    // The hook records the name the window proposes and returns a fixed path instead of showing a
    // dialog.
    window->askSavePath = [&](const QString& name) {
        proposed = name;
        return path;
    };
    window->SaveToFile();
    EXPECT_EQ(proposed, QStringLiteral("Pilot_TM22_") + identity.EcuSerial);
    // The text is cleared first, so the equality below shows that loading restored the text.
    window->SetListingText(QString());
    window->askLoadPath = [&] { return path; };
    window->LoadFromFile();
    EXPECT_EQ(window->ListingText(), listing);

    // The listing holds read-only lines, yet the summary shows no errors, because read-only
    // refusals are not counted.
    window->WriteFile2ECU();
    WriteECUResults* results = window->Results();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->SummaryText(), QStringLiteral("No errors found    DONE !"));
    EXPECT_TRUE(results->ReportText().endsWith(QStringLiteral("----- DONE ------\nThe values are stored (1,WEE,103).")))
        << results->ReportText().right(200).toStdString();
    EXPECT_FALSE(results->ReportText().contains(QStringLiteral("ERROR")));
    EXPECT_TRUE(results->findChild<QLabel*>(QStringLiteral("BackupLabel"))->text().contains(QStringLiteral("backups")));
    EXPECT_TRUE(results->findChild<QPushButton*>(QStringLiteral("CloseButton"))->isEnabled());
}

// Two values in the Limits block are edited. 999 is above MaxTemp's range of 500 to 900, and 120
// is a valid new value for LowTemp-Off.
TEST_F(Windows, ResultsWithOneErrorAndTheComparison)
{
    auto window = SystemControl();
    window->ReadECU2File(); // the Limits block only
    QString listing = window->ListingText();
    listing.replace(QStringLiteral("'MaxTemp(C)'          : 750"), QStringLiteral("'MaxTemp(C)'          : 999"));
    listing.replace(QStringLiteral("'LowTemp-Off(C)'      : 100"), QStringLiteral("'LowTemp-Off(C)'      : 120"));
    window->SetListingText(listing);

    ecu.ClearReceived();
    window->CompareWithEcu();
    CompareView* compare = window->Comparison();
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(Count(QStringLiteral("1,WPA,")), 0);
    // Only the in-range edit counts as "would change". No write is sent during the compare.
    EXPECT_TRUE(compare->SummaryText().startsWith(QStringLiteral("%1 parameter lines: 1 would change").arg(compare->Rows())))
        << compare->SummaryText().toStdString();
    compare->resize(760, 420);
    Picture(compare, "compare-view.png");

    window->WriteFile2ECU();
    WriteECUResults* results = window->Results();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->SummaryText(), QStringLiteral("Warning: 1 Errors found !    DONE !"));
    // The out-of-range line is rejected with its range. The other edit is still written, and the
    // ECU now holds 120.
    EXPECT_TRUE(results->ReportText().contains(QStringLiteral(" --> ERROR: Range ( 500...  900)")));
    const auto [m, p] = Where(QStringLiteral("LowTemp-Off"));
    EXPECT_EQ(ecu.ParameterValue(m, p), 120);
    Picture(results, "write-results.png");
}

TEST_F(Windows, WriteResultsSayWhatTheEcuHoldsAndWhetherItStored)
{
    // Ticking NoEnvRead skips the read before writing, so the menus are read here directly
    // instead.
    auto window = SystemControl();
    Tick(window.get(), "NoEnvRead");
    ReadAllMenus(channel, menus, modes);
    const QString listing = QStringLiteral("Menu : 3\n'MaxTemp(C)'          : 700\n--- DATA END ---");
    // Each case injects a fault and states the report ending and whether the store command was
    // sent. The cases run in order on the same ECU.
    const struct {
        const char* name;
        std::function<void()> fault;
        QString told;
        bool storeSent;
    } cases[] = {
        {"the ECU keeps its old value", [this] { ecu.SetKeepValuesOnWrite(true); },
         QStringLiteral(" --> ERROR: the ECU holds 750\n----- DONE ------\nThe values were not stored: 1 written values "
                        "did not read back as written."),
         false},
        {"the store is refused", [this] {
             // This undoes the previous case's fault, so that only the refused store differs.
             ecu.SetKeepValuesOnWrite(false);
             ecu.FailCommand(QStringLiteral("WEE"), QStringLiteral("NA"));
         },
         QStringLiteral(" --> OK\n----- DONE ------\nThe ECU refused storing the values (1,WEE,103): NA."), true},
    };
    for (const auto& c : cases) {
        c.fault();
        window->SetListingText(listing);
        ecu.ClearReceived();
        window->WriteFile2ECU();
        ASSERT_NE(window->Results(), nullptr) << c.name;
        const QString report = window->Results()->ReportText();
        EXPECT_TRUE(report.endsWith(c.told)) << c.name << "\n" << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("did not confirm"))) << c.name;
        // The store command is sent only when every written value read back as written.
        EXPECT_EQ(Count(QStringLiteral("1,WEE,103")), c.storeSent ? 1 : 0) << c.name;
    }

    // A listing without a parameter line: nothing is sent, and the window says so.
    window->SetListingText(QStringLiteral("Date: x\n--- DATA END ---"));
    ecu.ClearReceived();
    window->WriteFile2ECU();
    EXPECT_EQ(ecu.ReceivedLines(), QStringList());
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("no parameter line"))) << window->StatusText().toStdString();
}

TEST_F(Windows, DefaultsOnlyAfterConfirmationAndInOrder)
{
    auto window = SystemControl();
    ecu.ClearReceived();
    // A declined confirmation sends nothing. An accepted one sends the defaults command followed
    // by the SER line, in that order.
    window->Service()->confirmDefaults = [] { return false; };
    window->Service()->ResetToDefaults();
    EXPECT_TRUE(ecu.ReceivedLines().isEmpty());
    window->Service()->confirmDefaults = [] { return true; };
    window->Service()->ResetToDefaults();
    EXPECT_EQ(ecu.ReceivedLines(), (QStringList{"1,WDF,1,4618", "1,SER,5,0,6083"}));
    EXPECT_TRUE(window->StatusText().endsWith(QStringLiteral("done."))) << window->StatusText().toStdString();
}

TEST_F(Windows, ServiceButtonsSendTheirLinesAndCalibrateSendsTheTextAsTyped)
{
    auto window = SystemControl();
    auto* calTemp = window->findChild<QLineEdit*>(QStringLiteral("CalTemp"));
    // The comma is part of the typed text and is passed on unchanged, as the calibrate case below
    // shows.
    calTemp->setText(QStringLiteral("21,5"));
    // Enter in the temperature box calibrates nothing: only the button does.
    ecu.ClearReceived();
    QTest::keyClick(calTemp, Qt::Key_Return);
    // Waiting one reply timeout gives a wrongly sent command time to reach the ECU before the
    // check.
    QTest::qWait(channel.Timing().replyTimeoutMs);
    EXPECT_TRUE(ecu.ReceivedLines().filter(QStringLiteral(",SER,")).isEmpty());
    // Lock and unlock buttons follow their SER line with the store command. Calibrate, counter
    // reset and learn do not.
    struct Case {
        const char* button;
        QStringList lines;
    } cases[] = {
        {"CalibrateExecute", {"1,SER,0,21,5,6083"}},
        {"ResetOpCntExecute", {"1,SER,1,0,6083"}},
        {"BossKeyLock", {"1,SER,2,0,6083", "1,WEE,103"}},
        {"BossKeyUnlock", {"1,SER,2,1,6083", "1,WEE,103"}},
        {"AccessKeyLock", {"1,SER,3,0,6083", "1,WEE,103"}},
        {"AccessKeyUnlock", {"1,SER,3,1,6083", "1,WEE,103"}},
        {"LearnRcExecute", {"1,SER,10,0,6083"}},
    };
    for (const Case& c : cases) {
        ecu.ClearReceived();
        QPushButton* button = window->findChild<QPushButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        ASSERT_TRUE(button->isEnabled()) << c.button;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(ecu.ReceivedLines(), c.lines) << c.button;
    }
}

TEST_F(Windows, HardwareTestButtonHidesTheWindowAndOpensTheTest)
{
    auto window = SystemControl();
    int opened = 0;
    window->openHardwareTest = [&] { ++opened; };
    // The hardware-test button calls the hook once and hides the window.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command21")), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Windows, StatisticsSummaryAfterUpdate)
{
    // All menus are read first, because the information text is built from the menu table.
    ReadAll();
    Statistic window(context);
    window.show();
    window.UpdateInfoBox();
    const QStringList lines = window.InfoText().split(u'\n');
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines.first(), QStringLiteral("---------- INFO Menu ----------"));
    EXPECT_TRUE(lines.contains(QStringLiteral("-------- LIMITS Menu -------")));
    // The value 42 is the simulated ECU's count.
    EXPECT_TRUE(lines.contains(QStringLiteral("Runs-OK             : 42")));
    EXPECT_TRUE(window.StatusText().isEmpty());
    window.resize(420, 640);
    Picture(&window, "statistics.png");

    // The printed page, rendered from its PDF.
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    // The printed page is rendered only when pictures are wanted and the external PDF-to-PNG tool
    // is on the PATH.
    if (!folder.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        ASSERT_TRUE(PrintToPdf(pdf, lines, identity.EcuType));
        QProcess render;
        // The tool is run at 80 dpi and writes a single PNG named printed-page into the picture
        // folder.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf,
                                                   QDir(folder).filePath(QStringLiteral("printed-page"))});
        EXPECT_TRUE(render.waitForFinished(30000));
    }
}

TEST_F(Windows, EditorLocksCommitsOnEnterAndClamps)
{
    ReadAll();
    MenuEditorState state;
    MenuEdit window({channel, menus, modes, identity, settings}, state);
    window.show();
    window.Open();
    auto* menu = window.findChild<QComboBox*>(QStringLiteral("MenuName"));
    auto* parameter = window.findChild<QComboBox*>(QStringLiteral("ParName"));
    auto* value = window.findChild<QComboBox*>(QStringLiteral("ParVal"));
    auto* restricted = window.findChild<QLabel*>(QStringLiteral("RestrictedLabel"));
    auto* code = window.findChild<QLineEdit*>(QStringLiteral("AccessCodeText"));
    // The menu list holds eight entries.
    EXPECT_EQ(menu->count(), 8);

    // The access word is typed masked; a locked menu leaves no value in the box that could be
    // written into it.
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    ASSERT_FALSE(value->currentText().isEmpty());
    // Menu 4 is locked without the access word. Its parameter list and value box stay empty, so
    // nothing can be written into it.
    menu->setCurrentIndex(4);
    window.ChooseMenu(4);
    EXPECT_EQ(restricted->text(), QStringLiteral("Access denied !"));
    EXPECT_EQ(parameter->count(), 0);
    EXPECT_TRUE(value->currentText().isEmpty());
    // Typing the access word and double-clicking the label unlocks the menu. Choosing the menu
    // again then lists its parameters.
    code->setText(QStringLiteral("Tilsit"));
    QTest::mouseDClick(restricted, Qt::LeftButton);
    window.ChooseMenu(4);
    EXPECT_GT(parameter->count(), 0);

    const auto [m, p] = Where(QStringLiteral("MaxTemp"));
    menu->setCurrentIndex(m);
    window.ChooseMenu(m);
    parameter->setCurrentIndex(p);
    window.ChooseParameter(p);
    // The range label shows MaxTemp's limits of 500 and 900.
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Range"))->text(), QStringLiteral("Range: 500.. 900"));
    ecu.ClearReceived();
    value->setFocus();
    value->lineEdit()->selectAll();
    // Typing 1000 and pressing Enter writes at once, clamped to the upper limit. The write line
    // carries a blank after the comma before the menu and parameter numbers.
    QTest::keyClicks(value->lineEdit(), QStringLiteral("1000"));
    QTest::keyClick(value->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(value->currentText(), QStringLiteral("900"));
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{QStringLiteral("1,WPA, %1, %2,900").arg(m).arg(p)});
    EXPECT_EQ(ecu.ParameterValue(m, p), 900);
    // Leaving the box afterwards sends nothing more.
    menu->setFocus();
    EXPECT_EQ(Count(QStringLiteral("1,WPA,")), 1);
    window.resize(460, 300);
    Picture(&window, "menu-editor.png");
}

TEST_F(Windows, EditorWritesNothingForAnUntouchedBoxOrListAlsoWithTheWriteCode)
{
    ReadAll();
    // The test picks the first parameter with an item list, outside the Pump and Basic menus, so
    // both the value box and the item list are covered.
    std::pair<int, int> choice{-1, -1};
    for (int m = 0; m < menus.AnzMenus && choice.first < 0; ++m)
        for (int p = 0; p < menus[m].ParameterCount(); ++p)
            if (menus.Par(m, p).ITSEL && menus[m].MenName != QLatin1String("Pump") && menus[m].MenName != QLatin1String("Basic")) {
                choice = {m, p};
                break;
            }
    ASSERT_GE(choice.first, 0) << "the virtual ECU has an item parameter";
    const std::pair<int, int> number = Where(QStringLiteral("MaxTemp"));
    // Each access code gets a fresh editor, so state from the first run cannot carry into the
    // second.
    for (int accessCode : {0, 4618}) {
        modes.AccessCode = accessCode;
        MenuEditorState state;
        MenuEdit window({channel, menus, modes, identity, settings}, state);
        window.show();
        window.activateWindow();
        // The window must be active, so that the focus changes below deliver focus-in and
        // focus-out events.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.Open();
        auto* menu = window.findChild<QComboBox*>(QStringLiteral("MenuName"));
        auto* parameter = window.findChild<QComboBox*>(QStringLiteral("ParName"));
        auto* value = window.findChild<QComboBox*>(QStringLiteral("ParVal"));
        auto* items = window.findChild<QComboBox*>(QStringLiteral("ParVal_I"));
        ecu.ClearReceived();
        for (const auto& [m, p] : {number, choice}) {
            menu->setCurrentIndex(m);
            window.ChooseMenu(m);
            parameter->setCurrentIndex(p);
            window.ChooseParameter(p);
            // Into the box or list and out again, nothing typed or chosen.
            (value->isVisible() ? static_cast<QWidget*>(value) : items)->setFocus();
            QApplication::processEvents();
            menu->setFocus();
            QApplication::processEvents();
        }
        // The window is closed before counting, so a write sent on close would also be counted.
        window.close();
        EXPECT_EQ(Count(QStringLiteral("1,WPA,")), 0) << "access code " << accessCode;
    }
}

TEST_F(Windows, SaveDialogStartsInTheProgramFolderAndAsksBeforeReplacingATypedName)
{
    auto window = SystemControl();
    const QString folder = dir.filePath(QStringLiteral("files"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A file named conf.ecu already exists, so a typed name that resolves to it triggers the
    // replace question.
    QFile old(QDir(folder).filePath(QStringLiteral("conf.ecu")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    const struct { const char* typed; const char* chosen; int questions; } cases[] = {
        {"conf", "", 1},        // becomes conf.ecu, which exists: asked, answered No
        {"fresh", "fresh.ecu", 0},
        {"conf.ecu", "", 1},
    };
    for (const auto& c : cases) {
        // The probe handles the dialog: it opens the files folder, types the name into the name
        // box and accepts.
        test::FileDialogProbe probe([&](QFileDialog& dialog) {
            dialog.setDirectory(folder);
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); // as typed
            ASSERT_NE(name, nullptr);
            name->setText(QLatin1String(c.typed));
            static_cast<QDialog&>(dialog).accept(); // QFileDialog hides it
        });
        const QString path = window->askSavePath(QStringLiteral("Pilot_TM22_1"));
        // The program's folder, which a test binary's is, may be written to.
        EXPECT_EQ(probe.folders, QStringList{QDir(QCoreApplication::applicationDirPath()).absolutePath()}) << c.typed;
        EXPECT_EQ(probe.questions.size(), c.questions) << c.typed;
        // When the replace question is answered No, the result is an empty path, and a new name
        // gives the full path with .ecu added.
        EXPECT_EQ(path, *c.chosen ? QDir(folder).filePath(QLatin1String(c.chosen)) : QString()) << c.typed;
    }
    // The existing file still holds "old", so declining the question left it untouched.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}
