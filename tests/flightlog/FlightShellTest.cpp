// The flight log window in the program: the main window's "Log Data Screen" button opens it,
// it holds the ECU line until it closes, and it keeps its log for the next opening.
#include "support/Answer.h"
#include "common/Notifier.h"
#include "flightlog/FlightLog.h"
#include "flightlog/ui/FlightData.h"
#include "shell/ShellRuntime.h"
#include "session/WorkingWindowHost.h"
#include "shell/ui/ShellUi.h"
#include "shell/ui/StartupWindow.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;

TEST(FlightShell, LogDataScreenHoldsTheLineAndKeepsItsLog)
{
    sim::VirtualEcu ecu;
    QString error;
    ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
    QTemporaryDir dir;
    RecordingNotifier notifier;
    ShellRuntime runtime(notifier, dir.filePath(QStringLiteral("corvane.ini")));
    ShellUi ui(runtime);
    StartupOptions options;
    options.device = ecu.DevicePath();
    ui.Start(options);

    QWidget* opened = nullptr;
    // Polls for up to five seconds because the window opens only after startup has connected to
    // the virtual ECU; the assignment inside the lambda keeps the first non-null result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (opened = ui.Main().OpenWorkingWindow(QStringLiteral("Command1"))); }, 5000));
    auto* window = qobject_cast<FlightData*>(opened);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "FlightData");
    // While the window holds the ECU line, the host reports it taken over and the runtime's Timer1
    // stays stopped; both flip back after the close below.
    EXPECT_TRUE(runtime.Host().IsTakenOver());
    EXPECT_FALSE(runtime.Timer1().isActive());

    window->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    const qsizetype samples = window->Log().Data().samples.size();
    // The ECU block has three lines before its samples (the FLIGHTLOG line, the Samples line and
    // the column header), so only the rest count as samples.
    EXPECT_EQ(samples, ecu.FlightLogLineCount() - 3);
    EXPECT_FALSE(ui.Main().findChild<QWidget*>(QStringLiteral("RS232Info"), Qt::FindDirectChildrenOnly)->isVisible());

    QStringList asked;
    // Answer sets the reply for the next SaveLogBox and appends each question text to asked, so
    // its size counts how often a close asked.
    corvane::test::Answer(window, QStringLiteral("SaveLogBox"), QMessageBox::Discard, &asked);
    window->close();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runtime.Host().IsTakenOver(); }, 2000));
    EXPECT_TRUE(runtime.Timer1().isActive());

    // The next opening shows the same log again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.Main().OpenWorkingWindow(QStringLiteral("Command1")) == window; }, 5000));
    EXPECT_EQ(window->Log().Data().samples.size(), samples);
    // The log stays marked unsaved after the Discard, so this close asks again and asked grows to
    // two.
    EXPECT_EQ(window->Log().LogUnsaved, 1);
    corvane::test::Answer(window, QStringLiteral("SaveLogBox"), QMessageBox::Discard, &asked);
    window->close();
    EXPECT_EQ(asked.size(), 2);
}
