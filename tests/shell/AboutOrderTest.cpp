// The About window's OK runs the full menu read at the address in use and changes the address
// mode after it: a code word and a refresh number given together never send the menu read or
// the new stamp to another ECU.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/PortMap.h"
#include "menus/MenuTable.h"
#include "session/CoreObjects.h"
#include "shell/AboutSession.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"
#include "support/TestTimings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AboutOrder, TheMenuReadAndTheStampGoToTheEcuInUseBeforeTheAddressModeChanges)
{
    const struct {
        int multiMode, address; // stored before OK
        const char* code;
        const char* number;
        const char* firstRmi; // the address form of the first menu read
        const char* wsn;      // and of the new stamp
        int multiModeAfter;
    } cases[] = {
        {1, 3, "plinth", "7302", " 3,RMI,", " 3,WSN,", 0},
        {0, 1, "braxo", "7302", "1,RMI,", "1,WSN,", 1},
        {1, 3, "braxo4", "5274", " 3,RMI,", " 3,WSN,", 1},
        {1, 3, "", "7302", " 3,RMI,", " 3,WSN,", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.number);
        QTemporaryDir dir;
        sim::VirtualEcu ecu;
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        ecu.SetAddress(c.address);
        RecordingNotifier notifier;
        CoreObjects core(notifier, dir.filePath(QStringLiteral("about.ini")), test::VirtualEcuTimings());
        core.Ports().SetOverride(1, ecu.DevicePath());
        core.Channel().MultiMode = c.multiMode;
        core.Channel().MultiModeAdr = c.address;
        AboutSession about(core.Context());

        about.Ok(QLatin1String(c.code), QLatin1String(c.number));

        QString firstRmi, wsn;
        for (const QString& line : ecu.ReceivedLines()) {
            if (firstRmi.isEmpty() && line.contains(QLatin1String(",RMI,")))
                firstRmi = line;
            if (wsn.isEmpty() && line.contains(QLatin1String(",WSN,")))
                wsn = line;
        }
        EXPECT_TRUE(firstRmi.startsWith(QLatin1String(c.firstRmi))) << firstRmi.toStdString();
        EXPECT_TRUE(wsn.startsWith(QLatin1String(c.wsn))) << wsn.toStdString();
        EXPECT_EQ(core.Channel().MultiMode, c.multiModeAfter);
    }
}

} // namespace
} // namespace corvane
