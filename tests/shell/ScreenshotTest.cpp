// Pictures of the main and About windows for the documentation, connected to the virtual ECU.
// Runs only when CORVANE_SCREENSHOT_DIR names the folder to write them to.
#include "ShellFixture.h"

#include "shell/ui/AboutWindow.h"

#include <QDir>
#include <QTest>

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

}

} // namespace corvane
