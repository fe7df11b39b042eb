// The parameter editor's logic against the virtual ECU.
#include "support/EcuFixture.h"
#include "common/Modes.h"
#include "menus/MenuCache.h"
#include "menus/MenuEditor.h"
#include "session/LeaveQueue.h"
#include "support/Printers.h"

#include <QLocale>
#include <QTest>

using namespace corvane;

namespace {

// SetUp reads the whole virtual ECU, so menus, modes and identity hold its data before each test
// runs.
class Editor : public test::EcuFixture {
protected:
    void SetUp() override
    {
        EcuFixture::SetUp();
        ReadAll();
    }
    // Chooses the parameter (unlocking first when asked).
    MenuEditor::ParameterView Choose(MenuEditor& editor, const QString& fragment)
    {
        // A negative menu index means no parameter name contains the fragment.
        const auto [m, p] = Where(fragment);
        EXPECT_GE(m, 0) << fragment.toStdString();
        editor.SelectMenu(m);
        return editor.SelectParameter(p);
    }
    MenuEditorLinks Links() { return {channel, menus, modes, identity, settings}; }
    // The state outlives each MenuEditor, and through it a later editor sees what an earlier one
    // chose.
    MenuEditorState state;
};

// Sets the default locale for one scope and puts back the C locale on destruction, including when
// an assertion returns early.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// Menu 4 stays denied until the word is given. The word is compared case-sensitively, so the
// all-lowercase form is refused, and a refusal leaves menu 1 denied too.
TEST_F(Editor, RestrictedMenusOpenOnlyWithTheExactWord)
{
    MenuEditor editor(Links(), state);
    EXPECT_EQ(editor.MenuNames().size(), 8); // "Run" to "Statistics"
    EXPECT_TRUE(editor.SelectMenu(4).denied);
    EXPECT_TRUE(editor.SelectMenu(4).parameters.isEmpty());
    EXPECT_FALSE(editor.SubmitAccessWord(QStringLiteral("tilsit")));
    EXPECT_TRUE(editor.SelectMenu(1).denied);
    EXPECT_TRUE(editor.SubmitAccessWord(QStringLiteral("Tilsit")));
    const MenuEditor::MenuView basic = editor.SelectMenu(4);
    EXPECT_FALSE(basic.denied);
    EXPECT_EQ(basic.parameters.first(), QStringLiteral("Max-Thrust(N)"));
}

// Under the German locale "2,5" means 2.5 and is sent with a point. The cases show the range of
// Starter-Test as 0 to 100: 150 is clamped to 100 and -3 to 0.
TEST_F(Editor, EntriesAreClampedConvertedAndWritten)
{
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    MenuEditor editor(Links(), state);
    const auto [m, p] = Where(QStringLiteral("Starter-Test"));
    struct Case {
        const char* typed;
        const char* shown;
        const char* sent; // empty: nothing sent
    } cases[] = {
        {"150", "100", "100"},
        {"-3", "0", "0"},
        {"2,5", "2,5", "2.5"},
        {"abc", "", ""},
    };
    Choose(editor, QStringLiteral("Starter-Test"));
    for (const Case& c : cases) {
        ecu.ClearReceived();
        const QString before = editor.View().value;
        const MenuEditor::Commit commit = editor.CommitValue(QLatin1String(c.typed));
        // An empty "sent" string marks an entry that must be refused.
        if (*c.sent) {
            EXPECT_EQ(commit.shown, QLatin1String(c.shown)) << c.typed;
            EXPECT_EQ(ecu.ReceivedLines(), QStringList{QStringLiteral("1,WPA, %1, %2,%3").arg(m).arg(p).arg(c.sent)}) << c.typed;
        } else {
            // A refused entry keeps the value shown before it, sends nothing and explains why.
            EXPECT_EQ(commit.shown, before);
            EXPECT_FALSE(commit.message.isEmpty());
            EXPECT_TRUE(ecu.ReceivedLines().isEmpty());
        }
    }
}

TEST_F(Editor, ReadOnlyParametersAreWrittenOnlyWithTheWriteCode)
{
    MenuEditor editor(Links(), state);
    editor.SubmitAccessWord(QStringLiteral("Tilsit"));
    MenuEditor::ParameterView view = Choose(editor, QStringLiteral("Max-Thrust"));
    // Even after the access word, Max-Thrust stays read-only with its range hidden, and a commit
    // sends nothing.
    EXPECT_FALSE(view.rangeVisible);
    EXPECT_TRUE(view.readOnly);
    ecu.ClearReceived();
    editor.CommitValue(QStringLiteral("150"));
    EXPECT_EQ(Count(QStringLiteral("1,WPA,")), 0);

    // Switching the access code to the write code makes the parameter writable at once, with no
    // reselection.
    modes.AccessCode = modes.access.writeCode;
    EXPECT_FALSE(editor.View().readOnly);
    const MenuEditor::Commit commit = editor.CommitValue(QStringLiteral("150"));
    EXPECT_EQ(Count(QStringLiteral("1,WPA,")), 1);
    EXPECT_TRUE(commit.refused); // the virtual ECU refuses it, and the editor says so
}

TEST_F(Editor, ChoicesShowTheirItemsAndWriteTheIndex)
{
    MenuEditor editor(Links(), state);
    editor.SubmitAccessWord(QStringLiteral("Tilsit"));
    const MenuEditor::ParameterView view = Choose(editor, QStringLiteral("Throttle-Curve"));
    EXPECT_TRUE(view.choice);
    EXPECT_EQ(view.items, (QStringList{"Linear", "Expo1", "Expo2"}));
    const auto [m, p] = Where(QStringLiteral("Throttle-Curve"));
    ecu.ClearReceived();
    // The chosen item's index, here 2 for the third item, is what reaches the ECU as the value.
    editor.CommitItem(2);
    EXPECT_EQ(ecu.ReceivedLines(), QStringList{QStringLiteral("1,WPA, %1, %2,2").arg(m).arg(p)});
    EXPECT_EQ(ecu.ParameterValue(m, p), 2);
}

TEST_F(Editor, EachMenuReopensAtItsLastParameterButTheFirstAtItsFirst)
{
    {
        MenuEditor editor(Links(), state);
        editor.Open();
        editor.SelectMenu(0);
        editor.SelectParameter(3);
        editor.SelectMenu(3);
        editor.SelectParameter(4);
        editor.SelectMenu(2);
        editor.SelectParameter(2);
    }
    MenuEditor reopened(Links(), state);
    reopened.Open();
    EXPECT_EQ(reopened.CurrentMenu(), 0);
    // Menu 0 reopens at parameter 0 although 3 was chosen there, while menus 3 and 2 keep their
    // last choice.
    EXPECT_EQ(reopened.SelectMenu(0).selected, 0);
    EXPECT_EQ(reopened.SelectMenu(3).selected, 4);
    EXPECT_EQ(reopened.SelectMenu(2).selected, 2);
}

TEST_F(Editor, LeavingStoresAndStampsOnlyWithTheDealerCodeOfThisEcu)
{
    // An ECU whose CRC (56795) lies beyond the codes the About window takes.
    ecu.SetSerial(QStringLiteral("2418"));
    ReadEcuIdentity(channel, identity);
    MenuEditor editor(Links(), state);
    ecu.ClearReceived();
    // 1234 is not the dealer code of this serial, so leaving sends nothing and reports failure.
    modes.DealerCode = 1234;
    EXPECT_FALSE(editor.Unload());
    EXPECT_TRUE(ecu.ReceivedLines().isEmpty());

    // The pilot name changed on the ECU after the window read it: the serial write carries the
    // name read just before it, after the ECU was identified again.
    ecu.SetPilotName(QStringLiteral("Hanna"));
    // Worked code: 56795 % 32767 + 1 = 24029, which fits the About window's range.
    ApplyModeCodes(modes, QString::number(56795 % 32767 + 1), QString()); // the About window's OK
    ASSERT_TRUE(editor.Unload());
    // The serial the ECU holds after leaving is the new stamp. Identity and the stored settings
    // must both take it.
    const QString stamp = ecu.Serial();
    EXPECT_EQ(ecu.ReceivedLines(), (QStringList{"1,WEE,2", "1,WEE,103", "1,RTY,1", "1,RSN,1", "1,RTY,1", "1,RSN,1",
                                                "1,WSN," + stamp + ",Hanna", "1,WEE,2"}));
    EXPECT_EQ(ecu.PilotName(), QStringLiteral("Hanna"));
    EXPECT_EQ(identity.EcuSerial, stamp);
    EXPECT_EQ(StoredSerial(settings), stamp);
}

TEST_F(Editor, TheDealerStoreOnLeavingEndsAtItsFirstFailure)
{
    ReadEcuIdentity(channel, identity);
    const QString serialBefore = identity.EcuSerial;
    const QString storedBefore = StoredSerial(settings);
    // The code is computed from this ECU's serial and the settings' key, so it passes the check
    // and the store starts.
    modes.DealerCode = DealerCodeFor(identity.EcuSerial, DealerKey(settings));
    const QStringList store{"1,WEE,2", "1,WEE,103"};
    const QStringList reads{"1,RTY,1", "1,RSN,1", "1,RTY,1", "1,RSN,1"};
    struct Case {
        const char* refused;   // lines starting so are refused
        QStringList sent;      // what reaches the ECU before the store ends
        bool serialWrite;      // the sent list ends with the serial write
    };
    const Case cases[] = {
        {"1,WEE,103", store, false},
        {"1,RSN", store + reads.mid(0, 2), false},  // the ECU's serial number could not be read again
        {"1,WSN", store + reads, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        ecu.RefuseLines(QString::fromLatin1(c.refused));
        MenuEditor editor(Links(), state);
        ecu.ClearReceived();
        ASSERT_TRUE(editor.Unload());
        QStringList sent = ecu.ReceivedLines();
        // The serial-write line carries a new stamp that cannot be known in advance, so it is
        // removed before the comparison.
        if (c.serialWrite && !sent.isEmpty() && sent.last().startsWith(QLatin1String("1,WSN,")))
            sent.removeLast();
        EXPECT_EQ(sent, c.sent);
        // In every case the identity and the stored serial keep their earlier values.
        EXPECT_EQ(identity.EcuSerial, serialBefore);
        EXPECT_EQ(StoredSerial(settings), storedBefore);
    }
    ecu.RefuseLines(QString());
    ecu.SetSerial(serialBefore);

    // Behind the closed window, through the leave queue: the reads and the store run after the
    // lines queued before them, and a refused read ends the store.
    LeaveQueue queue(channel);
    MenuEditor editor(Links(), state);
    // Through this hook the editor's leave steps go into the queue instead of straight to the
    // channel.
    editor.leave = [&queue](const QList<LineStep>& steps, std::function<void(bool)> done) {
        queue.QueueSteps(steps, std::move(done));
    };
    ecu.ClearReceived();
    queue.Queue({QStringLiteral("1,WSM,0")});
    // With the first RTY line refused, the store ends after the first RTY and RSN pair, and
    // nothing is stored.
    ecu.RefuseLines(QStringLiteral("1,RTY"));
    ASSERT_TRUE(editor.Unload());
    // qWaitFor keeps processing events until the queue has sent all its lines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.HasPending(); }));
    EXPECT_EQ(ecu.ReceivedLines(), (QStringList{"1,WSM,0", "1,WEE,2", "1,WEE,103", "1,RTY,1", "1,RSN,1"}));
    EXPECT_EQ(StoredSerial(settings), storedBefore);

    // All confirmed: the stamp is the ECU's serial number and the cache's.
    ecu.RefuseLines(QString());
    ecu.ClearReceived();
    ASSERT_TRUE(editor.Unload());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.HasPending(); }));
    // Eight lines, the same sequence as the direct store, ending with the closing "1,WEE,2".
    EXPECT_EQ(ecu.ReceivedLines().size(), 8);
    EXPECT_EQ(ecu.ReceivedLines().last(), QStringLiteral("1,WEE,2"));
    EXPECT_EQ(identity.EcuSerial, ecu.Serial());
    EXPECT_EQ(StoredSerial(settings), ecu.Serial());
}

TEST(DealerCode, EveryCodeCanBeTypedIntoTheAboutWindow)
{
    // The CRC's check value 0x29B1 (10673), and serial "2418", whose CRC 56795 lies beyond the
    // 16-bit codes the About window takes.
    EXPECT_EQ(DealerCodeFor(QStringLiteral("123456789"), 0xFFFF), 10673 % 32767 + 1);
    EXPECT_EQ(DealerCodeFor(QStringLiteral("2418"), 0xFFFF), 56795 % 32767 + 1);
    EXPECT_NE(DealerCodeFor(QStringLiteral("2417"), 0xFFFF), DealerCodeFor(QStringLiteral("2418"), 0xFFFF));
    // Every code is the CRC modulo 32767 plus one, so it lies between 1 and 32767. For each stamp,
    // ApplyModeCodes must accept the code unchanged.
    for (int stamp = 0; stamp < 10000; ++stamp) {
        const int code = DealerCodeFor(QString::number(stamp), 0xFFFF);
        ASSERT_GE(code, 1) << stamp;
        Modes modes;
        ApplyModeCodes(modes, QString::number(code), QString());
        ASSERT_EQ(modes.DealerCode, code) << stamp;
    }
}
