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
    // set !". Refused fields are reset to "0". Each step needs the one before: the first answer
    // that is not "OK" (or a stop) ends the write, and a modem put in command mode is left with
    // "ATCN" alone, so nothing half-applied is stored.
    Outcome Write();
    // Ends the sequence in flight after its current step (the window closes): the wait in
    // progress returns at once and only "ATCN" follows.
    void Stop();

    // The checks of the write: one digit 0..6; digits only, 0..65535.
    static bool ValidNetwork(const QString& text);
    static bool ValidModule(const QString& text);

    // Every answer line of the last sequence, in order (for the command line's report).
    const QStringList& Answers() const { return answers_; }
    // The step each answer belongs to ("+++", "ATHP 3", ... "ATCN").
    const QStringList& Steps() const { return steps_; }

Q_SIGNALS:
    void Changed();                  // fields or WaitText
    void RunningChanged(bool running); // the window disables its buttons while a sequence runs

private:
    bool Begin(const QString& what, const QString& waitText);
    void End();
    void StartConnectionCheck();
    void SetWait(const QString& text);
    QString Answer(const QString& step);
    bool StopRequested() const;
    void LeaveCommandMode(int waitMs);

    CommandChannel& channel_;
    Notifier& notifier_;
    Timings timings_;
    bool running_ = false;
    bool stopRequested_ = false;
    QStringList answers_;
    QStringList steps_;
};

} // namespace corvane
