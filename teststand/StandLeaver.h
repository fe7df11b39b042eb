#pragma once
// The lines the test stand sends behind its window when it goes (the idle request first). It
// holds the ECU line for that time: it waits for a tick still under way to finish, sends each
// line, and then gives the line back, so no connection check runs in between.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace corvane {

class CommandChannel;

namespace stand {

class StandCycle;

class StandLeaver : public QObject {
    Q_OBJECT
public:
    StandLeaver(CommandChannel& channel, const QStringList& lines, StandCycle* cycle, QObject* parent = nullptr);

    // Starts once the cycle's tick (if one is under way) has finished; `done` follows, then the
    // leaver deletes itself.
    void Start();
    std::function<void(const QStringList& undelivered)> done;
    static constexpr int kAttempts = 3;

private:
    void SendAll();

    CommandChannel& channel_;
    QStringList lines_;
    QPointer<StandCycle> cycle_;
    bool started_ = false;
};

} // namespace stand
} // namespace corvane
