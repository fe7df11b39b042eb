// The message boxes and dialogs the working windows raise: their texts are readable against their
// background (contrast ratio at least 4.5, measured on the grabbed picture), also over the dark
// test stand and live windows, and each box belongs to the window that raised it.
#include "support/Answer.h"
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "flightlog/ui/FlightData.h"
#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"
#include "session/TestProtocol.h"
#include "shell/ui/WidgetNotifier.h"
#include "teststand/ui/TestRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace corvane::test {

namespace {

double Luminance(QColor c)
{
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a box looked like when it was open.
struct Seen {
    QString what;
    double weakest = 0;      // lowest text contrast of its labels and buttons
    QString weakestText;     // the text with that contrast
    bool ownedByRaiser = false;
};

// The lowest contrast of any text on the dialog: for each label and push button, its background
// is the commonest colour under it and its text the colour farthest from that; a check box or
// radio button's text is drawn in its palette's text colour. Disabled controls are left out.
Seen Look(QWidget* dialog, QWidget* raiser, const QString& what)
{
    Seen seen;
    seen.what = what;
    seen.weakest = 99;
    const QImage picture = dialog->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        if (text.trimmed().isEmpty() || !widget->isVisibleTo(dialog) || !widget->isEnabled() || widget->window() != dialog)
            continue;
        const QRect area(widget->mapTo(dialog, QPoint(0, 0)) * ratio, widget->size() * ratio);
        QHash<QRgb, int> counts;
        for (int y = std::max(0, area.top()); y <= std::min(picture.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(picture.width() - 1, area.right()); ++x)
                ++counts[picture.pixel(x, y) | 0xff000000u];
        if (counts.isEmpty())
            continue;
        QRgb background = counts.begin().key();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() > counts.value(background))
                background = it.key();
        double contrast = 0;
        if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            contrast = Contrast(widget->palette().color(QPalette::WindowText), QColor(background));
        } else {
            for (auto it = counts.begin(); it != counts.end(); ++it)
                contrast = std::max(contrast, Contrast(QColor(it.key()), QColor(background)));
        }
        if (contrast < seen.weakest) {
            seen.weakest = contrast;
            seen.weakestText = text;
        }
    }
    const QWindow* handle = dialog->windowHandle();
    seen.ownedByRaiser = handle && raiser->windowHandle() && handle->transientParent() == raiser->windowHandle();
    return seen;
}

class DialogLook : public ShellFixture {
protected:
    void BuildWithBoxes()
    {
        Preset(QStringLiteral("Live"), QStringLiteral("RecordFolder"), dir_.filePath(QStringLiteral("recordings")));
        Preset("Settings", "SerNo", ecu_.Serial());
        Preset("Modes", "MasterMode", " 3");
        for (const char* key : {"ForceComPort", "PressureComPort", "TorqueComPort"})
            Preset("RS232", key, " 9");
        Preset("RS232", "Device9", "/nonexistent/meter");
        runtime_ = std::make_unique<ShellRuntime>(boxes_, SettingsPath(), VirtualEcuTimings(), nullptr, makePort_);
        ui_ = std::make_unique<ShellUi>(*runtime_);
        boxes_.SetParent(&Main());
        Start();
    }

    // Every modal dialog that opens is looked at once, as raised by `raiser_`, then answered:
    // Discard, Yes or OK where the box has it, else the dialog is cancelled.
    void WatchDialogs()
    {
        auto* timer = new QTimer(&Main());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, &Main(), [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || looked_.contains(modal) || !raiser_)
                return;
            // The program's messages (through its notifier) are looked at in a test of their own.
            if (modal->objectName().isEmpty() && !watchMessages_) {
                if (auto* message = qobject_cast<QMessageBox*>(modal); message && message->button(QMessageBox::Ok))
                    message->button(QMessageBox::Ok)->click();
                return;
            }
            looked_.append(modal);
            seen_.push_back(Look(modal, raiser_, modal->objectName()));
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                for (const auto button : {QMessageBox::Discard, QMessageBox::Yes, QMessageBox::Ok})
                    if (box->button(button)) {
                        box->button(button)->click();
                        return;
                    }
            }
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        timer->start();
    }

    QPointer<QWidget> raiser_;
    bool watchMessages_ = false;
    QList<QPointer<QWidget>> looked_;
    WidgetNotifier boxes_;
    std::vector<Seen> seen_;
};

} // namespace

