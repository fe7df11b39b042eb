// The flight log windows against the virtual ECU: download, the offer to save on close, the
// graph window and its menus, the exports.
#include "common/Notifier.h"
#include "flightlog/FlightLog.h"
#include "flightlog/ui/FlightData.h"
#include "flightlog/ui/FlightGraph.h"
#include "flightlog/ui/Graphics.h"
#include "flightlog/ui/OpenLogFile.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"
#include "support/Answer.h"
#include "support/FileDialogProbe.h"
#include "support/EcuFixture.h"
#include "support/Printers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include "widgets/CustomPlot.h"
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::Answer;

namespace {

// Fixture that builds a FlightData window on the base fixture's channel, identity and notifier,
// shows and loads it, and swaps the save-path dialog for a hook that records each proposed name
// and returns nextSavePath.
class FlightWindow : public test::EcuFixture {
protected:
    void SetUp() override
    {
        EcuFixture::SetUp();
        // Without this return, a failed start in the base SetUp would go on to build a window on a
        // channel that was never set up.
        if (HasFatalFailure())
            return;
        window = std::make_unique<FlightData>(channel, identity, notifier);
        // An empty nextSavePath means a dialog left without a file, which the window treats as not
        // saved.
        window->askSavePath = [this](const QString& proposed) {
            saveOffers << proposed;
            return nextSavePath;
        };
        window->show();
        window->Load();
    }
    // Looks for a plain text edit first and a line edit second; when neither has the name, the
    // returned text names the missing widget so that a failed comparison shows which one.
    QString Text(const char* name) const
    {
        if (auto* edit = window->findChild<QPlainTextEdit*>(QLatin1String(name)))
            return edit->toPlainText();
        if (auto* line = window->findChild<QLineEdit*>(QLatin1String(name)))
            return line->text();
        return QStringLiteral("<no widget %1>").arg(QLatin1String(name));
    }
    QPushButton* Button(const char* name) const { return window->findChild<QPushButton*>(QLatin1String(name)); }

    std::unique_ptr<FlightData> window;
    QStringList saveOffers;
    QString nextSavePath;
};

} // namespace

