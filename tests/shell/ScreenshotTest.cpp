// Pictures of the main, About, port setup and RS232 Info windows for the documentation, connected to the virtual ECU.
// Runs only when CORVANE_SCREENSHOT_DIR names the folder to write them to.
#include "ShellFixture.h"

#include "shell/ui/AboutWindow.h"

#include <QDir>
#include <QTest>
#include <QTimer>

namespace corvane {

TEST_F(ShellFixture, WindowPicturesForTheDocumentation)
{
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set CORVANE_SCREENSHOT_DIR to write the pictures";
    QDir().mkpath(folder);
    QCoreApplication::setApplicationName("Corvane");

    ecu_.SetTypeString("TM13");
    ecu_.SetRunTimes(12.5, 734.2);
    Preset("Modes", "MasterMode", " 3");
    Start();
    runtime_->Startup().Check(); // the identity of the first read shows now
    runtime_->Timer1().stop();
    QTest::qWait(50);
    ASSERT_TRUE(Main().grab().save(QDir(folder).filePath("main-window.png")));

    auto* about = static_cast<AboutWindow*>(Main().ShowAbout());
    ASSERT_NE(about, nullptr);
    QTest::qWait(50);
    about->adjustSize();
    ASSERT_TRUE(about->grab().save(QDir(folder).filePath("about-window.png")));
    about->close();

    // The port setup in the middle of a search: the first probe is on the line.
    QWidget* setup = Main().ShowPortSetup();
    ASSERT_NE(setup, nullptr);
    QTest::qWait(50);
    bool grabbed = false;
    QTimer::singleShot(400, setup, [&] {
        grabbed = setup->grab().save(QDir(folder).filePath("port-setup.png"));
        QTest::mouseClick(setup->findChild<QPushButton*>("AutoDetect"), Qt::LeftButton); // Stop
    });
    QTest::mouseClick(setup->findChild<QPushButton*>("AutoDetect"), Qt::LeftButton);
    EXPECT_TRUE(grabbed);
    setup->close();

    QWidget* info = Main().ShowRS232Info();
    ASSERT_NE(info, nullptr);
    Channel().SendCommand(QStringLiteral("1,RAC,1"));
    QTest::qWait(50);
    ASSERT_TRUE(info->grab().save(QDir(folder).filePath("rs232-info.png")));
}

} // namespace corvane
