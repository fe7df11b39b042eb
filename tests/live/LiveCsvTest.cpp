// The live values as CSV rows for scripts.
#include "support/FakeEcuAccess.h"

#include "common/Notifier.h"
#include "live/LiveCsv.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

class LiveCsvTest : public ::testing::Test {
protected:
    LiveCsvTest()
    {
        port.AnswerLikeALiveEcu();
        port.byMnemonic[QStringLiteral("RAC")] = {QStringLiteral("1,HS,OK,12560,455,0.32,17,40")};
        port.byMnemonic[QStringLiteral("RFI")] = {QStringLiteral("1,HS,OK,150.5,820,60000,7.9,3725")};
        port.byMnemonic[QStringLiteral("RAI")] = {QStringLiteral("1,HS,OK,88,90,1200,140,75")};
        port.byMnemonic[QStringLiteral("RSS")] = {QStringLiteral("1,HS,OK,0,0,66")};
        port.byMnemonic[QStringLiteral("RSY")] = {QStringLiteral("1,HS,OK,0,0,1023")};
    }
    // Collects every line RunLiveCsv emits, header first, and keeps the result for its row and
    // failure counts. `count` is the number of rows asked for.
    QStringList Run(bool acs, int count)
    {
        QStringList lines;
        result = RunLiveCsv(channel, acs, count, 10, [&](const QString& line) { lines << line; });
        return lines;
    }

    test::ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    LiveCsvResult result;
};

TEST_F(LiveCsvTest, RowsFollowTheFirmware)
{
    const QStringList acs = Run(true, 2);
    // The header plus the two rows asked for.
    ASSERT_EQ(acs.size(), 3);
    EXPECT_EQ(acs[0], QStringLiteral("time,rpm,egt,pump,state,state_name,throttle,air_speed,air_speed_set,distance,"
                                     "fuel_flow,fuel_rest,set_rpm,battery,run_time"));
    // The first row's time is 0.000. State 17 takes the name SpeedCtrl, and the RAI and RFI fields
    // follow the RAC ones.
    EXPECT_TRUE(acs[1].startsWith(QStringLiteral("0.000,12560,455,0.32,17,SpeedCtrl,40,88,90,1200,150.5,820,60000,7.9,3725")))
        << acs[1].toStdString();
    EXPECT_EQ(port.Received().mid(0, 3), (QStringList{"1,RAC,1", "1,RAI,0", "1,RFI,0"}));

    port.ClearReceived();
    const QStringList basic = Run(false, 1);
    EXPECT_EQ(basic[0], QStringLiteral("time,rpm,egt,pump,state,state_name,throttle,air_speed,battery"));
    // Without ACS the row ends with throttle 40, then 66 (the third RSS field) as air speed, then
    // the battery value from RSY.
    EXPECT_TRUE(basic[1].endsWith(QStringLiteral(",40,66,14.307"))) << basic[1].toStdString();
    EXPECT_EQ(port.Received(), (QStringList{"1,RAC,1", "1,RSS,0", "1,RSY,0"}));
}

TEST_F(LiveCsvTest, FailedReadsLeaveGapsOrSkipTheRow)
{
    port.byMnemonic[QStringLiteral("RFI")] = {QStringLiteral("1,HS,NA")};
    const QStringList lines = Run(true, 1);
    ASSERT_EQ(lines.size(), 2);
    // A refused RFI leaves all five of its columns empty, while the RAI figures before them stay.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",88,90,1200,,,,,"))) << lines[1].toStdString();

    // A reply without its last fields: those columns stay empty, never 0 or an earlier value.
    port.byMnemonic[QStringLiteral("RFI")] = {QStringLiteral("1,HS,OK,150.5,820")};
    const QStringList shortReply = Run(true, 1);
    ASSERT_EQ(shortReply.size(), 2);
    EXPECT_TRUE(shortReply[1].endsWith(QStringLiteral(",88,90,1200,150.5,820,,,"))) << shortReply[1].toStdString();

    // No row without a whole engine read: a refused RAC, or one that lacks the throttle.
    for (const char* rac : {"1,HS,UC", "1,HS,OK,12560,455,0.32,17"}) {
        port.byMnemonic[QStringLiteral("RAC")] = {QLatin1String(rac)};
        // Both tries fail, so only the header is written: rows 0, failed 2.
        EXPECT_EQ(Run(true, 2).size(), 1) << "header only: " << rac;
        EXPECT_EQ(result.rows, 0);
        EXPECT_EQ(result.failed, 2);
    }
}

} // namespace
} // namespace corvane
