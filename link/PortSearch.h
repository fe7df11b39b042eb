#pragma once
// Probing ports side by side. Each port gets a port object of its own and tries its baud rates
// one after another with the probe's waits and the search's pause between two probes. The waits
// are timers, not nested event loops, so any number of ports run at once on the program's
// thread and the windows stay responsive.
#include "common/Timings.h"
#include "link/PortDiagnosis.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace corvane {

class SerialPort;

// Makes a port object of its own for a search or a watch (the real one over the port map).
using PortFactory = std::function<std::unique_ptr<SerialPort>()>;

// Whether what came back to the probe's empty commands is an ECU's answer: the address, a comma
// and "HS,DF" with its carriage return ("1,HS,DF\r").
bool IsProbeAnswer(const QString& answer);

// One port's probes: the baud rates in the order given until one answers, the list ends or
// Stop. A probe opens the port at its rate, waits for the line to settle, sends two empty
// commands, drops their answers, sends a third and reads what came back, as ProbeEcu does; the
// port is closed after each probe. A port that another program holds is not tried again.
class PortProber : public QObject {
    Q_OBJECT
public:
    PortProber(std::unique_ptr<SerialPort> port, int portNumber, QList<qint32> bauds, const Timings& timings,
               QObject* parent = nullptr);
    ~PortProber() override;

    // Starts after `delayMs` (the search's pause after an earlier probe of the same port).
    void Start(int delayMs = 0);
    // No probe after the current one.
    void Stop();
    // Ends at once, in the middle of a probe too; no result for that probe.
    void Abort();

    int PortNumber() const { return portNumber_; }
    bool Done() const { return done_; }
    int Probes() const { return probes_; }
    // Index of the rate that answered, -1 while none did.
    int FoundIndex() const { return foundIndex_; }
    // Why the port was given up (a Busy port); error None otherwise.
    const PortDiagnosis& Skip() const { return skip_; }

Q_SIGNALS:
    void ProbeStarted(int portNumber, int index);
    void ProbeEnded(int portNumber, int index, bool found);
    // Held by another program: the probes from `index` on are not made.
    void Skipped(int portNumber, int index, const corvane::PortDiagnosis& why);
    void Finished(int portNumber);

private:
    enum class Action { Discard, Return, Collect };
    struct Step {
        int waitMs;
        Action action;
    };

    void NextProbe();
    void RunSteps();
    void EndProbe(bool found);
    void Finish();
    void After(int ms, void (PortProber::*next)());

    std::unique_ptr<SerialPort> port_;
    int portNumber_;
    QList<qint32> bauds_;
    Timings timings_;
    std::vector<Step> steps_;
    QTimer timer_;
    void (PortProber::*next_)() = nullptr;
    int index_ = -1;
    size_t step_ = 0;
    QString answer_;
    int probes_ = 0;
    int foundIndex_ = -1;
    bool stopped_ = false;
    bool probing_ = false;
    bool done_ = false;
    PortDiagnosis skip_;
};

} // namespace corvane
