// Every engine picture the type table can show exists on the main window with a drawable image.
#include "support/ShellFixture.h"

#include "link/EngineTypes.h"
#include "shell/ui/PictureBox.h"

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

} // namespace corvane::test
