// The periodic work of the working windows with the line lost part-way through a tick: the live
// loop, a test stand tick with its instruments, a hardware test tick. A complete tick first gives
// the tick's traffic; the device then hangs up after its first line, half of them and all but
// the last. Every tick must stay within its bound, the window must show that the ECU is gone
// (and the main window's status line say "Device lost"), and once the device is back on its
// port the same ticks must bring current values again.
#include "bench/stand_rig.h"
#include "support/Printers.h"
#include "support/TestTimings.h"

#include "hwtest/HardwareTest.h"
#include "hwtest/ui/HardwareTestWindow.h"
#include "link/CommandChannel.h"
#include "live/AppLiveAccess.h"
#include "live/LiveCycle.h"
#include "shell/LinkStatus.h"
#include "teststand/StandCycle.h"
#include "teststand/StandInstruments.h"
#include "teststand/StandProtocol.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QTest>
#include <set>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// One working window's periodic work, seen from outside.
class TickDriver {
public:
    virtual ~TickDriver() = default;
    virtual void Tick() = 0;
    // The window shows that the ECU does not answer.
    virtual bool ShowsLost() const = 0;
    // The values shown are current again.
    virtual bool Current() const = 0;
};

class LiveDriver : public TickDriver {
public:
    explicit LiveDriver(StandRig& rig) : access_(rig.context), cycle_(rig.channel, access_, rig.gpsStats)
    {
        cycle_.SetLeaveQueue(&rig.leaveQueue);
        cycle_.Load();
        cycle_.StartUp();
    }
    ~LiveDriver() override { cycle_.Unload(); }
    void Tick() override { cycle_.FastTick(); }
    bool ShowsLost() const override { return cycle_.Display().stale; }
    bool Current() const override { return !cycle_.Display().stale && cycle_.Display().actLed; }

private:
    AppLiveAccess access_;
    LiveCycle cycle_;
};

class StandDriver : public TickDriver {
public:
    explicit StandDriver(StandRig& rig)
        : forcePort_(rig.portMap), pressurePort_(rig.portMap), torquePort_(rig.portMap),
          instruments_(forcePort_, pressurePort_, torquePort_, &rig.notifier), ecu_(rig.context),
          protocol_(rig.protocol), cycle_(ecu_, instruments_, protocol_, rig.notifier)
    {
        cycle_.askRetry = [this] {
            ++disconnectedAsked_; // "ECU-Disconnected": Retry
            return true;
        };
        instruments_.OpenForceComPort(2);
        instruments_.OpenPressureComPort(3);
        instruments_.OpenTorqueComPort(4);
        cycle_.Inputs().useForce = true;
        cycle_.Inputs().usePressure = true;
        cycle_.Inputs().useTorque = true;
        cycle_.Load();
    }
    void Tick() override
    {
        cycle_.TurbineUpdateTick();
        cycle_.ProcessTick();
    }
    bool ShowsLost() const override { return disconnectedAsked_ > 0 && cycle_.Display().engineStale; }
    bool Current() const override { return !cycle_.Display().engineStale && cycle_.Display().instrumentFault.isEmpty(); }

private:
    QtSerialPort forcePort_, pressurePort_, torquePort_;
    stand::StandInstruments instruments_;
    stand::AppStandEcu ecu_;
    stand::StandProtocol protocol_;
    stand::StandCycle cycle_;
    int disconnectedAsked_ = 0;
};

class HardwareTestDriver : public TickDriver {
public:
    // The window (never shown) wires the test to the program's shared objects.
    explicit HardwareTestDriver(StandRig& rig) : window_(rig.context) {}
    // One display poll: five ticks.
    void Tick() override
    {
        for (int i = 0; i < HardwareTest::kPollEvery; ++i)
            window_.Test().Tick();
    }
    bool ShowsLost() const override { return Count(true) == int(Stale().size()); }
    bool Current() const override { return Count(false) == int(Stale().size()); }

private:
    const std::array<bool, 5>& Stale() const { return const_cast<HardwareTestWindow&>(window_).Test().Display().stale; }
    int Count(bool stale) const { return int(std::count(Stale().begin(), Stale().end(), stale)); }

