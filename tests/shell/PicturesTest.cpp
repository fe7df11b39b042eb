// Every engine picture the type table can show exists on the main window with a drawable image.
#include "support/ShellFixture.h"

#include "link/EngineTypes.h"
#include "shell/ui/PictureBox.h"

#include <QLabel>
#include <QSvgRenderer>

namespace corvane::test {

TEST_F(ShellFixture, EveryPictureOfTheTypeTableIsOnTheMainWindowAndDrawable)
{
    Build();
    ASSERT_EQ(EnginePictureNames().size(), 24);
    EXPECT_EQ(StartupWindow::PictureNames().size(), 24);
    for (const QString& name : EnginePictureNames()) {
        auto* picture = Main().findChild<PictureBox*>(name);
        ASSERT_NE(picture, nullptr) << name.toStdString();
        EXPECT_TRUE(QSvgRenderer(picture->Resource()).isValid()) << name.toStdString();
        EXPECT_TRUE(picture->isHidden()) << name.toStdString(); // hidden until a type shows it
    }
    EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/shell/logo.svg")).isValid());

    // Type TM19 shows two pictures at once.
    Main().ShowEnginePictures(MatchEngineType("TM19").pictures);
    EXPECT_EQ(Main().VisibleEnginePictures(), (QStringList{"TM18_PIC", "TM19_PIC"}));
    EXPECT_TRUE(Main().findChild<QWidget*>("NoEnginePicture")->isHidden());
    Main().ShowEnginePictures({});
    EXPECT_FALSE(Main().findChild<QWidget*>("NoEnginePicture")->isHidden());
}

TEST_F(ShellFixture, InPlaceOfAPictureTheWindowNamesTheTypeOrSaysNoneWasReported)
{
    Preset("Settings", "SerNo", "2417");
    Start();
    auto* label = Find<QLabel>("NoEnginePicture");
    ASSERT_NE(label, nullptr);
    struct Case {
        const char* type;
        const char* text;
    };
    // TM08 is in the table without a picture, TM31 is outside it; a lost ECU reports none.
    for (const Case& c : {Case{"TM08", "No picture for engine type TM08"}, Case{"TM31", "No picture for engine type TM31"}}) {
        SCOPED_TRACE(c.type);
        ecu_.SetTypeString(QString::fromLatin1(c.type));
        // The type read by one check is shown by the next.
        runtime_->Startup().Check();
        runtime_->Startup().Check();
        EXPECT_TRUE(Main().VisibleEnginePictures().isEmpty());
        EXPECT_FALSE(label->isHidden());
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
    }
    ecu_.SetSilent(true);
    runtime_->Startup().Check();
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "No engine type reported");
}

} // namespace corvane::test
