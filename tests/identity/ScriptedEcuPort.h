#pragma once
// A serial port with a scripted ECU behind it, for exchange-level tests that need exact control
// of each answer (an echo line before the probe answer, a failing reply, a huge count). It
// echoes every command line and answers from a table; an empty command gets "1,HS,DF".
#include "link/SerialPort.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <functional>

namespace corvane::test {

class ScriptedEcuPort : public SerialPort {
public:
    // Replies by command line; a command missing from the table gets `fallback`.
    QHash<QString, QString> replies;
    QString fallback = QStringLiteral("1,HS,NA");
    // Full control: the lines sent back for one received line (each gets a carriage return).
    // When set it replaces echo and table.
    std::function<QStringList(const QString& line)> responder;
    QString probeAnswer = QStringLiteral("1,HS,DF\r");
    bool silent = false;
    QSet<int> missingPorts;
    QStringList received; // every line received, without terminator
    int opens = 0;
    int writes = 0;

    bool Open(int portNumber, qint32 baud) override
    {
        ++opens;
        if (missingPorts.contains(portNumber))
            return false;
        open_ = true;
        port_ = portNumber;
        baud_ = baud;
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
        for (char c : bytes) {
            if (c != '\r') {
                pending_ += QLatin1Char(c);
                continue;
            }
            const QString line = pending_;
            pending_.clear();
            received << line;
            if (!silent)
                Answer(line);
        }
        return true;
    }
    std::optional<char> TakeChar() override
    {
        if (!open_ || buffer_.isEmpty())
            return std::nullopt;
        const char c = buffer_.front();
        buffer_.remove(0, 1);
        return c;
    }
    void DiscardInput() override { buffer_.clear(); }
    PortError LastError() const override { return PortError::None; }
    QString LastErrorText() const override { return {}; }
    QString DeviceName() const override { return QStringLiteral("scripted"); }

    // Lines received that start with this text.
    int CountReceived(const QString& prefix) const
    {
        int count = 0;
        for (const QString& line : received)
            count += line.startsWith(prefix) ? 1 : 0;
        return count;
    }

private:
    void Answer(const QString& line)
    {
        QByteArray out;
        if (responder) {
            for (const QString& reply : responder(line))
                out += reply.toLatin1() + '\r';
        } else if (line.isEmpty()) {
            out = probeAnswer.toLatin1();
        } else {
            out = line.toLatin1() + '\r' + replies.value(line, fallback).toLatin1() + '\r';
        }
        buffer_ += out;
        // Announce the data from the event loop, as a real port does.
        QMetaObject::invokeMethod(this, [this] { Q_EMIT DataArrived(); }, Qt::QueuedConnection);
    }

    bool open_ = false;
    int port_ = 0;
    qint32 baud_ = 0;
    QString pending_;
    QByteArray buffer_;
};

} // namespace corvane::test