TEST_F(FlightWindow, DownloadShowsTheLogAndCloseOffersToSaveIt)
{
    EXPECT_EQ(window->windowTitle(), "ECU Turbine Log data");
    // Command3 is visible just when the identity's AcsFlag is set.
    EXPECT_EQ(Button("Command3")->isVisible(), identity.AcsFlag);
    const int samples = ecu.FlightLogLineCount() - 3;
    Button("Command2")->click();
    // Empty parts are skipped so that the newline after the last sample does not add one to the
    // count.
    EXPECT_EQ(Text("FlightDataText").split(u'\n', Qt::SkipEmptyParts).size(), samples);
    EXPECT_TRUE(Text("FlightDataTop").startsWith(QStringLiteral("Nr\tRpm")));
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();

    // Saved from the menu, then a new download: closing offers the new one.
    nextSavePath = dir.filePath(QStringLiteral("first.log"));
    window->findChild<QAction*>(QStringLiteral("Speichern"))->trigger();
    ASSERT_EQ(saveOffers.size(), 1);
    // The hook receives the proposed file name, not the chosen path: six digits, an underscore,
    // six digits and ".log".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}_\\d{6}\\.log$")).match(saveOffers[0]).hasMatch()) << saveOffers[0].toStdString();
    EXPECT_TRUE(QFile::exists(nextSavePath));
    // The second download makes the log unsaved again even though the first one was written, so
    // the close below must offer to save it.
    Button("Command2")->click();
    nextSavePath = dir.filePath(QStringLiteral("second.log"));
    Answer(window.get(), QStringLiteral("SaveLogBox"), QMessageBox::Save);
    EXPECT_TRUE(window->close());
    // The Save answer asks for a path through the same hook, so saveOffers grows from one to two
    // and second.log is written.
    EXPECT_EQ(saveOffers.size(), 2);
    EXPECT_TRUE(QFile::exists(nextSavePath));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FlightWindow, CloseRightAfterOpeningAsksAndOnlyCancelKeepsTheWindow)
{
    // Cancel keeps the window and offers no file.
    QStringList asked;
    Answer(window.get(), QStringLiteral("SaveLogBox"), QMessageBox::Cancel, &asked);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(saveOffers.isEmpty());
    ASSERT_EQ(asked.size(), 1);
    // With no download started, the question says the log has not been saved.
    EXPECT_TRUE(asked[0].contains(QStringLiteral("not been saved"))) << asked[0].toStdString();

    // Save, then no file chosen: asked again, nothing lost; Discard then closes.
    nextSavePath.clear();
    // The answers are used in order: Save finds no path and brings the box back, then Discard
    // closes.
    Answer(window.get(), QStringLiteral("SaveLogBox"), {QMessageBox::Save, QMessageBox::Discard}, &asked);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(saveOffers.size(), 1);
    // One question from the Cancel step plus two here make three.
    EXPECT_EQ(asked.size(), 3);
    EXPECT_TRUE(notifier.messages.isEmpty());

    // A loaded log is saved already: no question (a box would be cancelled and keep the window).
    window->show();
    window->Load();
    FlightLogData log{QStringLiteral("Nr\tRpm"), {QStringLiteral("1\t2"), QStringLiteral("2\t3"), QStringLiteral("3\t4")}};
    const QString path = dir.filePath(QStringLiteral("in.log"));
    // WriteLogFile returns an empty string on success.
    ASSERT_EQ(WriteLogFile(path, log), "");
    window->askOpenPath = [&] { return path; };
    window->findChild<QAction*>(QStringLiteral("Laden"))->trigger();
    EXPECT_EQ(Text("FlightDataText"), "1\t2\n2\t3\n3\t4\n");
    // If a question came, this Cancel would make close() return false, so a true result and an
    // unchanged count show that no box was shown.
    Answer(window.get(), QStringLiteral("SaveLogBox"), QMessageBox::Cancel, &asked);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(FlightWindow, AFailedSaveIsSaidAndTheWindowStays)
{
    Button("Command2")->click();
    const QString log = Text("FlightDataText");
    // The folder does not exist inside the temporary directory, so the write fails.
    nextSavePath = dir.filePath(QStringLiteral("no-such-folder/x.log"));
    // The failed save is said, then the question comes again: Cancel keeps window and log.
    Answer(window.get(), QStringLiteral("SaveLogBox"), {QMessageBox::Save, QMessageBox::Cancel});
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Text("FlightDataText"), log);
    ASSERT_EQ(notifier.messages.size(), 1);
    // The message names only the file name, not the full path.
    EXPECT_TRUE(notifier.messages[0].startsWith(QStringLiteral("Cannot write the log file x.log"))) << notifier.messages[0].toStdString();
    Answer(window.get(), QStringLiteral("SaveLogBox"), QMessageBox::Discard);
    EXPECT_TRUE(window->close());
}

