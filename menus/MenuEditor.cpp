/*
 * Carries the menu editor's logic apart from its widgets: choosing a menu and a parameter, reading
 * a parameter's value from the ECU, presenting it as a number or a choice, and writing a new value
 * back. MenuEditorState holds the current menu, the last parameter chosen in each menu and the
 * menu lock. Open resets it to menu 0, and every later call reads and updates it. The optional
 * receiving and transmitting callbacks bracket each read and write so the caller can show link
 * activity. Unload builds the steps sent on leaving, and stores a new serial stamp and the menu
 * cache only after the ECU has confirmed them.
 */
#include "menus/MenuEditor.h"

#include "common/Modes.h"
#include "common/NumberInput.h"
#include "common/NumberText.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "menus/MenuCache.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"

#include <QRandomGenerator>
#include <algorithm>
#include <optional>

namespace corvane {

int DealerCodeFor(const QString& serial, int dealerKey)
{
    // A bitwise CRC-16 with polynomial 0x1021 over the serial's Latin-1 bytes. It is seeded with
    // the dealer key rather than a fixed start value.
    quint16 crc = quint16(dealerKey);
    for (const char byte : serial.toLatin1()) {
        crc ^= quint16(uchar(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    // Maps the 16-bit result into 1..0x7FFF, so a code is never 0 and 0 can mean no code in
    // LeaveSteps. Examples: crc 0x7FFF gives 0 + 1 = 1, and crc 0xFFFF gives 1 + 1 = 2.
    return crc % 0x7FFF + 1;
}

int DealerKey(const SettingsStore& settings)
{
    // A missing key reads as 0xFFFF, and the mask keeps only the low 16 bits, which matches the
    // quint16 seed used above.
    return settings.ReadInt(QStringLiteral("Access"), QStringLiteral("DealerKey"), 0xFFFF) & 0xFFFF;
}

MenuEditor::MenuEditor(const MenuEditorLinks& links, MenuEditorState& state) : context_(links), state_(state) {}

void MenuEditor::Open()
{
    // Only menu 0's remembered parameter is reset; the other menus keep theirs.
    state_.CurMenu = 0;
    state_.LastPar[0] = 0;
}

QStringList MenuEditor::MenuNames() const
{
    QStringList names;
    // The count is capped at kMenus, so a count larger than the table cannot index past it.
    for (int m = 0; m < std::min(context_.menus.AnzMenus, MenuTable::kMenus); ++m)
        names << context_.menus[m].MenName;
    return names;
}

int MenuEditor::CurrentParameter() const
{
    // CurMenu is clamped into LastPar's bounds before indexing, so an out-of-range current menu
    // reads the nearest entry.
    return state_.LastPar[std::clamp(state_.CurMenu, 0, int(state_.LastPar.size()) - 1)];
}

MenuEditor::MenuView MenuEditor::SelectMenu(int menu)
{
    MenuView view;
    if (!MenuTable::ValidMenu(menu))
        return view;
    // CurMenu is set before the lock check, so it changes even when the menu is then refused.
    state_.CurMenu = menu;
    const Menu& m = context_.menus[menu];
    // The menus named Pump and Basic stay closed while the lock is on. In that case denied is set
    // and no parameters are listed.
    if ((m.MenName == QLatin1String("Pump") || m.MenName == QLatin1String("Basic")) && state_.menusLocked) {
        view.denied = true;
        return view;
    }
    for (int p = 0; p < m.ParameterCount(); ++p)
        view.parameters << m.Par[p].NAM;
    if (!view.parameters.isEmpty())
        view.selected = std::clamp(CurrentParameter(), 0, int(view.parameters.size()) - 1);
    return view;
}

bool MenuEditor::SubmitAccessWord(const QString& text)
{
    // Only an exact match with the unlock word in the modes clears the lock; any other text
    // changes nothing.
    if (text != context_.modes.access.unlockMenus)
        return false;
    state_.menusLocked = false;
    return true;
}

MenuEditor::ParameterView MenuEditor::SelectParameter(int parameter)
{
    if (!MenuTable::ValidParameter(state_.CurMenu, parameter))
        return View();
    // The choice is recorded before the read, so View, which uses CurrentParameter, shows this
    // parameter whether or not the read succeeds.
    state_.LastPar[std::clamp(state_.CurMenu, 0, int(state_.LastPar.size()) - 1)] = parameter;
    if (receiving)
        receiving(true);
    const Reply read = ReadParameterValue(context_.channel, context_.menus, state_.CurMenu, parameter);
    if (receiving)
        receiving(false);
    ParameterView view = View();
    // On failure the table still holds the earlier value, which View shows. The status tells a
    // missing answer apart from a refusal and quotes field 2 of the reply for a refusal.
    if (!read.Good())
        view.status = !read.Refused() ? QStringLiteral("No answer: the value shown is the one read before.")
                                      : QStringLiteral("The ECU refused the read (%1): the value shown is the one read before.")
                                            .arg(read.RecField(2));
    return view;
}

MenuEditor::ParameterView MenuEditor::View() const
{
    ParameterView view;
    const int p = CurrentParameter();
    if (!MenuTable::ValidParameter(state_.CurMenu, p))
        return view;
    const MenuParameter& par = context_.menus.Par(state_.CurMenu, p);
    const bool mayWrite = context_.modes.MayWriteLockedParameters();
    // The parameter is editable when it is flagged changeable or when the modes allow writing
    // locked parameters.
    view.readOnly = !par.CHEN && !mayWrite;
    if (par.ITSEL) {
        view.choice = true;
        for (int i = 0; i <= par.LastItem(); ++i)
            view.items << par.ITNAM[i];
        // The stored number picks the item. With three items, VAL 2.0 selects item 2, while VAL
        // 3.0, a negative value or no number selects none (-1).
        const long long item = par.VAL ? RoundEven(*par.VAL) : -1;
        view.item = item >= 0 && item < view.items.size() ? int(item) : -1;
        return view;
    }
    view.value = par.VAL ? DisplayNumber(*par.VAL) : par.ValueText;
    // The range line is always built but is shown only for changeable parameters.
    view.rangeVisible = par.CHEN;
    view.range = QStringLiteral("Range: ") + DisplayNumber(par.MIN) + QStringLiteral(".. ") + DisplayNumber(par.MAX);
    return view;
}

MenuEditor::Commit MenuEditor::CommitValue(const QString& text)
{
    Commit commit;
    const int p = CurrentParameter();
    if (!MenuTable::ValidParameter(state_.CurMenu, p))
        return commit;
    MenuParameter& par = context_.menus.Par(state_.CurMenu, p);
    if (par.ITSEL) {
        commit.shown = View().value;
        return commit; // the value box leaves a choice alone
    }
    // Text that is no number is refused with the parser's reason, and nothing is written.
    const std::optional<double> typed = OperatorNumber(text);
    if (!typed) {
        commit.shown = View().value;
        commit.message = OperatorNumberRefusal(text) + QStringLiteral(" Nothing was sent.");
        return commit;
    }
    // Out-of-range input is clamped, not refused: with MIN 0 and MAX 100, typing 150 writes 100.
    double value = *typed;
    if (value > par.MAX)
        value = par.MAX;
    else if (value < par.MIN)
        value = par.MIN;
    // The lock check comes after parsing and clamping, so a bad number typed for a locked
    // parameter still gets the refusal message.
    if (!par.CHEN && !context_.modes.MayWriteLockedParameters()) {
        commit.shown = View().value; // nothing is written: the box keeps what the ECU holds
        return commit;
    }
    Commit written = Write(value);
    // On success the box shows the clamped value that was written, not the typed text.
    written.shown = DisplayNumber(value);
    if (written.refused) {
        // Whatever the ECU made of it, the box shows what the ECU holds, not what was typed.
        if (receiving)
            receiving(true);
        // The read-back updates the table, so the following View reports what the ECU now holds.
        const bool read = ReadParameterValue(context_.channel, context_.menus, state_.CurMenu, p).Good();
        if (receiving)
            receiving(false);
        written.shown = View().value;
        written.message += read ? QStringLiteral(" The ECU holds %1.").arg(written.shown)
                                : QStringLiteral(" Reading the value back failed too: the box shows the value read before.");
    }
    return written;
}

MenuEditor::Commit MenuEditor::CommitItem(int index)
{
    Commit commit;
    const int p = CurrentParameter();
    if (!MenuTable::ValidParameter(state_.CurMenu, p))
        return commit;
    MenuParameter& par = context_.menus.Par(state_.CurMenu, p);
    // Only choice parameters take an item, and only an index from 0 to LastItem. Anything else
    // returns an empty Commit with nothing sent.
    if (!par.ITSEL || index < 0 || index > par.LastItem())
        return commit;
    if (!par.CHEN && !context_.modes.MayWriteLockedParameters())
        return commit;
    // The item index itself is written as the parameter's value.
    return Write(index);
}

MenuEditor::Commit MenuEditor::Write(double value)
{
    Commit commit;
    if (transmitting)
        transmitting(true);
    const std::optional<Reply> reply
        = WriteParameterValue(context_.channel, context_.menus, state_.CurMenu, CurrentParameter(), value);
    if (transmitting)
        transmitting(false);
    // When WriteParameterValue returns no reply, sent is false and the message stays empty.
    commit.sent = reply.has_value();
    if (!reply)
        return commit;
    // A missing answer also counts as refused, so CommitValue reads the value back in both cases.
    if (reply->ComFailed) {
        commit.message = QStringLiteral("The ECU did not answer: the value may not have been written.");
        commit.refused = true;
    } else if (reply->RecError != 0) {
        // Status 9 has its own message; any other nonzero status quotes field 2 of the reply.
        commit.message = reply->RecError == 9 ? QStringLiteral("The ECU refused the value: Parameter Range Error.")
                                              : QStringLiteral("The ECU refused the value (status %1).").arg(reply->RecField(2));
        commit.refused = true;
    }
    return commit;
}

QList<LineStep> MenuEditor::LeaveSteps(const QString& stamp) const
{
    const int dealer = context_.modes.DealerCode;
    // There are no steps unless a dealer code is set and it matches the code derived from the ECU
    // serial and the stored dealer key.
    if (dealer == 0 || dealer != DealerCodeFor(context_.identity.EcuSerial, DealerKey(context_.settings)))
        return {};
    EcuIdentity& identity = context_.identity;
    // The serial write carries the pilot name the ECU holds now, read just before it.
    auto serialWrite = [&identity, stamp](CommandChannel& channel) -> std::optional<QString> {
        bool bothAnswered = false;
        ReadEcuIdentity(channel, identity, &bothAnswered);
        if (!bothAnswered || !ReadEcuVersionAndPilot(channel, identity))
            return std::nullopt;
        return QStringLiteral("1,WSN,") + stamp + u',' + identity.PilotNameText;
    };
    // The four steps run in this order, with the serial write placed between the other commands.
    return {LineStep::Send(QStringLiteral("1,WEE,2")), LineStep::Send(QStringLiteral("1,WEE,103")),
            LineStep::ReadThenSend(serialWrite), LineStep::Send(QStringLiteral("1,WEE,2"))};
}

bool MenuEditor::Unload()
{
    // A random number from 0 to 9999, written as decimal text, becomes the new serial.
    const QString stamp = QString::number(QRandomGenerator::global()->bounded(10000));
    const QList<LineStep> steps = LeaveSteps(stamp);
    // The new stamp belongs to the table only once the ECU has taken it.
    EcuIdentity& identity = context_.identity;
    SettingsStore& settings = context_.settings;
    const MenuTable& menus = context_.menus;
    auto stored = [&identity, &settings, &menus, stamp](bool confirmed) {
        // Until the steps are confirmed, the identity and the cache keep the old serial.
        if (!confirmed)
            return;
        identity.EcuSerial = stamp;
        SaveMenuCache(settings, menus, stamp);
    };
    if (leave) {
        // The window leaves through the program's host also with nothing to store.
        leave(steps, steps.isEmpty() ? std::function<void(bool)>() : std::function<void(bool)>(stored));
        // The return value tells whether any steps were handed over.
        return !steps.isEmpty();
    }
    // A return of false means nothing was sent.
    if (steps.isEmpty())
        return false;
    // Without a leave handler the steps run here on the channel, and RunLineSteps' result decides
    // whether the new stamp is kept.
    stored(RunLineSteps(context_.channel, steps));
    return true;
}

} // namespace corvane
