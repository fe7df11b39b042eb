#pragma once
// The device end of a serial line, served on a pseudo-terminal: the client (the program) opens
// Path() like any serial port. The line assembles received bytes into lines, paces bytes in both
// directions at the wire time of a baud rate, and carries the line faults (a cut cable, a
// hang-up after so many bytes or lines).
//
// Not thread-safe: after Attach, every member runs on the thread of the context object (the
// device thread); before Attach and after Detach, on the thread that owns the line.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <deque>
#include <functional>

class QObject;
class QSocketNotifier;
class QTimer;

namespace corvane::sim {

class PtyLine {
public:
    // Called with each line the client sent (without terminator; a bare carriage return is an
    // empty line) once its last byte has arrived.
    using LineHandler = std::function<void(const QByteArray& line)>;

    // Sees every chunk of received bytes before lines are assembled from it and returns the
    // bytes that go on (a modem on the line keeps its own command traffic).
    using ByteFilter = std::function<QByteArray(const QByteArray& bytes)>;

    explicit PtyLine(LineHandler onLine);
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // Creates the timers under `context`, on its thread; Detach closes the line and drops them.
    void Attach(QObject* context);
    void Detach();

    // Opens a new pseudo-terminal (closing the previous one): a fresh line, nothing pending, the
    // cable connected, no hang-up armed. False (and *error set) on failure.
    bool Open(QString* error = nullptr);
    // The line goes away: the pseudo-terminal closes, the client sees a hang-up, and everything
    // not yet delivered in either direction is lost.
    void HangUp();
    bool IsOpen() const { return masterFd_ >= 0; }
    QString Path() const { return path_; } // /dev/pts/N; empty before the first Open
    // A fixed name for the line, as a USB adapter's /dev/serial/by-id name is: a symbolic link
    // at `linkPath` leads to the pseudo-terminal while the line is up and is removed before it
    // goes away. A client that knows only the link can never reach another device that the
    // kernel gave the old pseudo-terminal number. Empty switches it off.
    void SetLinkPath(const QString& linkPath) { linkPath_ = linkPath; }
    QString LinkPath() const { return linkPath_; }

    // Sends bytes, each at its wire time after the ones before. `baudAfter` > 0 switches the
    // pacing to that rate once these bytes are out (a line speed command's reply).
    void Send(const QByteArray& bytes, int baudAfter = 0);

    // Every byte in both directions takes its wire time at this baud rate (10 bits a byte);
    // 0 switches pacing off.
    void SetPacingBaud(int baud) { pacingBaud_ = std::max(0, baud); }
    int PacingBaud() const { return pacingBaud_; }
    // With pacing on, lines sent while the client's port is set to another speed are noise:
    // they are not passed on.
    void SetStrictBaud(bool strict) { strictBaud_ = strict; }
    void SetByteFilter(ByteFilter filter) { byteFilter_ = std::move(filter); }

    // A cut cable: while cut, bytes in both directions are lost; the pseudo-terminal stays
    // open, so the client sees silence, not a hang-up.
    void SetCut(bool cut) { cut_ = cut; }
    bool IsCut() const { return cut_; }
    // Hangs up once `count` more bytes / lines (carriage returns) have gone out; the client
    // gets those bytes first. A negative count disarms.
    void HangUpAfterBytes(qint64 count);
    void HangUpAfterLines(qint64 count);
    // Bytes and lines (carriage returns) that went out to the client since the counts were last
    // reset (tests pick their hang-up points from a complete run's counts).
    qint64 BytesSent() const { return bytesSent_; }
    qint64 LinesSent() const { return linesSent_; }
    void ResetSentCounts() { bytesSent_ = linesSent_ = 0; }

private:
    void ClosePty();
    bool PlaceLink(QString* error);
    void ResetTraffic();
    qint64 Now() const { return clock_.nsecsElapsed(); }
    qint64 ByteNs() const;
    static void StartTimer(QTimer* timer, qint64 delayNs);

    void ReadMaster();
    void ServeArrivals();
    void ServeTx();
    void Write(QByteArray bytes);
    void FlushWrite();
    void StartClosing();
    void ServeClosing();

    LineHandler onLine_;
    ByteFilter byteFilter_;
    QObject* context_ = nullptr;
    QElapsedTimer clock_;

    int masterFd_ = -1;
    int slaveFd_ = -1; // kept open in raw mode, so the master never sees a hang-up between clients
    QString path_;
    QString linkPath_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer* rxTimer_ = nullptr;
    QTimer* txTimer_ = nullptr;
    QTimer* closeTimer_ = nullptr;

    int pacingBaud_ = 0;
    bool strictBaud_ = false;
    bool cut_ = false;
    qint64 bytesLeft_ = -1; // hang-up countdowns; -1 when disarmed
    qint64 linesLeft_ = -1;
    qint64 bytesSent_ = 0;
    qint64 linesSent_ = 0;
    bool closing_ = false;  // a countdown ran out: the last bytes drain, then the line goes
    qint64 closingSinceNs_ = 0;

    // Received: the line being assembled, and whole lines waiting for their arrival time.
    QByteArray partialLine_;
    bool lastWasCr_ = false;
    qint64 rxWireFreeNs_ = 0;
    struct Arrival {
        qint64 dueNs;
        QByteArray line;
    };
    std::deque<Arrival> arrivals_;

    // Sent: bytes waiting for their wire time, then bytes the pseudo-terminal has not taken yet.
    QByteArray txQueue_;
    qint64 txNextDueNs_ = 0;
    qint64 txLastDoneNs_ = 0;
    int pendingBaud_ = 0; // takes effect with the last byte queued so far
    QByteArray writeBuf_;
};

} // namespace corvane::sim
