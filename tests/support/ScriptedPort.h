#pragma once
// The one in-memory serial port with a scripted far end behind it, for tests that need exact
// control of every byte on the wire: an ECU's echo line before the probe answer, a failing
// reply, a block of lines, a parameter table; or a measuring instrument that sends on its own
// (SendLater) and answers a request byte (rawBytes). Every line written (ended by a carriage
// return) is recorded with the time it arrived and answered from the script; the answer's bytes
// are announced through the event loop, as on a real port. End-to-end tests use the virtual ECU
// and the virtual instruments on pseudo-terminals instead (sim::VirtualEcu, sim::VirtualInstruments).
#include "common/NumberText.h"
#include "link/SerialPort.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <functional>

namespace corvane::test {

// A parameter the scripted ECU answers RPA for.
struct ScriptedParam {
    int menu;
    int par;
    QString name;
    double value;
};

class ScriptedPort : public SerialPort {
public:
    ScriptedPort() { clock.start(); }

    // ---- The script ----
    // Full control: the lines sent back for one received line (each gets a carriage return).
    // When set it replaces everything below.
    std::function<QStringList(const QString& line)> responder;
    // Exact bytes answered to a line (a line cut short, no carriage return): replaces `responder`.
    std::function<QByteArray(const QString& line)> rawResponder;
    // A far end that works on the bytes as written, not on lines (a modem's "+++"): gets every
    // write and answers with the bytes it returns. Replaces everything else.
    std::function<QByteArray(const QByteArray& bytes)> rawBytes;
    // The raw answer to a bare carriage return (the probe); empty: none.
    QString probeAnswer = QStringLiteral("1,HS,DF\r");
    // Every other line is echoed and answered: by the whole line (`replies`), else by its
    // mnemonic (`byMnemonic`: with several replies each is used once and the last one stays),
    // else RPA from `params` when there are any, else `fallback`.
    QHash<QString, QString> replies;
    QMap<QString, QStringList> byMnemonic;
    QVector<ScriptedParam> params;
    QString fallback = QStringLiteral("1,HS,NA");
    bool answerBroadcasts = true; // lines to address 0
    bool silent = false;          // records every line, answers none
    bool deferAnswers = false;    // answers arrive on the next turn of the event loop, not at once
    QSet<int> missingPorts;       // port numbers that cannot be opened (no such device)
    // Port numbers whose opening fails with this error, as a real port reports it (a pseudo-
    // terminal never refuses root, so tests inject refusals here).
    QMap<int, PortError> openErrors;
    QMap<int, QString> devices; // the device a port number stands for ("scripted" when not set)
    // A line that streams on its own, as a meter's does: these pieces arrive one after the other,
    // the next whenever the reader has taken all that arrived or emptied the buffer.
    QList<QByteArray> stream;

    // ---- What happened ----
    QStringList received; // every line received, without terminator
    QByteArray written;   // every byte written
    QVector<qint64> receivedAt;
    QElapsedTimer clock;
    int opens = 0;
    int writes = 0;

    // Behaves like an ECU on a live line: no answer to a bare carriage return or a broadcast,
    // "1,HS,OK" to anything unscripted, answers a moment after the line went out.
    void AnswerLikeALiveEcu()
    {
        probeAnswer.clear();
        answerBroadcasts = false;
        fallback = QStringLiteral("1,HS,OK");
        deferAnswers = true;
    }

    void SetParam(const QString& name, double value)
    {
        for (ScriptedParam& p : params)
            if (p.name == name)
                p.value = value;
    }
    // Lines received with these mnemonics only (all with none given), in order.
    QStringList Received(const QStringList& mnemonics = {}) const
    {
        QStringList out;
        for (const QString& line : received)
            if (mnemonics.isEmpty() || mnemonics.contains(line.section(u',', 1, 1)))
                out.append(line);
        return out;
    }
    // Lines received that start with this text.
    int CountReceived(const QString& prefix) const
    {
        int count = 0;
        for (const QString& line : received)
            count += line.startsWith(prefix) ? 1 : 0;
        return count;
    }
    void ClearReceived()
    {
        received.clear();
        receivedAt.clear();
    }

    // Bytes the far end sends on its own, arriving after `ms` milliseconds (0: on the next turn
    // of the event loop), as a meter's lines do.
    void SendLater(const QByteArray& bytes, int ms = 0)
    {
        ++underway_;
        QTimer::singleShot(ms, this, [this, bytes] {
            --underway_;
            buffer_ += bytes;
            Q_EMIT DataArrived();
        });
    }
    // Bytes given to SendLater that have not arrived yet.
    bool Underway() const { return underway_ > 0; }