TEST_F(FlightWindow, GraphWindowMenusAndExports)
{
    // Each sample row has eleven tab-separated fields although the header names five; the limits
    // and readout below read the fifth field as pump voltage and the ninth as battery voltage.
    ecu.SetFlightLogLines({QStringLiteral("FLIGHTLOG"), QStringLiteral("Samples=4"), QStringLiteral("Nr\tRpm\tSetRpm\tEGT\tPump"),
                           QStringLiteral("1\t30000\t31000\t600\t0.5\t7\t10\t0\t7.4\t20\t22"),
                           QStringLiteral("2\t60000\t62000\t650\t1.0\t7\t50\t100\t7.3\t30\t31"),
                           QStringLiteral("3\t90000\t92000\t700\t1.5\t7\t80\t0\t7.2\t40\t40"),
                           QStringLiteral("4\t40000\t40000\t620\t0.7\t8\t0\t0\t7.2\t10\t0")});
    Button("Command2")->click();
    Button("Command1")->click();
    Graphics* graphics = window->GraphicsWindow();
    ASSERT_NE(graphics, nullptr);
    EXPECT_TRUE(graphics->isVisible());
    EXPECT_EQ(graphics->windowTitle(), "Graphical Flight Data Diplay");
    FlightGraph* strip = graphics->findChild<FlightGraph*>(QStringLiteral("Strip1"));
    ASSERT_NE(strip, nullptr);
    // The four samples sit at x 0 to 3, which is also the whole visible range.
    EXPECT_EQ(strip->TrackPointCount(0), 4); // every sample, the last one too
    EXPECT_EQ(strip->VisibleXFrom(), 0);
    EXPECT_EQ(strip->VisibleXTo(), 3);

    // "EGT" under "Track 2".
    graphics->findChild<QAction*>(QStringLiteral("Track2_egt"))->trigger();
    EXPECT_EQ(strip->TrackCaption(2), "EGT");
    EXPECT_EQ(strip->TrackCaption(3), "---");
    EXPECT_EQ(strip->TrackPointCount(3), 0);
    // The largest EGT among the samples is 700 (600, 650, 700, 620); the axis top adds five
    // percent to it.
    EXPECT_DOUBLE_EQ(strip->YMax(1), 700 * 1.05);
    window->GraphShowVoltage(0);
    EXPECT_EQ(strip->TrackCaption(0), "Pump Voltage");
    EXPECT_EQ(strip->TrackCaption(1), "Battery Voltage");
    // Axis 0 spans both voltages, from the lowest pump voltage 0.5 less ten percent to the highest
    // battery voltage 7.4 plus five percent.
    EXPECT_DOUBLE_EQ(strip->YMin(0), 0.5 * 0.9);
    EXPECT_DOUBLE_EQ(strip->YMax(0), 7.4 * 1.05);
    // The point at x 1 is the second row (Nr 2), with pump 1.0 printed as 1, battery 7.3 and EGT
    // 650.
    EXPECT_EQ(strip->ReadoutAt(1), "Sample 1   Pump Voltage 1   Battery Voltage 7.3   EGT 650");

    // The wheel zooms the time axis only; "Whole Log" shows it all again.
    QCustomPlot* plot = strip->Plot();
    const QPointF centre = plot->axisRect()->rect().center();
    // An angle delta of 360 is three notches of 120, sent at the centre of the plot area.
    QWheelEvent wheel(centre, plot->mapToGlobal(centre), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    EXPECT_LT(strip->VisibleXTo() - strip->VisibleXFrom(), 3);
    // The value axis keeps the upper limit it had before the wheel.
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, 7.4 * 1.05);
    graphics->findChild<QPushButton*>(QStringLiteral("ResetView"))->click();
    EXPECT_EQ(strip->VisibleXFrom(), 0);
    EXPECT_EQ(strip->VisibleXTo(), 3);

    // Exports at a chosen size.
    window->askExportSize = [](bool pdf) { return pdf ? QSize(600, 400) : QSize(640, 360); };
    QString exportPath;
    window->askExportPath = [&](const QString&, const QString&, const QString&) { return exportPath; };
    exportPath = dir.filePath(QStringLiteral("g.png"));
    window->ExportGraph(false);
    const QImage picture(exportPath);
    EXPECT_EQ(picture.size(), QSize(640, 360));
    exportPath = dir.filePath(QStringLiteral("g.pdf"));
    window->ExportGraph(true);
    QFile pdf(exportPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    exportPath = dir.filePath(QStringLiteral("s.csv"));
    window->ExportCsv();
    QFile csv(exportPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().split('\n');
    ASSERT_GE(rows.size(), 3);
    // Two rows precede the samples, as in the command-line CSV; the first sample keeps ten of its
    // eleven fields, with the sixth (7) left out, and ends in CR because the split is on LF only.
    EXPECT_EQ(rows[2], "1,30000,31000,600,0.5,10,0,7.4,20,22\r");
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();

    // Printing on a PDF printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("print.pdf")));
    EXPECT_TRUE(graphics->PrintTo(printer));
    QFile printed(dir.filePath(QStringLiteral("print.pdf")));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));

    // Cleared so that any save offered during this close finds no path.
    nextSavePath.clear();
    Answer(window.get(), QStringLiteral("SaveLogBox"), QMessageBox::Discard);
    window->close();
    // Closing the data window hides its graph window too.
    EXPECT_FALSE(graphics->isVisible());
}

