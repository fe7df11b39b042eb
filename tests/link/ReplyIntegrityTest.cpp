// A reply is a reply: only a whole line that arrived in time and has the reply form (address,
// "HS", status) is returned by the channel. A reply cut short, random bytes, a line without a
// carriage return or an echo without a reply are failed exchanges; an unknown status is an
// error, never "OK". Callers decode none of them and act on none of them.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "live/AppLiveAccess.h"
#include "live/GpsDecoder.h"
#include "live/LiveCycle.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/CoreObjects.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace corvane {
namespace {

struct BadReply {
    const char* name;
    std::function<void(sim::VirtualEcu&)> arm; // spoils the replies to come
    bool answered;                             // the ECU answered, with an error status
};

// Every way a reply can be spoiled, for the next three tries of one exchange.
const BadReply kBadReplies[] = {
    {"cut short", [](sim::VirtualEcu& ecu) { ecu.TruncateNextReplies(3, 11); }, false},
    {"random bytes",
     [](sim::VirtualEcu& ecu) {
         for (int i = 0; i < 3; ++i)
             ecu.ReplaceNextReply(QByteArray("\x8f\x13Zq,,~\x01\r", 9));
     },
     false},
    {"no carriage return",
     [](sim::VirtualEcu& ecu) {
         for (int i = 0; i < 3; ++i)
             ecu.ReplaceNextReply(QByteArray(100 * 1024, 'A'));
     },
     false},
    {"another unit's line",
     [](sim::VirtualEcu& ecu) {
         for (int i = 0; i < 3; ++i)
             ecu.ReplaceNextReply("2,HS,OK,12560,650,0.35,7\r");
     },
     false},
    {"echo without reply",
     [](sim::VirtualEcu& ecu) {
         for (int i = 0; i < 3; ++i)
             ecu.ReplaceNextReply(QByteArray());
     },
     false},
    {"unknown status", [](sim::VirtualEcu& ecu) { ecu.ForceStatus(QStringLiteral("QX"), 3); }, true},
};

class ReplyIntegrityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu_.Start(&error)) << error.toStdString();
        core_ = std::make_unique<CoreObjects>(notifier_, dir_.filePath(QStringLiteral("reply.ini")), Timings::Short());
        core_->Ports().SetOverride(1, ecu_.DevicePath());
    }
    CommandChannel& Channel() { return core_->Channel(); }

    QTemporaryDir dir_;
    sim::VirtualEcu ecu_;
    RecordingNotifier notifier_;
    std::unique_ptr<CoreObjects> core_;
};

TEST(ReplyForm, OnlyAWholeReplyToTheCommandCounts)
{
    const struct {
        const char* reply;
        const char* command;
        bool good;
    } cases[] = {
        {"1,HS,OK,12560,650,0.35,7", "1,RAC,1", true},
        {"1,HS,PR", "1,WPA, 2, 7,9999", true},
        {" 3,HS,OK,1", " 3,RAC,1", true},
        {"3,HS,OK,1", " 3,RAC,1", true},
        {"1,HS,OK,77", "1,RAC,1", true}, // the form is there; a cut is told by the missing terminator
        {"1,HS,O", "1,RAC,1", false},
        {"1,HS", "1,RAC,1", false},
        {"2,HS,OK,1", "1,RAC,1", false},
        {"1,XX,OK", "1,RAC,1", false},
        {"x,HS,OK", "1,RAC,1", false},
        {",HS,OK", "1,RAC,1", false},
        {"1,HS,ok", "1,RAC,1", false},
        {"", "1,RAC,1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReplyTo(QLatin1String(c.reply), QLatin1String(c.command)), c.good) << c.reply;
}

TEST_F(ReplyIntegrityTest, ASpoiledReplyIsAFailedExchangeNeverDecoded)
{
    for (const BadReply& bad : kBadReplies) {
        SCOPED_TRACE(bad.name);
        // A good exchange first, so that nothing is left over from the case before.
        ASSERT_TRUE(Channel().SendCommand(QStringLiteral("1,RAC,1")).Good());
        bad.arm(ecu_);
        const Reply reply = Channel().SendCommand(QStringLiteral("1,RAC,1"));
        if (bad.answered) {
            EXPECT_FALSE(reply.ComFailed);
            EXPECT_EQ(reply.RecError, kUnknownStatusError) << "an unknown status is not OK";
            EXPECT_FALSE(reply.Good());
        } else {
            EXPECT_TRUE(reply.line.isEmpty()) << "returned: " << reply.line.left(40).toStdString();
            EXPECT_TRUE(reply.ComFailed);
            EXPECT_TRUE(Channel().LastExchangeFailed());
            EXPECT_FALSE(Channel().InfoText().isEmpty());
        }
        EXPECT_TRUE(reply.RecField(3).isEmpty()) << "no field of a spoiled reply is kept";
        EXPECT_FALSE(reply.RecValue(3).has_value());
    }
}

TEST_F(ReplyIntegrityTest, TheLiveLoopNeitherDecodesNorActsOnACutReply)
{
    InstallMenuNames(core_->Menus());
    ReadAllMenus(Channel(), core_->Menus(), core_->CurrentModes());
    AppLiveAccess access(core_->Context());
    GpsAltitudeStats gps;
    LiveCycle cycle(Channel(), access, gps);
    cycle.Load();
    cycle.StartUp();

    // The engine runs in state 7 under PC control, the auxiliary channel armed.
    ecu_.SetFuelRest(500);
    Channel().SendCommand(QStringLiteral("1,WSM,1"));
    Channel().SendCommand(QStringLiteral("1,TCO,1"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ecu_.AdvanceTime(1.0);
            return ecu_.TurbineState() == 7;
        },
        10000));
    cycle.FastTick();
    const int stateBefore = cycle.Display().stateIndex;
    const double rpmBefore = cycle.Display().rpmReadout;
    ASSERT_EQ(stateBefore, 7);

    for (const BadReply& bad : kBadReplies) {
        SCOPED_TRACE(bad.name);
        ecu_.ClearReceived();
        bad.arm(ecu_);
        cycle.FastTick();
        EXPECT_EQ(cycle.Display().stateIndex, stateBefore) << "the state shown is the last good one";
        EXPECT_EQ(cycle.Display().rpmReadout, rpmBefore);
        for (const QString& line : ecu_.ReceivedLines())
            EXPECT_FALSE(line.contains(QLatin1String(",WAU,")) || line.contains(QLatin1String(",WTH,"))
                         || line.contains(QLatin1String(",TCO,")))
                << "an automatic command after a spoiled reply: " << line.toStdString();
        // Let whatever is still spoiled run out before the next case.
        for (int i = 0; i < 3; ++i)
            Channel().SendCommand(QStringLiteral("1,RTY,0"));
    }
}

} // namespace
} // namespace corvane
