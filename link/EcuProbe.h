#pragma once
// Finding the ECU: the probe with empty commands, the test of one port and baud rate, the
// search over every port and baud rate, and the check which ports can be opened at all.
// Status texts go to a callback so that a window and the CLI both show them.
#include "link/PortDiagnosis.h"
#include "link/PortSearch.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

namespace corvane {

class CommandChannel;
class Modes;
class Notifier;
struct InstrumentPorts;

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
    // Ports given up because another program holds them, with why.
    QMap<int, PortDiagnosis> skipped;
};

// One probe of the search: a port at a baud rate.
struct SearchStep {
    int port;
    qint32 baud;
    bool operator==(const SearchStep& other) const { return port == other.port && baud == other.baud; }
};

// The search's order: the stored port at the stored baud rate first (unless it is held back),
// then ports 1..10 with the baud rates from 2400 up, the held-back ports last, each in the same
// order. Its status texts follow this order whichever way the probes run.
QList<SearchStep> SearchOrder(int storedPort, qint32 storedBaud, const QList<int>& heldBack = {});
bool StoredFirst(int storedPort, qint32 storedBaud, const QList<int>& heldBack = {});
// The ports the search holds back: the instruments' ports in test mode, none otherwise.
QList<int> HeldBackPorts(const Modes& modes, const InstrumentPorts& instruments);

// The search over every port and baud rate, the stored ones first. With a port factory the
// ports are probed side by side, each with a port object of its own while the channel holds no
// port, and the first answer in the search's order wins (later ports finish their current
// probe and stop); held-back ports come after, one at a time, only when nothing else answered.
// Without one every probe runs on the channel, one after the other. Either way the status texts
// and the result are those of the order, the port found is left open on the channel at the
// rate found, and a Cancel() from a button or a timer stops the search after the current
// probes.
class AutoDetector : public QObject {
    Q_OBJECT
public:
    using ProbeFunction = std::function<bool(int portNumber, qint32 baud)>;

    AutoDetector(CommandChannel& channel, Notifier& notifier, QObject* parent = nullptr);
    ~AutoDetector() override;

    // Replaces the probe of the one-after-the-other search (default: ProbeEcu on the channel).
    void SetProbe(ProbeFunction probe) { probe_ = std::move(probe); }
    // Probes side by side with ports made by `factory`; an empty one goes back to one after the other.
    void SetPortFactory(PortFactory factory) { factory_ = std::move(factory); }
    // Ports probed last, one at a time, only when no other port answered (the instruments' ports
    // in test mode); they are not tried first even when stored.
    void SetHeldBack(QList<int> ports) { heldBack_ = std::move(ports); }

    // Searches from the channel's ComPort and Baudrate.
    DetectResult Run(const StatusFunction& status);
    bool Running() const { return running_; }

public Q_SLOTS:
    void Cancel();

Q_SIGNALS:
    void StatusChanged(const QString& text);
    void PortSkipped(int portNumber, const corvane::PortDiagnosis& why);

private:
    DetectResult RunOneByOne(const QList<SearchStep>& order, const StatusFunction& show);
    DetectResult RunSideBySide(const QList<SearchStep>& order, bool storedFirst, const StatusFunction& show);

    CommandChannel& channel_;
    Notifier& notifier_;
    ProbeFunction probe_;
    PortFactory factory_;
    QList<int> heldBack_;
    QList<PortProber*> probers_;
    bool cancelled_ = false;
    bool running_ = false;
};

// Status texts, also used by the port setup window.
QString TryingText(int portNumber, qint32 baud);
QString FoundText(int portNumber, qint32 baud);  // the search's "Success !: ..."
QString FailedText(int portNumber, qint32 baud); // the search's "Com ..., Baudrate >< ..."

} // namespace corvane