TEST_F(FlightWindow, CommandLineOrDropOpensTheRightWindow)
{
    QString protocolText;
    int flightOpenings = 0;
    LogFileTargets targets;
    // The targets record calls instead of opening windows: protocol text is captured, and flight
    // logs are loaded into the fixture's window through the callback.
    targets.showProtocol = [&](const QString& text) { protocolText = text; };
    targets.openFlightData = [&](const std::function<void(FlightData&)>& then) {
        ++flightOpenings;
        then(*window);
    };

    const QString protocol = dir.filePath(QStringLiteral("run.log"));
    QFile file(protocol);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Aquilon Engine Testprotocol\r\nAmbient 21 \xb0" "C\r\n");
    file.close();
    EXPECT_TRUE(OpenLogFile(protocol, targets, notifier));
    EXPECT_EQ(protocolText, QStringLiteral("Aquilon Engine Testprotocol\r\nAmbient 21 \u00b0C"));
    EXPECT_EQ(flightOpenings, 0);

    const QString flight = dir.filePath(QStringLiteral("flight.log"));
    // A file written by WriteLogFile starts with the flight log header, so it goes to the flight
    // window.
    ASSERT_EQ(WriteLogFile(flight, {QStringLiteral("Nr\tRpm"), {QStringLiteral("1\t5"), QStringLiteral("2\t6")}}), "");
    EXPECT_TRUE(OpenLogFile(flight, targets, notifier));
    EXPECT_EQ(flightOpenings, 1);
    EXPECT_EQ(Text("FlightDataText"), "1\t5\n2\t6\n");
    // A log read from a file counts as saved.
    EXPECT_EQ(window->Log().LogUnsaved, 0);

    // A missing file returns false, reports once through the notifier and opens nothing.
    EXPECT_FALSE(OpenLogFile(dir.filePath(QStringLiteral("gone.log")), targets, notifier));
    ASSERT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(notifier.messages[0].startsWith(QStringLiteral("Cannot read gone.log"))) << notifier.messages[0].toStdString();
    EXPECT_EQ(flightOpenings, 1);

    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(flight), QUrl::fromLocalFile(dir.filePath(QStringLiteral("x.ecu"))),
                     QUrl(QStringLiteral("https://example.org/a.log"))});
    // Only the local file ending in .log is kept; the .ecu file and the web address are dropped.
    EXPECT_EQ(LogFilesIn(dropped), QStringList{flight});
}

TEST_F(FlightWindow, ALogLongerThanTheStoreIsShownWhole)
{
    // 1297 samples after three leading lines make a block of 1300 lines.
    QStringList block{QStringLiteral("FLIGHTLOG"), QStringLiteral("Samples=1297"), QStringLiteral("Nr\tRpm")};
    for (int i = 1; i <= 1297; ++i)
        block << QStringLiteral("%1\t%2").arg(i).arg(1000 + i);
    ecu.SetFlightLogLines(block);
    channel.Baudrate = 115200;
    Button("Command2")->click();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("FlightDataInfo"))->text(), "1297 samples read from the ECU");
    // One newline per sample, the last one included.
    EXPECT_EQ(Text("FlightDataText").count(u'\n'), 1297);
    EXPECT_TRUE(Text("FlightDataText").contains(QStringLiteral("1297\t2297"))) << "the last sample is shown";
    nextSavePath.clear();
    Answer(window.get(), QStringLiteral("SaveLogBox"), QMessageBox::Discard);
    window->close();
}