    // ---- SerialPort ----
    bool Open(int portNumber, qint32 baud) override
    {
        ++opens;
        open_ = false;
        port_ = portNumber;
        baud_ = baud;
        lastError_ = missingPorts.contains(portNumber) ? PortError::NotFound
                                                       : openErrors.value(portNumber, PortError::None);
        if (lastError_ != PortError::None)
            return false;
        open_ = true;
        return true;
    }
    bool IsOpen() const override { return open_; }
    int PortNumber() const override { return port_; }
    qint32 Baud() const override { return baud_; }
    void Close() override { open_ = false; }
    bool Write(const QByteArray& bytes) override
    {
        if (!open_)
            return false;
        ++writes;
        written += bytes;
        if (rawBytes) {
            const QByteArray answer = rawBytes(bytes);
            if (!answer.isEmpty())
                Deliver(answer);
            return true;
        }
        for (char c : bytes) {
            if (c != '\r') {
                pending_ += c;
                continue;
            }
            const QString line = QString::fromLatin1(pending_);
            pending_.clear();
            OnLine(line);
        }
        return true;
    }
    std::optional<char> TakeChar() override
    {
        while (open_ && buffer_.isEmpty() && streamNext_ < stream.size())
            buffer_ = stream[streamNext_++];
        if (!open_ || buffer_.isEmpty())
            return std::nullopt;
        const char c = buffer_.front();
        buffer_.remove(0, 1);
        return c;
    }
    void DiscardInput() override
    {
        buffer_.clear();
        if (streamNext_ < stream.size())
            buffer_ = stream[streamNext_++];
    }
    PortError LastError() const override { return lastError_; }
    QString LastErrorText() const override
    {
        switch (lastError_) {
        case PortError::None: return {};
        case PortError::NotFound: return QStringLiteral("No such file or directory");
        case PortError::PermissionDenied: return QStringLiteral("Permission denied");
        case PortError::Busy: return QStringLiteral("Permission error while locking the device");
        case PortError::Other: break;
        }
        return QStringLiteral("Input/output error");
    }
    QString DeviceName() const override { return devices.value(port_, QStringLiteral("scripted")); }

private:
    void OnLine(const QString& line)
    {
        received << line;
        receivedAt << clock.elapsed();
        if (silent)
            return;
        QByteArray out;
        if (rawResponder) {
            out = rawResponder(line);
        } else if (responder) {
            for (const QString& reply : responder(line))
                out += reply.toLatin1() + '\r';
        } else if (line.isEmpty()) {
            out = probeAnswer.toLatin1();
        } else if (answerBroadcasts || !line.startsWith(u'0')) {
            out = line.toLatin1() + '\r' + Reply(line).toLatin1() + '\r';
        }
        if (!out.isEmpty())
            Deliver(out);
    }

    QString Reply(const QString& line)
    {
        if (replies.contains(line))
            return replies.value(line);
        const QString mnemonic = line.section(u',', 1, 1);
        if (byMnemonic.contains(mnemonic)) {
            QStringList& queue = byMnemonic[mnemonic];
            return queue.size() > 1 ? queue.takeFirst() : queue.first();
        }
        if (mnemonic == QLatin1String("RPA") && !params.isEmpty()) {
            const int menu = int(LeadingNumber(line.section(u',', 2, 2)));
            const int par = int(LeadingNumber(line.section(u',', 3, 3)));
            for (const ScriptedParam& p : params)
                if (p.menu == menu && p.par == par)
                    return QStringLiteral("1,HS,OK,") + GeneralNumber(p.value);
            return QStringLiteral("1,HS,OK,0");
        }
        return fallback;
    }

    void Deliver(const QByteArray& bytes)
    {
        if (deferAnswers) {
            // The bytes arrive on the next turn of the event loop, as from a far end that answers later.
            QTimer::singleShot(0, this, [this, bytes] {
                buffer_ += bytes;
                Q_EMIT DataArrived();
            });
            return;
        }
        // The bytes are in the receive buffer at once; DataArrived follows from the event loop.
        buffer_ += bytes;
        QMetaObject::invokeMethod(this, [this] { Q_EMIT DataArrived(); }, Qt::QueuedConnection);
    }

    bool open_ = false;
    PortError lastError_ = PortError::None;
    int port_ = 0;
    qint32 baud_ = 0;
    QByteArray pending_;
    QByteArray buffer_;
    int underway_ = 0;
    qsizetype streamNext_ = 0;
};

} // namespace corvane::test
