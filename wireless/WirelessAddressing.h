#pragma once
// Reading and setting the address of the wireless serial modem ("Skyrelay") that links the PC
// to the ECU: its wireless network (0..6) and its module address in that network (0..65535),
// both of which must match the partner modem. The modem is switched into its command mode with
// "+++" after a guard silence and takes AT command lines over the ECU's own serial line.
//
// A sequence holds the ECU line for its whole length (the command channel refuses any ECU
// exchange meanwhile) and the connection check is stopped while it runs.
#include "common/Timings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

class CommandChannel;
class Notifier;

class WirelessAddressing : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Done,           // read, or "Adress is set !"
        NotFound,       // the read's last answer was not "OK": "Skyrelay not found !"
        NotSet,         // an answer of the write was not "OK": "Adress could not be set !"
        InvalidNetwork, // refused before anything was sent
        InvalidModule,
        LineBusy,       // another exchange holds the line: nothing was sent
    };

    // The waits (modemGuardMs ...) come from the channel's timing profile, or from `timings`.
    WirelessAddressing(CommandChannel& channel, Notifier& notifier, QObject* parent = nullptr);
    WirelessAddressing(CommandChannel& channel, Notifier& notifier, const Timings& timings, QObject* parent = nullptr);

    // The connection check: stopped when a sequence starts, started again at the end of every
    // sequence and after refused input (the program decides whether it may run now). Unset:
    // nothing to stop.
    std::function<void()> stopConnectionCheck;
    std::function<void()> startConnectionCheck;

    // Window fields.
    QString WirelessAdrText;
    QString ModuleAdressText = QStringLiteral("65535");
    QString WaitText;
    bool Running() const { return running_; }

    // Reads both addresses into the fields; "Skyrelay not found !" when the modem does not
    // answer.
    Outcome Read();
    // Writes the two fields; the validation messages, "Adress is set !" or "Adress could not be
    // set !". Refused fields are reset to "0".
    Outcome Write();

    // The checks of the write: one digit 0..6; digits only, 0..65535.
    static bool ValidNetwork(const QString& text);
    static bool ValidModule(const QString& text);

    // Every answer line of the last sequence, in order (for the command line's report).
    const QStringList& Answers() const { return answers_; }

Q_SIGNALS:
    void Changed();                  // fields or WaitText
    void RunningChanged(bool running); // the window disables its buttons while a sequence runs

private:
    bool Begin(const QString& what, const QString& waitText);
    void End();
    void StartConnectionCheck();
    void SetWait(const QString& text);
    QString Answer();
    bool EnterCommandMode(const QString& waitText, int afterOpenMs);

    CommandChannel& channel_;
    Notifier& notifier_;
    Timings timings_;
    bool running_ = false;
    QStringList answers_;
};

} // namespace corvane
