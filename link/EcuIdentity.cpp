/*
 * Keeps the ECU's identity fields and the main window's texts for it up to date over a
 * CommandChannel. ConnectEcu either probes or just reopens the channel's port, then rewrites the
 * found, info and pilot texts through setters that signal only on a real change, and finally
 * refreshes the engine pictures and EcuConnected. The read functions send the type and serial
 * commands and copy reply fields from index 3 on into the identity. CheckEcuIdentity compares the
 * serial it reads with the stored one to decide on a menu refresh. WriteEcuSerial reads the pilot
 * name first so that the write sends it back unchanged.
 */
#include "link/EcuIdentity.h"

#include "common/NumberText.h"
#include "common/Notifier.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/EcuProbe.h"
#include "link/EngineTypes.h"

namespace corvane {

namespace {

const QString kReadType = QStringLiteral("1,RTY,1");
const QString kReadSerial = QStringLiteral("1,RSN,1");

} // namespace

void EcuIdentity::SetEcuFoundText(const QString& text)
{
    // An equal text returns early so bound windows get no signal; ConnectEcu calls these setters
    // on every check, mostly with unchanged texts.
    if (text == ecuFound_)
        return;
    ecuFound_ = text;
    Q_EMIT EcuFoundTextChanged(text);
}

void EcuIdentity::SetEcuInfoText(const QString& text)
{
    if (text == ecuInfo_)
        return;
    ecuInfo_ = text;
    Q_EMIT EcuInfoTextChanged(text);
}

void EcuIdentity::SetPilotNameLabel(const QString& text)
{
    if (text == pilotName_)
        return;
    pilotName_ = text;
    Q_EMIT PilotNameLabelChanged(text);
}

void EcuIdentity::ApplyEngineType()
{
    // EngineClass is refreshed on every call, even when the pictures turn out unchanged.
    const EngineTypeMatch match = MatchEngineType(EcuType);
    EngineClass = match.engineClass;
    // Both the list and the type it was chosen for are compared, so switching between two types
    // that share the same pictures (for instance two types with an empty list) still signals.
    if (match.pictures == pictures_ && EcuType == picturesType_)
        return;
    pictures_ = match.pictures;
    picturesType_ = EcuType;
    Q_EMIT VisiblePicturesChanged(pictures_);
}

QString IdentityLine(const EcuIdentity& identity)
{
    QString line = identity.EcuHardware + QStringLiteral(",Version: ") + NumText(identity.EcuVersion)
        + QStringLiteral(" , LastRunTime:") + NumText(identity.LastRunTime) + QStringLiteral(" , Total Op Time: ")
        + NumText(identity.TotalOpTime) + QStringLiteral(", SN: ") + identity.EcuSerial + QStringLiteral(", Type: ")
        + identity.EcuType;
    // The ACS marker is appended only when AcsFlag is set; the other fields always appear, in this
    // fixed order.
    if (identity.AcsFlag)
        line += QStringLiteral(" , ACS");
    return line;
}

namespace {

ProbeResult OpenAnsweredPort(CommandChannel& channel)
{
    // A refused BeginExchange means another exchange holds the channel; Busy lets ConnectEcu leave
    // everything untouched.
    if (!channel.BeginExchange(QStringLiteral("ECU probe")))
        return ProbeResult::Busy;
    const bool opened = channel.OpenPort(channel.ComPort, channel.Baudrate);
    // The exchange is ended whether or not the port opened, so the channel is not left held.
    channel.EndExchange();
    return opened ? ProbeResult::Found : ProbeResult::NotFound;
}

} // namespace

bool ConnectEcu(CommandChannel& channel, EcuIdentity& identity, Notifier& notifier, EcuProbing probing)
{
    const ProbeResult probe = probing == EcuProbing::JustAnswered
        ? OpenAnsweredPort(channel)
        : ProbeEcuChecked(channel, channel.ComPort, channel.Baudrate);
    // Busy returns the previous connection state without touching texts, fields or pictures.
    if (probe == ProbeResult::Busy)
        return identity.EcuConnected;
    const bool found = probe == ProbeResult::Found;
    if (!found) {
        // The beep marks only a change of state: a previous text starting "ECU con" means the ECU
        // was connected and is now lost, while a repeated "not found" stays silent. The initial
        // "ECU_FOUND" matches neither prefix, so the first check never beeps.
        if (identity.EcuFoundText().startsWith(QLatin1String("ECU con")))
            notifier.Beep();
        identity.SetEcuFoundText(QStringLiteral("ECU not found on COM") + NumText(channel.ComPort)
                                 + QStringLiteral(" !"));
        identity.SetPilotNameLabel(QString());
        identity.SetEcuInfoText(QString());
        // EcuType is cleared before ApplyEngineType below, so a lost ECU gets the pictures matched
        // for an empty type.
        identity.EcuType.clear();
    } else {
        if (identity.EcuFoundText().startsWith(QLatin1String("ECU not")))
            notifier.Beep();
        identity.SetEcuFoundText(QStringLiteral("ECU connected on COM") + NumText(channel.ComPort)
                                 + QStringLiteral(" --> OK"));
        identity.SetPilotNameLabel(QString());
        // The info line uses the identity fields as they already stand; nothing is read from the
        // ECU here.
        identity.SetEcuInfoText(IdentityLine(identity));
    }
    identity.ApplyEngineType();
    identity.EcuConnected = found;
    return found;
}

bool ReadEcuIdentity(CommandChannel& channel, EcuIdentity& identity, bool* bothAnswered)
{
    identity.AcsFlag = false;
    identity.CapFlag2 = false;
    // Fields 3 to 8 of the reply fill hardware, version, last run time, total operating time,
    // serial and type; a numeric field that cannot be read becomes 0 instead of keeping its old
    // value.
    const Reply type = channel.SendCommand(kReadType);
    if (type.Good()) {
        identity.EcuHardware = type.RecField(3);
        identity.EcuVersion = type.RecValue(4).value_or(0);
        identity.LastRunTime = type.RecValue(5).value_or(0);
        identity.TotalOpTime = type.RecValue(6).value_or(0);
        identity.EcuSerial = type.RecField(7);
        identity.EcuType = type.RecField(8);
    }
    identity.AcsFlag = true;
    identity.CapFlag2 = true;
    identity.CapFlag3 = true;
    // The serial read runs even when the type read failed, and its field 3 overrides the serial
    // taken from the type reply.
    const Reply serial = channel.SendCommand(kReadSerial);
    if (serial.Good())
        identity.EcuSerial = serial.RecField(3);
    if (bothAnswered)
        *bothAnswered = type.Good() && serial.Good();
    return type.Good();
}

QString StoredSerial(const SettingsStore& store)
{
    // With no stored value the text "---" comes back, so unless the ECU reports that same text the
    // serials differ and CheckEcuIdentity refreshes.
    return store.ReadText(QStringLiteral("Settings"), QStringLiteral("SerNo"), QStringLiteral("---"));
}

bool CheckEcuIdentity(CommandChannel& channel, EcuIdentity& identity, const SettingsStore& store,
                      const std::function<void()>& refreshMenuSet)
{
    // The read's result is ignored: after a failed read EcuSerial keeps its previous value and
    // that is what gets compared.
    ReadEcuIdentity(channel, identity);
    if (identity.EcuSerial == StoredSerial(store))
        return false;
    if (refreshMenuSet)
        refreshMenuSet();
    return true;
}

std::optional<bool> PilotCapable(const QString& hardware)
{
    // Firmware marks: "IV", a separator and two characters from "p" on; or "V", then two
    // characters from "a" on. Compared by character code.
    const int iv = hardware.indexOf(QLatin1String("IV"));
    // "IV" is checked first because any text containing it also contains "V". Example: "X IV.qa"
    // gives iv = 2, mid(5, 2) = "qa", and "qa" >= "p", so true. A text too short for the two
    // characters yields an empty string, which is below any mark, so false.
    if (iv >= 0)
        return hardware.mid(iv + 3, 2) >= QLatin1String("p");
    const int v = hardware.indexOf(QLatin1Char('V'));
    if (v >= 0)
        return hardware.mid(v + 2, 2) >= QLatin1String("a");
    return std::nullopt;
}

bool ReadEcuVersionAndPilot(CommandChannel& channel, EcuIdentity& identity)
{
    // A time-out counts as a failed read as much as an error status does: the hardware text and
    // pilot name stay as they were instead of being emptied.
    const Reply type = channel.SendCommand(kReadType);
    if (!type.Good())
        return false;
    identity.EcuHardware = type.RecField(3);
    const std::optional<bool> capable = PilotCapable(identity.EcuHardware);
    // No version mark: the hardware text is updated but pilot name and serial are left as they
    // were, and the read still counts as successful.
    if (!capable)
        return true;
    if (!*capable) {
        identity.PilotNameText.clear();
        return true;
    }
    const Reply serial = channel.SendCommand(kReadSerial);
    // A failed serial read returns false, although EcuHardware has already been replaced.
    if (!serial.Good())
        return false;
    identity.EcuSerial = serial.RecField(3);
    identity.PilotNameText = serial.RecField(4);
    return true;
}

void WriteEcuSerial(CommandChannel& channel, EcuIdentity& identity, const QString& serial)
{
    // Its result is ignored; if the read fails, whatever PilotNameText held before is written back
    // with the new serial.
    ReadEcuVersionAndPilot(channel, identity);
    identity.EcuSerial = serial;
    // EcuSerial is changed locally before the command goes out, whether or not the ECU accepts it.
    channel.SendCommand(QStringLiteral("1,WSN,") + serial + QLatin1Char(',') + identity.PilotNameText);
    channel.SendCommand(QStringLiteral("1,WEE,2"));
}

} // namespace corvane
