// The parameter editor's logic against the virtual ECU.
#include "support/EcuFixture.h"
#include "menus/MenuCache.h"
#include "menus/MenuEditor.h"
#include "session/LeaveQueue.h"
#include "support/Printers.h"

#include <QLocale>
#include <QTest>

using namespace corvane;

namespace {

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
        const auto [m, p] = Where(fragment);
        EXPECT_GE(m, 0) << fragment.toStdString();
        editor.SelectMenu(m);
        return editor.SelectParameter(p);
    }
    MenuEditorLinks Links() { return {channel, menus, modes, identity, settings}; }
    MenuEditorState state;
};

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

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
        if (*c.sent) {
            EXPECT_EQ(commit.shown, QLatin1String(c.shown)) << c.typed;
            EXPECT_EQ(ecu.ReceivedLines(), QStringList{QStringLiteral("1,WPA, %1, %2,%3").arg(m).arg(p).arg(c.sent)}) << c.typed;
        } else {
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
    EXPECT_FALSE(view.rangeVisible);
    EXPECT_TRUE(view.readOnly);
    ecu.ClearReceived();
    editor.CommitValue(QStringLiteral("150"));
    EXPECT_EQ(Count(QStringLiteral("1,WPA,")), 0);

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
    EXPECT_EQ(reopened.SelectMenu(0).selected, 0);
    EXPECT_EQ(reopened.SelectMenu(3).selected, 4);
    EXPECT_EQ(reopened.SelectMenu(2).selected, 2);
}

TEST_F(Editor, LeavingStoresAndStampsOnlyWithTheDealerCodeOfThisEcu)
{
    ReadEcuIdentity(channel, identity);
    MenuEditor editor(Links(), state);
    ecu.ClearReceived();
    modes.DealerCode = 1234;
    EXPECT_FALSE(editor.Unload());
    EXPECT_TRUE(ecu.ReceivedLines().isEmpty());

    modes.DealerCode = DealerCodeFor(identity.EcuSerial, DealerKey(settings));
    ASSERT_TRUE(editor.Unload());
    const QStringList sent = ecu.ReceivedLines();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent[0], QStringLiteral("1,WEE,2"));
    EXPECT_EQ(sent[1], QStringLiteral("1,WEE,103"));
    EXPECT_TRUE(sent.filter(QStringLiteral("1,WSN,")).size() == 1);
    EXPECT_EQ(StoredSerial(settings), ecu.Serial());
}

TEST_F(Editor, TheDealerStoreOnLeavingEndsAtItsFirstFailure)
{
    ReadEcuIdentity(channel, identity);
    const QString serialBefore = identity.EcuSerial;
    const QString storedBefore = StoredSerial(settings);
    modes.DealerCode = DealerCodeFor(identity.EcuSerial, DealerKey(settings));

    // Sent by the editor itself: the ECU refuses the permanent store, so no stamp follows and
    // the cache keeps its serial number.
    {
        MenuEditor editor(Links(), state);
        ecu.ClearReceived();
        ecu.ReplaceNextReply("1,HS,OK\r");
        ecu.ReplaceNextReply("1,HS,NA\r");
        ASSERT_TRUE(editor.Unload());
        EXPECT_EQ(ecu.ReceivedLines(), (QStringList{"1,WEE,2", "1,WEE,103"}));
        EXPECT_EQ(identity.EcuSerial, serialBefore);
        EXPECT_EQ(StoredSerial(settings), storedBefore);
    }

    // Behind the closed window, through the leave queue: the serial write is refused, the last
    // store is not sent, and the cache is not saved under the stamp. Lines queued before it
    // still go out.
    LeaveQueue queue(channel);
    MenuEditor editor(Links(), state);
    editor.leave = [&queue](const QStringList& lines, std::function<void(bool)> done) {
        queue.QueueSteps(lines, std::move(done));
    };
    ecu.ClearReceived();
    queue.Queue({QStringLiteral("1,WSM,0")});
    ecu.ReplaceNextReply("1,HS,OK\r");
    ecu.ReplaceNextReply("1,HS,OK\r");
    ecu.ReplaceNextReply("1,HS,OK\r");
    ecu.ReplaceNextReply("1,HS,PA\r");
    ASSERT_TRUE(editor.Unload());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.HasPending(); }));
    const QStringList sent = ecu.ReceivedLines();
    ASSERT_EQ(sent.size(), 4) << sent.join(u'|').toStdString();
    EXPECT_EQ(sent.mid(0, 3), (QStringList{"1,WSM,0", "1,WEE,2", "1,WEE,103"}));
    EXPECT_TRUE(sent[3].startsWith(QLatin1String("1,WSN,")));
    EXPECT_EQ(identity.EcuSerial, serialBefore);
    EXPECT_EQ(StoredSerial(settings), storedBefore);

    // All confirmed: the stamp is the ECU's serial number and the cache's.
    ecu.ClearReceived();
    ASSERT_TRUE(editor.Unload());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.HasPending(); }));
    EXPECT_EQ(ecu.ReceivedLines().size(), 4);
    EXPECT_EQ(ecu.ReceivedLines().last(), QStringLiteral("1,WEE,2"));
    EXPECT_EQ(identity.EcuSerial, ecu.Serial());
    EXPECT_EQ(StoredSerial(settings), ecu.Serial());
}

TEST(DealerCode, KnownValues)
{
    EXPECT_EQ(DealerCodeFor(QStringLiteral("123456789"), 0xFFFF), 0x29B1); // the CRC's check value
    EXPECT_NE(DealerCodeFor(QStringLiteral("2417"), 0xFFFF), DealerCodeFor(QStringLiteral("2418"), 0xFFFF));
}
