// Closing the live window never waits on the ECU: against an ECU that has gone silent the window
// leaves the screen at once, its reads stop, and its leave lines go out on the line behind it,
// in order, before the main window's connection check could take the line again. What the
// silent ECU could not confirm stays pending until the line answers.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "live/GpsDecoder.h"
#include "live/ui/IstWerte.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/CoreObjects.h"
#include "session/LeaveQueue.h"
#include "session/WorkingWindowHost.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
namespace {

class LiveCloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu_.Start(&error)) << error.toStdString();
        // Production timings: the point is that a close does not wait them out.
        core_ = std::make_unique<CoreObjects>(notifier_, dir_.filePath(QStringLiteral("close.ini")));
        core_->Ports().SetOverride(1, ecu_.DevicePath());
        InstallMenuNames(core_->Menus());
        ReadAllMenus(core_->Channel(), core_->Menus(), core_->CurrentModes());
        ReadEcuIdentity(core_->Channel(), core_->Identity());
    }

    // Lines the ECU received from index `from` on.
    QStringList ReceivedFrom(int from) const { return ecu_.ReceivedLines().mid(from); }

    QTemporaryDir dir_;
    sim::VirtualEcu ecu_;
    RecordingNotifier notifier_;
    std::unique_ptr<CoreObjects> core_;
    GpsAltitudeStats gps_;
};

TEST_F(LiveCloseTest, ClosingAgainstASilentEcuIsImmediateAndTheLeaveLinesFollowInOrder)
{
    QPointer<IstWerte> window = new IstWerte(core_->Context(), gps_);
    window->show();
    ASSERT_TRUE(core_->Host().TakeOver(window));

    int closedAt = -1;
    bool hiddenAtOnce = false;
    QElapsedTimer sinceClose;
    // Once the loop polls, the ECU goes silent; a moment later, with a read waiting on its
    // time-outs, the operator closes the window.
    QTimer::singleShot(600, window, [&] {
        ecu_.SetSilent(true);
        QTimer::singleShot(300, window, [&] {
            closedAt = int(ecu_.ReceivedLines().size());
            sinceClose.start();
            window->close();
            hiddenAtOnce = window->isHidden();
        });
    });
    window->Do_IstWerte(); // returns when the window has unloaded
    const qint64 closeTookMs = sinceClose.elapsed();

    ASSERT_GE(closedAt, 0);
    EXPECT_TRUE(hiddenAtOnce) << "the window leaves the screen the moment it is closed";
    EXPECT_LT(closeTookMs, 1000) << "the unload does not wait out the silent ECU's time-outs";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !core_->Host().IsTakenOver(); }, 1000))
        << "the line is given back with the window";

    // The leave lines go out behind the window: the simulation-mode end first (an exchange the
    // silent ECU does not answer, so it is tried again), then the broadcasts.
    const bool acs = core_->Identity().AcsFlag;
    const QString last = acs ? QStringLiteral("0,TCO,2") : QStringLiteral("0,WSM,0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReceivedFrom(closedAt).contains(last); }, 20000));
    QStringList after = ReceivedFrom(closedAt);
    after.removeAll(QString()); // the silent ECU also hears any probe's bare carriage returns
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first(), "1,SER,18,0,6083") << "nothing is read after the close";
    const int wsm = int(after.indexOf("0,WSM,0"));
    EXPECT_GT(wsm, 0);
    for (const QString& line : after.mid(0, wsm))
        EXPECT_EQ(line, "1,SER,18,0,6083") << "only the tries of the first leave line come first";
    for (const QString& line : after)
        EXPECT_FALSE(line.contains(QLatin1String(",RAC,"))) << "a read after the close: " << line.toStdString();
    if (acs) {
        EXPECT_EQ(after.indexOf("0,TCO,2"), wsm + 1);
    }

    // Nothing was confirmed: all of it waits for the line to answer, and goes out then.
    QStringList expectedPending{"1,SER,18,0,6083", "0,WSM,0"};
    if (acs)
        expectedPending << "0,TCO,2";
    EXPECT_EQ(core_->Leave().Pending(), expectedPending);
    ecu_.SetSilent(false);
    ecu_.ClearReceived();
    EXPECT_TRUE(core_->Leave().Flush());
    EXPECT_FALSE(core_->Leave().HasPending());
    EXPECT_EQ(ecu_.ReceivedLines().mid(0, 1), QStringList{"1,SER,18,0,6083"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ecu_.ReceivedLines().contains("0,WSM,0"); }, 2000));
}

TEST_F(LiveCloseTest, ClosingWhileTheWindowStillLoadsEndsItsReadsAtOnce)
{
    ecu_.SetSilent(true);
    QPointer<IstWerte> window = new IstWerte(core_->Context(), gps_);
    window->show();
    ASSERT_TRUE(core_->Host().TakeOver(window));
    QElapsedTimer sinceClose;
    QTimer::singleShot(200, window, [&] {
        sinceClose.start();
        window->close();
    });
    window->Do_IstWerte();
    EXPECT_LT(sinceClose.elapsed(), 1000) << "the load's re-reads are not waited out";
    EXPECT_TRUE(QTest::qWaitFor([&] { return core_->Leave().Pending().contains("0,WSM,0"); }, 20000))
        << "the leave lines were tried";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core_->Host().IsTakenOver(); })) << "the line comes back with the window";
    EXPECT_FALSE(core_->Channel().ExchangesStopped()) << "the line is open again once the window has gone";
}

} // namespace
} // namespace corvane