TEST_F(DialogLook, BoxesOfTheWorkingWindowsAreReadableAndBelongToThem)
{
    BuildWithBoxes();
    WatchDialogs();
    auto lookedAt = [this](size_t n) { return QTest::qWaitFor([&] { return seen_.size() >= n; }, 5000); };

    // The test stand: a message through the program's notifier, its print dialog, the question
    // as it closes with unsaved rows.
    auto* stand = qobject_cast<TestRun*>(Main().OpenWorkingWindow("Command5"));
    ASSERT_NE(stand, nullptr);
    raiser_ = stand;
    QApplication::setActiveWindow(stand); // the operator works in it
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == stand; }, 2000));
    stand->findChild<QPushButton*>("Command20")->click(); // the print dialog
    ASSERT_TRUE(lookedAt(1));
    stand->Cycle().Inputs().serialNumber = QStringLiteral("E-1");
    stand->findChild<QPushButton*>("Command19")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime_->Protocol().UnsavedRows() > 0; }, 5000));
    stand->close(); // asks about the row not saved
    ASSERT_TRUE(lookedAt(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver() && !Host().Checking(); }, 10000));

    // The flight log: its question on closing.
    auto* log = qobject_cast<FlightData*>(Main().OpenWorkingWindow("Command1"));
    ASSERT_NE(log, nullptr);
    raiser_ = log;
    log->close();
    ASSERT_TRUE(lookedAt(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Host().IsTakenOver() && !Host().Checking(); }, 10000));

    // The live window: the question as it closes with the engine under PC control.
    ecu_.SetFuelRest(800);
    auto live = [this] { return Main().findChild<IstWerte*>(QStringLiteral("IstWerte")); };
    WhenTrue(&Main(), [&] { return live() && live()->Cycle().FastTicks() >= 1; }, [&] {
        live()->Cycle().Control().SetAlternateControl(true);
        live()->Cycle().Control().SetRemoteControl(true);
        WhenTrue(&Main(), [&] { return ecu_.PcControl(); }, [&] {
            live()->Cycle().Control().ClickStart();
            WhenTrue(&Main(), [&] { return live()->Cycle().Control().EngineUnderPc(); }, [&] {
                raiser_ = live();
                live()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
            });
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton); // returns once the live window has closed

    QStringList names;
    for (const Seen& s : seen_)
        names << s.what;
    EXPECT_EQ(names.join(u','), QStringLiteral("CMDialog,LeaveUnsavedBox,SaveLogBox,ConfirmPcClose"));
    for (const Seen& s : seen_) {
        EXPECT_GE(s.weakest, 4.5) << s.what.toStdString() << ": \"" << s.weakestText.toStdString() << "\"";
        EXPECT_TRUE(s.ownedByRaiser) << s.what.toStdString();
    }
}

} // namespace corvane::test

namespace corvane::test {

// A message the program gives through its notifier while the dark test stand is in front (the
// serial number missing as a row is logged).
TEST_F(DialogLook, NotifierMessagesOverTheTestStandAreReadable)
{
    BuildWithBoxes();
    watchMessages_ = true;
    WatchDialogs();
    auto* stand = qobject_cast<TestRun*>(Main().OpenWorkingWindow("Command5"));
    ASSERT_NE(stand, nullptr);
    QApplication::setActiveWindow(stand);
    raiser_ = stand;
    const size_t before = seen_.size();
    stand->findChild<QLineEdit*>("SerialNumberText")->clear();
    stand->Cycle().Inputs().serialNumber.clear();
    stand->findChild<QPushButton*>("Command19")->click(); // "Enter serial number!"
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen_.size() > before; }, 5000));
    for (const Seen& s : seen_) {
        EXPECT_GE(s.weakest, 4.5) << s.what.toStdString() << ": \"" << s.weakestText.toStdString() << "\"";
        EXPECT_TRUE(s.ownedByRaiser) << s.what.toStdString();
    }
}

} // namespace corvane::test