    HardwareTestWindow window_;
};

struct TickOperation {
    const char* name;
    std::function<std::unique_ptr<TickDriver>(StandRig&)> make;
};

void PrintTo(const TickOperation& op, std::ostream* os) { *os << op.name; }

const TickOperation kOperations[] = {
    {"live_loop", [](StandRig& rig) { return std::make_unique<LiveDriver>(rig); }},
    {"test_stand_tick", [](StandRig& rig) { return std::make_unique<StandDriver>(rig); }},
    {"hardware_test_tick", [](StandRig& rig) { return std::make_unique<HardwareTestDriver>(rig); }},
};

qint64 ExchangeBoundMs(const Timings& t)
{
    return 3 * (t.echoTimeoutMs + t.replyTimeoutMs + t.flushSettleMs);
}

class TickLineLoss : public ::testing::TestWithParam<TickOperation> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig_.ok);
        rig_.channel.SetTimings(test::VirtualEcuTimings());
    }
    // The device back on a fresh line, on the port the program knows.
    void Replug()
    {
        QString error;
        const QString path = rig_.ecu.Restart(&error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        rig_.portMap.SetOverride(1, path);
        rig_.ecu.ResetSentCounts();
    }
    // Ticks until `done` or `limitMs`; every tick is timed against `tickBoundMs`.
    bool TickUntil(TickDriver& driver, const std::function<bool()>& done, qint64 limitMs, qint64 tickBoundMs)
    {
        QElapsedTimer total;
        total.start();
        while (!done() && total.elapsed() < limitMs) {
            QElapsedTimer tick;
            tick.start();
            driver.Tick();
            longestTickMs_ = std::max(longestTickMs_, tick.elapsed());
            EXPECT_LE(tick.elapsed(), tickBoundMs);
            QTest::qWait(5); // the tick timer's pause: events of the line get served
        }
        return done();
    }

    StandRig rig_;
    qint64 longestTickMs_ = 0;
};

TEST_P(TickLineLoss, TicksStayBoundedShowTheLossAndRecover)
{
    ASSERT_TRUE(rig_.StartEngine());
    LinkStatus status(rig_.channel, rig_.portMap);
    std::unique_ptr<TickDriver> driver = GetParam().make(rig_);
    // A tick of a working window makes a few exchanges; it may wait out one of them.
    const qint64 tickBoundMs = 2 * ExchangeBoundMs(rig_.channel.Timing()) + 1000;
    ASSERT_TRUE(TickUntil(*driver, [&] { return driver->Current(); }, 10000, tickBoundMs));

    rig_.ecu.ResetSentCounts();
    driver->Tick();
    const int lines = int(rig_.ecu.LinesSent());
    ASSERT_GE(lines, 2) << "a tick talks to the ECU";

    for (const int cut : std::set<int>{1, lines / 2, lines - 1}) {
        SCOPED_TRACE(std::string(GetParam().name) + ": lost after line " + std::to_string(cut) + " of a tick's "
                     + std::to_string(lines));
        rig_.ecu.HangUpAfterLines(cut);
        // Stale shows after a second without a good answer.
        EXPECT_TRUE(TickUntil(*driver, [&] { return driver->ShowsLost(); }, 5000 + tickBoundMs, tickBoundMs));
        EXPECT_FALSE(rig_.ecu.LineUp());
        EXPECT_EQ(status.StateText(), QStringLiteral("Device lost"));

        Replug();
        EXPECT_TRUE(TickUntil(*driver, [&] { return driver->Current(); }, 10000, tickBoundMs))
            << "no current values after the device came back";
        EXPECT_FALSE(rig_.channel.Quarantined()) << "the same ECU answers: the line is trusted again";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWorkingWindow, TickLineLoss, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<TickOperation>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
