#pragma once
// Finding the ECU: the probe with empty commands, the test of one port and baud rate, the
// search over every port and baud rate, and the check which ports can be opened at all.
// Status texts go to a callback so that a window and the CLI both show them.
#include "link/PortDiagnosis.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

namespace corvane {

class CommandChannel;
class Notifier;

using StatusFunction = std::function<void(const QString& text)>;

// The baud-rate table, index 1..7 (index 0 unused): 2400 first, 115200 last.
constexpr std::array<qint32, 8> kBaudTable = {0, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kPortCount = 10;

enum class ProbeResult { Found, NotFound, Busy };

// Opens the port at the baud rate (closing it first if open with other settings), sends three
// empty commands and checks that the answer to the last one is an ECU's "HS,DF" line. Runs as
// one exchange: while another is in flight nothing is sent and the result is Busy. The port
// stays open with these settings afterwards.
ProbeResult ProbeEcuChecked(CommandChannel& channel, int portNumber, qint32 baud);
bool ProbeEcu(CommandChannel& channel, int portNumber, qint32 baud);

// The port setup's probe of the selected port and baud rate, with its status texts; beeps when
// found.
bool TestComAtSettings(CommandChannel& channel, Notifier& notifier, int portNumber, qint32 baud,
                       const StatusFunction& status);

// Which ports 1..10 can be opened: ports 1 to 4 are tried at 9600 baud, 5 to 10 count as
// available without a try. Index 0 is unused.
std::array<bool, kPortCount + 1> ScanPortAvailability(CommandChannel& channel);
// The same scan with why each port that cannot be opened refused (error None for the others).
std::array<PortDiagnosis, kPortCount + 1> ScanPorts(CommandChannel& channel);

struct DetectResult {
    bool found = false;
    bool cancelled = false;
    int portNumber = 0;
    qint32 baud = 0;
    int probes = 0;
};

// The search over ports 1..10 and, within each port, baud rates 2400 to 115200. Every wait
// pumps events, so a Cancel() from a button or a timer stops the search after the current
// probe.
class AutoDetector : public QObject {
    Q_OBJECT
public:
    using ProbeFunction = std::function<bool(int portNumber, qint32 baud)>;

    AutoDetector(CommandChannel& channel, Notifier& notifier, QObject* parent = nullptr);

    // Replaces the probe (default: ProbeEcu on the channel).
    void SetProbe(ProbeFunction probe) { probe_ = std::move(probe); }

    DetectResult Run(const StatusFunction& status);
    bool Running() const { return running_; }

public Q_SLOTS:
    void Cancel() { cancelled_ = true; }

Q_SIGNALS:
    void StatusChanged(const QString& text);

private:
    CommandChannel& channel_;
    Notifier& notifier_;
    ProbeFunction probe_;
    bool cancelled_ = false;
    bool running_ = false;
};

// Status texts, also used by the port setup window.
QString TryingText(int portNumber, qint32 baud);

} // namespace corvane
