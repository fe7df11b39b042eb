#pragma once
// The work behind the port setup window: opening it pauses the connection check; every chosen
// port and baud rate is probed with a status text; the search over all ports and baud rates can
// be stopped; Close stores the choice, checks the connection with it and resumes the check.
#include "link/EcuProbe.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace corvane {

class CommandChannel;
class Notifier;
class SettingsStore;

class PortSetup : public QObject {
    Q_OBJECT
public:
    static constexpr int kScannedPorts = 4; // the availability scan opens COM1..COM4

    PortSetup(CommandChannel& channel, Notifier& notifier, SettingsStore& settings, QObject* parent = nullptr);

    // What the setup asks of the program around it: pause and resume its connection check
    // (resume only when no working window holds the line), and check the connection now.
    std::function<void()> pauseConnectionCheck;
    std::function<void()> resumeConnectionCheck;
    std::function<void()> checkConnection;

    // The search probes ports side by side with port objects made here.
    void SetPortFactory(PortFactory factory);
    // The ports the search holds back, asked at each search (the instruments' in test mode).
    std::function<QList<int>()> heldBackPorts;

    // Opening: the connection check pauses; returns the current port and baud rate.
    void Open();
    int CurrentPort() const;
    qint32 CurrentBaud() const;

    // Ports among COM1..COM4 that cannot be opened, with why (their options are disabled).
    QMap<int, PortDiagnosis> UnavailablePorts();
    // Probes one port and baud rate and reports in the status text; a port that cannot be
    // opened says why after the "not found" text.
    bool TestComAtSettings(int port, qint32 baud);

    struct Found {
        int port;
        qint32 baud;
    };
    // The stored port and baud rate first, then ports 1..10, each with the baud rates from 2400
    // up; the first answer in that order ends the search. Empty when nothing answered or the
    // search was cancelled.
    std::optional<Found> AutoDetect();
    void Cancel();
    bool Searching() const;

    // The Close button: a port or baud rate of 0 (no option selected) leaves that value as it
    // was. Stores both, checks the connection and resumes the connection check.
    void Apply(int port, qint32 baud);
    // Closed without the Close button: nothing is stored, the connection check resumes.
    void Dismiss();

    QString Status() const { return status_; }
    // The latency of the USB adapter the ECU port was last opened on; empty for other ports.
    QString Latency() const;
    // From Open until Apply or Dismiss.
    bool IsOpen() const { return open_; }

Q_SIGNALS:
    void StatusChanged(const QString& text);
    // The search gave up a port that another program holds.
    void PortSkipped(int port, const corvane::PortDiagnosis& why);

private:
    void SetStatus(const QString& text);
    void Resume();

    CommandChannel& channel_;
    Notifier& notifier_;
    SettingsStore& settings_;
    AutoDetector detector_;
    QString status_;
    bool open_ = false;
};

} // namespace corvane
