// Where windows open on a small screen: kept inside it however large they want to be, in the
// place they chose (moved only onto the screen), dialogs centred over their owner, sizes
// remembered per window.
#include "common/SettingsStore.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace corvane;

namespace {

const QRect kScreen(100, 50, 640, 480);

class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<SettingsStore>(dir.filePath("placement.ini"));
        placement = std::make_unique<WindowPlacement>(settings.get());
        placement->SetAvailableArea(kScreen);
        placement->InstallOnApplication();
    }

    static std::string Text(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<WindowPlacement> placement;
};

TEST_F(Placement, WindowsNeverOpenLargerThanTheScreenOrOutsideIt)
{
    struct Case {
        const char* what;
        QSize size;
        QSize contentMinimum; // a layout that wants this much room
        std::optional<QPoint> movedTo;
    } cases[] = {
        {"larger than the screen", {1770, 1200}, {}, {}},
        {"a layout wider and taller than the screen", {300, 200}, {1000, 900}, {}},
        {"placed at the desktop's corner, left of and above the area", {300, 200}, {}, QPoint(0, 0)},
        {"placed reaching past the right and bottom edges", {200, 150}, {}, QPoint(650, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        if (c.contentMinimum.isValid()) {
            auto* layout = new QVBoxLayout(&window);
            auto* content = new QLabel("content", &window);
            content->setMinimumSize(c.contentMinimum);
            layout->addWidget(content);
        }
        window.resize(c.size);
        if (c.movedTo)
            window.move(*c.movedTo);
        window.show();
        EXPECT_TRUE(kScreen.contains(window.frameGeometry())) << Text(window.frameGeometry());
    }
}

TEST_F(Placement, AWindowThatPlacesItselfKeepsItsPlaceWhenItFits)
{
    QWidget window;
    window.resize(200, 100);
    window.move(300, 200);
    window.show();
    EXPECT_EQ(window.pos(), QPoint(300, 200));
    EXPECT_EQ(window.size(), QSize(200, 100));

    // Shown again after the user moved it: it stays where the user put it.
    window.hide();
    window.move(350, 250);
    window.show();
    EXPECT_EQ(window.pos(), QPoint(350, 250));

    // Beyond the edge only as far back as needed.
    QWidget beside;
    beside.resize(200, 150);
    beside.move(650, 400);
    beside.show();
    EXPECT_EQ(beside.size(), QSize(200, 150));
    EXPECT_EQ(beside.frameGeometry().right(), kScreen.right()) << Text(beside.frameGeometry());
    EXPECT_EQ(beside.frameGeometry().bottom(), kScreen.bottom()) << Text(beside.frameGeometry());
}

TEST_F(Placement, DialogsOpenCentredOverTheWindowTheyBelongTo)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.move(120, 60);
    owner.show();
    const QPoint centre = owner.frameGeometry().center();

    QDialog dialog(&owner);
    dialog.resize(200, 100);
    dialog.show();
    EXPECT_EQ(dialog.frameGeometry().center(), centre);

    // A window the owner opens without placing it goes over the owner too.
    QWidget tool(&owner, Qt::Window);
    tool.resize(160, 80);
    tool.show();
    EXPECT_EQ(tool.frameGeometry().center(), centre);

    // A message box, seen from inside its own event loop.
    QRect box;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* message = qobject_cast<QMessageBox*>(top); message && message->isVisible()) {
                box = message->frameGeometry();
                message->accept();
            }
        }
    });
    QMessageBox::information(&owner, "Note", "Centred over its owner.");
    ASSERT_TRUE(box.isValid());
    EXPECT_LE((box.center() - centre).manhattanLength(), 1) << Text(box);

    // An owner at the screen's edge: centred as far as the screen allows.
    owner.move(kScreen.right() - 150, kScreen.top());
    QDialog edge(&owner);
    edge.resize(300, 200);
    edge.show();
    EXPECT_TRUE(kScreen.contains(edge.frameGeometry())) << Text(edge.frameGeometry());
    EXPECT_EQ(edge.frameGeometry().center().y(), owner.frameGeometry().center().y());
    EXPECT_EQ(edge.frameGeometry().right(), kScreen.right());
}

TEST_F(Placement, SizesAreRememberedPerWindowAndStillFitTheScreen)
{
    {
        QWidget window;
        window.setObjectName("MenuEdit");
        window.resize(300, 200);
        window.show();
        window.resize(500, 320);
        window.hide();
    }
    EXPECT_EQ(settings->ReadText(WindowPlacement::kSection, "MenuEdit", ""), "500x320");
    QWidget again;
    again.setObjectName("MenuEdit");
    again.resize(300, 200);
    again.show();
    EXPECT_EQ(again.size(), QSize(500, 320));

    QWidget other; // another window does not take it
    other.setObjectName("Statistic");
    other.resize(300, 200);
    other.show();
    EXPECT_EQ(other.size(), QSize(300, 200));

    // Remembered from a larger screen: restored, but no larger than this one.
    settings->WriteText(WindowPlacement::kSection, "IstWerte", "1770x1200");
    QWidget live;
    live.setObjectName("IstWerte");
    live.show();
    EXPECT_EQ(live.frameGeometry().size(), kScreen.size());

    // A window of fixed size keeps it.
    settings->WriteText(WindowPlacement::kSection, "frmAbout", "500x500");
    QWidget fixed;
    fixed.setObjectName("frmAbout");
    fixed.setFixedSize(240, 160);
    fixed.show();
    EXPECT_EQ(fixed.size(), QSize(240, 160));
}

} // namespace
