/*
 * Checks how mode and port settings are loaded from the INI store into the command channel, the
 * Modes object and the instrument ports, and how they are written back. Each test gets a new
 * fixture, and so a new temporary folder. Loading writes every key back in a leading-blank form,
 * so damaged keys are repaired on disk. Access words are read with factory defaults but are not
 * written. ApplyModeCodes is called directly on a Modes value: code words change the master bits,
 * the address mode and the highest address, and numbers decide whether menus are refreshed.
 */
#include "common/AppSettings.h"
#include "link/LinkSettings.h"
#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "support/ScriptedPort.h"
#include "link/CommandChannel.h"
#include "support/Printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Members are built in declaration order, so dir must come before path and path before store. The
// channel takes the port and notifier declared above it, so reordering these fields would hand it
// objects that are not built yet.
class SettingsFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("corvane.ini"));
    SettingsStore store{path};
    test::ScriptedPort port;
    RecordingNotifier notifier;
    CommandChannel channel{port, notifier, Timings::Short()};
    Modes modes;
};

} // namespace

TEST_F(SettingsFixture, FirstRunWritesEveryKeyBackWithDefaultsInLeadingBlankForm)
{
    InstrumentPorts ports;
    LoadModeSettings(store, channel, modes);
    LoadPortSettings(store, channel, ports);

    // Every expected text keeps a blank before the number, as in " 9600". A key written back
    // without that blank, or not written at all, fails here even when its value is right.
    const struct { const char* section; const char* key; const char* text; } expected[] = {
        {"Modes", "MultiMode", " 0"},       {"Modes", "MultiModeAdr", " 1"},  {"Modes", "MasterMode", " 0"},
        {"Modes", "MaxSlaves", " 1"},       {"RS232", "Baudrate", " 9600"},   {"RS232", "ComPort", " 1"},
        {"RS232", "ForceComPort", " 2"},    {"RS232", "TorqueComPort", " 4"}, {"RS232", "PressureComPort", " 3"},
    };
    SettingsStore reopened(path); // what is on disk, not what the object remembers
    for (const auto& e : expected)
        EXPECT_EQ(reopened.ReadText(e.section, e.key, QStringLiteral("<missing>")), QLatin1String(e.text))
            << e.section << "/" << e.key;
    // Loading must also put the values on the channel and the port set, not only into the file.
    EXPECT_EQ(channel.ComPort, 1);
    EXPECT_EQ(channel.Baudrate, 9600);
    EXPECT_EQ(ports.PressureComPort, 3);
}

TEST_F(SettingsFixture, StoredValuesAreUsedAndDamagedOnesFallBackToTheDefault)
{
    // Each damaged entry is of a different kind: text instead of a number, a port name instead of
    // a port number, and port numbers 11 and 0, which the test expects to fall back. Valid
    // entries, such as 38400 and MultiMode 1, must pass through unchanged.
    store.WriteText("Modes", "MultiMode", " 1");
    store.WriteText("Modes", "MultiModeAdr", "garbage");
    store.WriteText("Modes", "MasterMode", " 3");
    store.WriteText("RS232", "Baudrate", " 38400");
    store.WriteText("RS232", "ComPort", "COM5");
    store.WriteText("RS232", "ForceComPort", " 11");
    store.WriteText("RS232", "TorqueComPort", " 0");
    InstrumentPorts ports;
    LoadModeSettings(store, channel, modes);
    LoadPortSettings(store, channel, ports);
    EXPECT_EQ(channel.MultiMode, 1);
    EXPECT_EQ(channel.MultiModeAdr, 1);
    // MasterMode 3 carries both bits, so master mode and test mode are both on.
    EXPECT_TRUE(modes.MasterModeOn());
    EXPECT_TRUE(modes.TestModeOn());
    EXPECT_EQ(channel.Baudrate, 38400);
    EXPECT_EQ(channel.ComPort, 1);
    EXPECT_EQ(ports.ForceComPort, 2);
    EXPECT_EQ(ports.TorqueComPort, 4);
    // The write-back repairs the damaged keys.
    EXPECT_EQ(store.ReadText("Modes", "MultiModeAdr", ""), " 1");
    EXPECT_EQ(store.ReadText("RS232", "ComPort", ""), " 1");
}