TEST_F(FlightWindow, ClosingDuringADownloadAsksAndKeepsTheLog)
{
    QStringList block{QStringLiteral("FLIGHTLOG"), QStringLiteral("Samples=40"), QStringLiteral("Nr\tRpm")};
    for (int i = 1; i <= 40; ++i)
        block << QStringLiteral("%1\t%2").arg(i).arg(50000 + i);
    ecu.SetFlightLogLines(block);
    ecu.SetPacingBaud(9600); // about half a second of block on the wire
    const QMessageBox::StandardButton answers[] = {QMessageBox::Discard, QMessageBox::Save, QMessageBox::Cancel};
    for (const QMessageBox::StandardButton answer : answers) {
        SCOPED_TRACE(answer == QMessageBox::Discard ? "discard" : answer == QMessageBox::Save ? "save" : "cancel");
        window->show();
        window->Load();
        saveOffers.clear();
        // Each answer gets its own file name, built from the button's enum value.
        nextSavePath = dir.filePath(QStringLiteral("during-%1.log").arg(int(answer)));
        QStringList asked;
        bool downloadingWhenClosed = false;
        bool hiddenAtOnce = false;
        // The timer fires while the click below is still reading the block, so close() runs
        // mid-download.
        QTimer::singleShot(100, window.get(), [&] {
            downloadingWhenClosed = window->Log().Downloading();
            Answer(window.get(), QStringLiteral("SaveLogBox"), answer, &asked);
            window->close();
            hiddenAtOnce = window->isHidden();
        });
        Button("Command2")->click(); // returns when the block is in
        EXPECT_TRUE(downloadingWhenClosed);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("being read"))) << asked[0].toStdString();
        // Whatever the answer, the download runs to its end.
        EXPECT_EQ(window->Log().Data().samples.size(), 40); // the whole block, in every case
        switch (answer) {
        case QMessageBox::Discard: // the window goes at once; the log is held for the next opening
            EXPECT_TRUE(hiddenAtOnce);
            EXPECT_TRUE(saveOffers.isEmpty());
            break;
        case QMessageBox::Save: { // the save follows the block's end, then the window goes
            EXPECT_FALSE(hiddenAtOnce);
            // One offer, made once the block is in.
            EXPECT_EQ(saveOffers.size(), 1);
            EXPECT_TRUE(window->isHidden());
            QFile saved(nextSavePath);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(saved.readAll().count("\r\n"), 42); // header, 40 samples, the closing empty line
            break;
        }
        default: // the window stays and shows the log
            EXPECT_FALSE(hiddenAtOnce);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(saveOffers.isEmpty());
            EXPECT_EQ(Text("FlightDataText").count(u'\n'), 40);
            Answer(window.get(), QStringLiteral("SaveLogBox"), QMessageBox::Discard);
            EXPECT_TRUE(window->close());
            break;
        }
    }
}

TEST_F(FlightWindow, ProposedNamesAreStampedAtOpeningAndAtEachDownload)
{
    const QDate day(2026, 5, 4);
    QDateTime clock(day, QTime(10, 0, 0));
    // The hook fixes the clock: names are stamped at Load and at each download, not when saving.
    window->now = [&] { return clock; };
    window->Load(); // opened again at 10:00:00
    clock.setTime(QTime(10, 3, 12));
    nextSavePath.clear();
    // Saved at 10:03:12, yet the offer carries 10:00:00 from the Load; the empty nextSavePath
    // means nothing is written.
    window->findChild<QAction*>(QStringLiteral("Speichern"))->trigger();
    ASSERT_EQ(saveOffers.size(), 1);
    EXPECT_EQ(saveOffers[0], FlightLog::ProposedFileName(QDateTime(day, QTime(10, 0, 0))));

    clock.setTime(QTime(10, 5, 0));
    Button("Command2")->click(); // downloaded at 10:05:00
    clock.setTime(QTime(10, 7, 30));
    window->findChild<QAction*>(QStringLiteral("Speichern"))->trigger();
    ASSERT_EQ(saveOffers.size(), 2);
    // Saved at 10:07:30, the offer carries the download time 10:05:00.
    EXPECT_EQ(saveOffers[1], FlightLog::ProposedFileName(QDateTime(day, QTime(10, 5, 0))));
    EXPECT_NE(saveOffers[0], saveOffers[1]);
}

TEST_F(FlightWindow, LogDialogsStartInTheProgramFolderThenInTheLastFolderUsed)
{
    // This window is not the fixture's, so it has no askSavePath hook and the real file dialogs
    // open, where the probe catches them.
    FlightData fresh(channel, identity, notifier);
    const QString folder = dir.filePath(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    int dialogs = 0;
    // The probe calls this for each file dialog that opens and records the folder the dialog
    // starts in.
    test::FileDialogProbe probe([&](QFileDialog& dialog) {
        if (++dialogs > 1)
            return; // the second one is only looked at
        dialog.setDirectory(folder);
        dialog.selectFile(QStringLiteral("first.log"));
        // Accepting with first.log selected in the folder makes the save go there.
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_TRUE(fresh.SaveLogData());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files).size(), 1) << "saved in the folder chosen";
    fresh.LoadLogData();
    // The first dialog starts in the program's folder, the next in the folder that the save used.
    EXPECT_EQ(probe.folders, (QStringList{QDir(QCoreApplication::applicationDirPath()).absolutePath(),
                                          QDir(folder).absolutePath()}));
}
