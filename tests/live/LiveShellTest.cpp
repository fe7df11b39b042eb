// The live window opened with "Show Real Values": on closing it broadcasts the end of PC control
// and goes, and the next opening starts a fresh window with PC control off.
#include "support/ShellFixture.h"
#include "support/Wait.h"

#include "live/LiveCycle.h"
#include "live/ui/IstWerte.h"
#include "live/ui/RpmGraphic.h"
#include "shell/ShellRuntime.h"

#include <QApplication>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace corvane::test {
namespace {

TEST_F(ShellFixture, LiveWindowBroadcastsOnCloseAndReopensFresh)
{
    Preset("Settings", "SerNo", ecu_.Serial());
    Start();
    QPointer<IstWerte> first;
    bool pcControlWhileOpen = false;
    // Once the window polls, PC control goes on; once the ECU has it, the window is closed.
    auto polling = [&] {
        auto* live = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        return live && live->Cycle().FastTicks() >= 1;
    };
    WhenTrue(&Main(), polling, [&] {
        first = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        if (!first)
            return;
        first->Cycle().SetRemoteControl(true);
        WhenTrue(&Main(), [&] { return ecu_.PcControl(); }, [&] {
            pcControlWhileOpen = ecu_.PcControl();
            if (first)
                first->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton); // returns when the loop ends
    EXPECT_TRUE(pcControlWhileOpen);
    // The leave lines go out on the line behind the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 5000)) << "the unload broadcast ended PC control";
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 1000)) << "the window is gone once it closed";
    // The device records what reached it on its own thread.
    (void)QTest::qWaitFor([&] { return ecu_.ReceivedLines().endsWith("0,TCO,2"); }, 3000);
    const QStringList lines = ecu_.ReceivedLines();
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"1,SER,18,0,6083", "0,WSM,0", "0,TCO,2"}));

    bool remoteAtStart = true;
    bool reopened = false;
    WhenTrue(&Main(), polling, [&] {
        auto* again = Main().findChild<IstWerte*>(QStringLiteral("IstWerte"));
        if (!again)
            return;
        reopened = true;
        remoteAtStart = again->Cycle().Display().remoteOn;
        again->close();
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    EXPECT_TRUE(reopened);
    EXPECT_FALSE(remoteAtStart);
}

} // namespace
} // namespace corvane::test

namespace corvane::test {
namespace {

// The live window with the engine started under PC control; `then` runs inside its loop.
class LivePcControl : public ShellFixture {
protected:
    IstWerte* Live() { return Main().findChild<IstWerte*>(QStringLiteral("IstWerte")); }

    void RunEngineUnderPcControl(std::function<void()> then)
    {
        Preset("Settings", "SerNo", ecu_.Serial());
        Start();
        ecu_.SetFuelRest(800);
        WhenTrue(&Main(), [&] { return Live() && Live()->Cycle().FastTicks() >= 1; }, [this, then] {
            Live()->Cycle().SetAlternateControl(true);
            Live()->Cycle().SetRemoteControl(true);
            WhenTrue(&Main(), [this] { return ecu_.PcControl(); }, [this, then] {
                Live()->Cycle().ClickStart();
                WhenTrue(&Main(), [this] { return Live()->Cycle().EngineUnderPcControl(); }, then);
            });
        });
    }

    template <typename Box = QMessageBox>
    Box* Question(const QString& name) const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name && widget->isVisible())
                return qobject_cast<Box*>(widget);
        return nullptr;
    }
};

TEST_F(LivePcControl, ClosingTheLiveWindowAsksAndTheMainWindowSaysTheRadioHasControlAgain)
{
    bool askedFirst = false, stayedAfterNo = false;
    RunEngineUnderPcControl([&] {
        Live()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        WhenTrue(&Main(), [&] { return Question("ConfirmPcClose") != nullptr; }, [&] {
            askedFirst = Question("ConfirmPcClose") && Live()->isVisible();
            Question("ConfirmPcClose")->button(QMessageBox::No)->click();
            WhenTrue(&Main(), [] { return true; }, [&] {
                stayedAfterNo = Live()->isVisible() && ecu_.PcControl();
                Live()->close();
                WhenTrue(&Main(), [&] { return Question("ConfirmPcClose") != nullptr; },
                         [&] { Question("ConfirmPcClose")->button(QMessageBox::Yes)->click(); });
            });
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton); // returns when the loop ends
    EXPECT_TRUE(askedFirst);
    EXPECT_TRUE(stayedAfterNo) << "No keeps the window and PC control";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 5000)) << "the leave lines ended PC control";
    EXPECT_TRUE(Main().Note().contains(QLatin1String("radio"))) << Main().Note().toStdString();
}

TEST_F(LivePcControl, EndingTheProgramAsksThenClosesTheLiveWindowSendsItsLinesAndReleasesThePort)
{
    bool ended = false, askedFirst = false;
    Build();
    Main().endProgram = [&] { ended = true; };
    RunEngineUnderPcControl([&] {
        Main().close();
        WhenTrue(&Main(), [&] { return Question("ConfirmExit") != nullptr; }, [&] {
            askedFirst = Main().isVisible() && Live()->isVisible();
            Question("ConfirmExit")->button(QMessageBox::Yes)->click();
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    EXPECT_TRUE(askedFirst);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(Main().isVisible());
    ASSERT_NE(Live(), nullptr);
    EXPECT_FALSE(Live()->isVisible()) << "the live window closed through its unload";
    // As the program does once its event loop has ended: the lines the window left go out.
    runtime_->Shutdown();
    EXPECT_FALSE(Channel().Port().IsOpen()) << "the port and its lock are released";
    (void)QTest::qWaitFor([&] { return ecu_.ReceivedLines().endsWith("0,TCO,2"); }, 3000);
    const QStringList lines = ecu_.ReceivedLines();
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"0,WSM,0", "0,TCO,2"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ecu_.PcControl(); }, 3000));
}

} // namespace
} // namespace corvane::test

namespace corvane::test {
namespace {

TEST_F(LivePcControl, TheEmergencyStopKeyStopsTheEngineFromAChartWindowAndTheSessionIsRecorded)
{
    QTemporaryDir records;
    Preset("Live", "RecordFolder", records.path());
    QString recMark;
    RunEngineUnderPcControl([&] {
        recMark = Live()->findChild<QLabel*>(QStringLiteral("RecMark"))->text();
        Live()->RpmChart()->show();
        Live()->RpmChart()->activateWindow();
        ecu_.ClearReceived();
        QTest::keyClick(Live()->RpmChart(), IstWerte::kEmergencyStopKey);
        WhenTrue(&Main(), [&] { return ecu_.ReceivedLines().contains("1,TCO,0"); }, [&] {
            Live()->Cycle().SetRemoteControl(false);
            WhenTrue(&Main(), [&] { return !ecu_.PcControl(); }, [&] { Live()->close(); });
        });
    });
    QTest::mouseClick(Find<QPushButton>("Test"), Qt::LeftButton);
    EXPECT_TRUE(ecu_.ReceivedLines().contains("1,TCO,0")) << "the key sent the stop";

    const QStringList files = QDir(records.path()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(ecu_.Serial() + u'_')) << files.first().toStdString();
    EXPECT_TRUE(recMark.contains(files.first())) << recMark.toStdString();
    QFile file(QDir(records.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_GE(lines.size(), 4) << "the header and a row per tick";
    EXPECT_TRUE(lines.first().startsWith("time,rpm,egt"));
}

} // namespace
} // namespace corvane::test
