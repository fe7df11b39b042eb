#pragma once
// Operating modes and access numbers, and the words that switch them. The address settings of
// multi-address mode (MultiMode, MultiModeAdr) belong to the link; this object holds the rest. The switch words and access numbers are configuration, not code: they are read
// from the settings store (section "Access") with the factory values as defaults.
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

class SettingsStore;

// Words typed into the About window's code field and numbers typed into its number field.
struct AccessWords {
    QString multiAddress = QStringLiteral("braxo"); // prefix; an optional last digit gives MaxSlaves
    QString standard = QStringLiteral("plinth");
    QString master = QStringLiteral("Gavel");
    QString user = QStringLiteral("Rook");
    QString test = QStringLiteral("Pike");
    QString noTest = QStringLiteral("NoPike");
    QString unlockMenus = QStringLiteral("Tilsit"); // unlocks the restricted menus of the editor
    int extendedCode = 5274; // extended parameter sets; also asks for a full menu read
    int refreshCode = 7302;  // asks for a full menu read
    int writeCode = 4618;    // parameters that may not be changed are written anyway
};

class Modes {
public:
    static constexpr int kMasterBit = 1; // "ECU System Control" available
    static constexpr int kTestBit = 2;   // "TestRun" available

    int MasterMode = 0;
    int MaxSlaves = 1;
    int AccessCode = 0;
    int DealerCode = 0;
    AccessWords access;

    bool MasterModeOn() const { return (MasterMode & kMasterBit) != 0; }
    bool TestModeOn() const { return (MasterMode & kTestBit) != 0; }
    bool ExtendedParameterSets() const { return AccessCode == access.extendedCode; }
    bool MayWriteLockedParameters() const { return AccessCode == access.writeCode; }
};

// Reads the switch words and access numbers (section "Access"); missing keys keep the factory
// values. They are not written back, so they never appear in the user's store unless an
// administrator puts them there.
AccessWords ReadAccessWords(const SettingsStore& store);

// What the About window's OK button does with its two fields.
struct ModeCodeResult {
    QStringList messages;         // one message box each, in this order
    bool refreshMenus = false;    // run the full menu read
    bool showAddressSelector = false;
    bool closeAddressSelector = false;
    // A multi-address word switches the link's MultiMode to this value (and MultiModeAdr to 1).
    // The caller applies it after the menu read, which still runs at the address in use.
    std::optional<int> multiMode;
};
// Applies the code word (Text1) and the number (Text2): sets DealerCode and AccessCode (a
// number outside the 16-bit range, or no number, gives 0), then the three groups of mode words.
// The address mode is returned, not applied. Does not store anything: call WriteModeSettings
// afterwards.
ModeCodeResult ApplyModeCodes(Modes& modes, const QString& codeText, const QString& numberText);

} // namespace corvane