TEST_F(SettingsFixture, PortChoiceIsStoredAndUsedOnTheNextStart)
{
    channel.ComPort = 5;
    channel.Baudrate = 38400;
    WriteEcuPortSettings(store, channel);
    WriteForceComPort(store, 7);

    SettingsStore reopened(path);
    // A second channel on the same port, without the short timings, stands for the next start.
    // Only what reached the file can reach it.
    CommandChannel next(port, notifier);
    InstrumentPorts ports;
    LoadPortSettings(reopened, next, ports);
    EXPECT_EQ(next.ComPort, 5);
    EXPECT_EQ(next.Baudrate, 38400);
    EXPECT_EQ(ports.ForceComPort, 7);
    EXPECT_EQ(reopened.ReadText("RS232", "ComPort", ""), " 5");
}

TEST_F(SettingsFixture, ModeCodes)
{
    struct Case {
        const char* code;
        const char* number;
        int startMaster;
        int multiMode; // the address mode switched to, -1 when unchanged
        int maxSlaves, master;
        bool refresh;
        QStringList messages;
    };
    // The table treats MasterMode as two bits. Gavel adds 1 (2 to 3), Rook clears it (3 to 2),
    // Pike adds 2 (1 to 3) and NoPike clears 2 (3 to 1). Lower-case gavel changes nothing, because
    // case matters. Of the numbers, only 5274 and 7302 ask for a menu refresh, and no number gives
    // a message.
    const Case cases[] = {
        {"braxo4", "", 0, 1, 4, 0, false, {"Multiadress mode activated"}},
        {"braxo", "", 0, 1, 2, 0, false, {"Multiadress mode activated"}},
        {"plinth", "", 0, 0, 1, 0, false, {"Standard mode activated"}},
        {"Gavel", "", 2, -1, 1, 3, false, {"Master mode activated"}},
        {"Rook", "", 3, -1, 1, 2, false, {"User mode activated"}},
        {"Pike", "", 1, -1, 1, 3, false, {"Test mode activated"}},
        {"NoPike", "", 3, -1, 1, 1, false, {"Test mode de-activated"}},
        {"gavel", "", 0, -1, 1, 0, false, {}},
        {"", "5274", 0, -1, 1, 0, true, {}},
        {"", "7302", 0, -1, 1, 0, true, {}},
        {"", "4618", 0, -1, 1, 0, false, {}},
    };
    for (const Case& c : cases) {
        // A fresh Modes for each case keeps one case's changes out of the next.
        Modes m;
        m.MasterMode = c.startMaster;
        const ModeCodeResult result = ApplyModeCodes(m, QLatin1String(c.code), QLatin1String(c.number));
        EXPECT_EQ(result.multiMode.value_or(-1), c.multiMode) << c.code;
        EXPECT_EQ(m.MaxSlaves, c.maxSlaves) << c.code;
        EXPECT_EQ(m.MasterMode, c.master) << c.code;
        EXPECT_EQ(result.refreshMenus, c.refresh) << c.number;
        EXPECT_EQ(result.messages, c.messages) << c.code;
    }
}

TEST_F(SettingsFixture, AccessCodeOutsideTheSixteenBitRangeIsIgnored)
{
    // 5274 grants extended parameter sets. 70000 is above 65535, the largest 16-bit value, and the
    // test expects AccessCode to end at 0 rather than keep the earlier number. A fractional entry
    // must still grant writes to locked parameters.
    ApplyModeCodes(modes, QString(), QStringLiteral("5274"));
    EXPECT_TRUE(modes.ExtendedParameterSets());
    ApplyModeCodes(modes, QString(), QStringLiteral("70000"));
    EXPECT_EQ(modes.AccessCode, 0);
    ApplyModeCodes(modes, QString(), QStringLiteral("4617.6"));
    EXPECT_TRUE(modes.MayWriteLockedParameters());
}

TEST_F(SettingsFixture, AccessWordsComeFromTheStoreWithFactoryDefaults)
{
    // With nothing stored, the factory word and the factory number apply.
    EXPECT_EQ(ReadAccessWords(store).master, "Gavel");
    EXPECT_EQ(ReadAccessWords(store).extendedCode, 5274);
    store.WriteText("Access", "Master", "Anvil");
    store.WriteNumber("Access", "ExtendedCode", 1111);
    LoadModeSettings(store, channel, modes);
    EXPECT_EQ(modes.access.extendedCode, 1111);
    // Once the store names another master word, the factory word no longer gives any message.
    EXPECT_TRUE(ApplyModeCodes(modes, "Gavel", "").messages.isEmpty());
    ApplyModeCodes(modes, "Anvil", "1111");
    EXPECT_TRUE(modes.MasterModeOn());
    EXPECT_TRUE(modes.ExtendedParameterSets());
    // Not written back: the words stay out of the user's store unless put there on purpose.
    EXPECT_FALSE(store.Contains("Access", "Test"));
}
