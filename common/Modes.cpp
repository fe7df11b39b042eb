/*
 * Reads the mode switch words and access numbers from section "Access", and applies the About
 * window's two fields to a Modes object. ReadAccessWords starts from the factory values and
 * replaces each non-empty stored one. ApplyModeCodes first turns both fields into numbers. It then
 * matches the code word against three independent groups: multi-address or standard, master or
 * user, and test or no-test. It sets the mode bits directly on Modes. Messages, menu refresh and
 * address-selector changes are only reported in the ModeCodeResult for the caller to act on.
 */
#include "common/Modes.h"

#include "common/NumberText.h"
#include "common/SettingsStore.h"

#include <limits>

namespace corvane {

namespace {

const QString kAccess = QStringLiteral("Access");

// Nearest whole number of the text's leading number; 0 outside the 16-bit range.
int CodeNumber(const QString& text)
{
    // Rounds half to even after reading the leading number. For example, "12.5xyz" gives 12.5 and
    // then 12, while "40000" lies above 32767 and gives 0 rather than a clamped value.
    const long long value = RoundEven(LeadingNumber(text));
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return 0;
    return int(value);
}

} // namespace

AccessWords ReadAccessWords(const SettingsStore& store)
{
    AccessWords words;
    auto text = [&](const char* key, QString& word) {
        const QString stored = store.ReadText(kAccess, QLatin1String(key), word);
        // An empty stored value keeps the factory word instead of blanking it.
        if (!stored.isEmpty())
            word = stored;
    };
    text("MultiAddress", words.multiAddress);
    text("Standard", words.standard);
    text("Master", words.master);
    text("User", words.user);
    text("Test", words.test);
    text("NoTest", words.noTest);
    text("UnlockMenus", words.unlockMenus);
    // The three numbers are read as they are, with the factory number as the default for a missing
    // key.
    words.extendedCode = store.ReadInt(kAccess, QStringLiteral("ExtendedCode"), words.extendedCode);
    words.refreshCode = store.ReadInt(kAccess, QStringLiteral("RefreshCode"), words.refreshCode);
    words.writeCode = store.ReadInt(kAccess, QStringLiteral("WriteCode"), words.writeCode);
    return words;
}

ModeCodeResult ApplyModeCodes(Modes& modes, const QString& codeText, const QString& numberText)
{
    ModeCodeResult result;
    const AccessWords& words = modes.access;
    modes.DealerCode = CodeNumber(codeText);
    modes.AccessCode = CodeNumber(numberText);
    // Both the extended code and the refresh code ask for the full menu read.
    if (modes.AccessCode == words.extendedCode || modes.AccessCode == words.refreshCode)
        result.refreshMenus = true;

    // The empty check matters because every text starts with an empty prefix, so an empty word
    // would switch every code into multi-address mode.
    if (!words.multiAddress.isEmpty() && codeText.startsWith(words.multiAddress)) {
        result.messages << QStringLiteral("Multiadress mode activated");
        result.multiMode = 1;
        // The last character gives the slave count. "braxo5" gives 5, while "braxo" ends in a
        // letter, reads as 0 and falls back to 2.
        const int slaves = int(WholePart(LeadingNumber(codeText.right(1))));
        modes.MaxSlaves = slaves == 0 ? 2 : slaves;
        result.showAddressSelector = true;
    } else if (codeText == words.standard) {
        result.messages << QStringLiteral("Standard mode activated");
        result.multiMode = 0;
        result.closeAddressSelector = true;
    }
    // This chain is separate from the address chain, so one code word is checked against every
    // group.
    if (codeText == words.master) {
        result.messages << QStringLiteral("Master mode activated");
        modes.MasterMode |= Modes::kMasterBit;
    } else if (codeText == words.user) {
        result.messages << QStringLiteral("User mode activated");
        modes.MasterMode &= ~Modes::kMasterBit;
    }
    if (codeText == words.test) {
        result.messages << QStringLiteral("Test mode activated");
        modes.MasterMode |= Modes::kTestBit;
    } else if (codeText == words.noTest) {
        result.messages << QStringLiteral("Test mode de-activated");
        modes.MasterMode &= ~Modes::kTestBit;
    }
    return result;
}

} // namespace corvane
