#pragma once
// The identity of the connected ECU, the connection check and the texts the main window shows
// for it. The texts (ECU_Found, ECUInfo, PilotName) and the visible engine pictures are held
// here and announced by signals; windows bind to them.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "link/CommandChannel.h"

namespace corvane {

class Notifier;
class SettingsStore;

class EcuIdentity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString EcuHardware;
    double EcuVersion = 0;
    double LastRunTime = 0;
    double TotalOpTime = 0;
    QString EcuSerial;
    QString EcuType;
    QString PilotNameText;
    bool EcuConnected = false;
    int EngineClass = 0;
    bool AcsFlag = false;
    bool CapFlag2 = false;
    bool CapFlag3 = false;

    // Texts of the main window's labels of the same names.
    QString EcuFoundText() const { return ecuFound_; }
    QString EcuInfoText() const { return ecuInfo_; }
    QString PilotNameLabel() const { return pilotName_; }
    // Object names of the engine pictures to show.
    QStringList VisiblePictures() const { return pictures_; }

    void SetEcuFoundText(const QString& text);
    void SetEcuInfoText(const QString& text);
    void SetPilotNameLabel(const QString& text);
    // Applies the engine type table to EcuType: pictures and EngineClass. Signals when the
    // pictures or the type they were chosen for changed (the main window names a type that
    // has no picture).
    void ApplyEngineType();

Q_SIGNALS:
    void EcuFoundTextChanged(const QString& text);
    void EcuInfoTextChanged(const QString& text);
    void PilotNameLabelChanged(const QString& text);
    void VisiblePicturesChanged(const QStringList& pictures);

private:
    QString ecuFound_ = QStringLiteral("ECU_FOUND");
    QString ecuInfo_ = QStringLiteral("Info:");
    QString pilotName_ = QStringLiteral("----");
    QStringList pictures_;
    QString picturesType_;
};

// The identity line of the main window.
QString IdentityLine(const EcuIdentity& identity);

// How ConnectEcu learns that the ECU answers on the channel's port and speed.
enum class EcuProbing {
    Probe,          // probes it
    JustAnswered,   // it has just answered a probe there (a search's, on a port of its own): the
                    // channel's port is opened without probing again
};

// Probes the ECU on the channel's ComPort at its Baudrate, updates the connection texts (one
// beep when the connection is lost or comes back) and the engine pictures, and sets and returns
// EcuConnected. While another exchange is in flight nothing is probed and nothing changes.
bool ConnectEcu(CommandChannel& channel, EcuIdentity& identity, Notifier& notifier,
                EcuProbing probing = EcuProbing::Probe);

// Reads "1,RTY,1" and "1,RSN,1" into the identity and sets the capability flags. True when the
// RTY reply was taken over (false: time-out or error status, the identity kept as it was);
// `bothAnswered`, when given, learns whether the RSN read was answered too.
bool ReadEcuIdentity(CommandChannel& channel, EcuIdentity& identity, bool* bothAnswered = nullptr);

// Stored serial number of the cached menus (section "Settings", key "SerNo").
QString StoredSerial(const SettingsStore& store);

// ReadEcuIdentity, then compares EcuSerial with the stored serial number; when they differ
// runs refreshMenuSet (the full menu read that also stamps the ECU). True when it ran.
bool CheckEcuIdentity(CommandChannel& channel, EcuIdentity& identity, const SettingsStore& store,
                      const std::function<void()>& refreshMenuSet);

// Whether firmware with this hardware text stores a pilot name: true or false, or nothing when
// the text carries no version mark at all.
std::optional<bool> PilotCapable(const QString& hardware);

// Reads the hardware text and, on firmware that stores a pilot name, serial number and pilot
// name. False when a read it made got no good answer (what it would have set stays as it was).
bool ReadEcuVersionAndPilot(CommandChannel& channel, EcuIdentity& identity);

// Writes a new serial number together with the pilot name stored in the ECU, then stores.
void WriteEcuSerial(CommandChannel& channel, EcuIdentity& identity, const QString& serial);

} // namespace corvane
