#pragma once
// The work behind the port setup window: which of the first ports can be opened, probing the
// chosen port and baud rate with a status text, and the search over every port and baud rate.
// Every wait pumps events, so the window stays responsive; the search stops early on Cancel.
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace corvane {

class CommandChannel;
class Notifier;

class PortSetup : public QObject {
    Q_OBJECT
public:
    static constexpr int kPorts = 10;
    static constexpr int kScannedPorts = 4; // the availability scan looks at COM1..COM4
    static constexpr std::array<qint32, 7> kBaudRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    static constexpr int kSearchPauseMs = 150;

    // `probe` answers whether an ECU replies on a port at a baud rate.
    using Probe = std::function<bool(int port, qint32 baud)>;
    PortSetup(CommandChannel& channel, Notifier& notifier, Probe probe, QObject* parent = nullptr);

    // Ports among COM1..COM4 that cannot be opened (their options are disabled).
    QList<int> UnavailablePorts();

    // Probes one port and baud rate and reports in the status text (TestComAtSettings).
    bool TestComAtSettings(int port, qint32 baud);

    struct Found {
        int port;
        qint32 baud;
    };
    // Tries ports 1..10 and within each the baud rates from 2400 up; stops at the first answer.
    // Empty when nothing answered or the search was cancelled.
    std::optional<Found> AutoDetect();
    void Cancel() { cancelled_ = true; }
    bool Searching() const { return searching_; }

    QString Status() const { return status_; }
    // The one beep after the search has selected what it found.
    void AnnounceFound();

    // Status texts.
    static QString TryingText(int port, qint32 baud);

Q_SIGNALS:
    void StatusChanged(const QString& text);

private:
    void SetStatus(const QString& text);

    CommandChannel& channel_;
    Notifier& notifier_;
    Probe probe_;
    QString status_;
    bool cancelled_ = false;
    bool searching_ = false;
};

} // namespace corvane
