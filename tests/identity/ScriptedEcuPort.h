#pragma once
// A serial port with a scripted ECU behind it, for exchange-level tests that need exact control
// of each answer (an echo line before the probe answer, a failing reply, a huge count). It
// echoes every command line and answers from a table; an empty command gets "1,HS,DF".
#include "support/FakeSerialPort.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

namespace corvane::test {

class ScriptedEcuPort : public FakeSerialPort {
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

    bool Open(int portNumber, qint32 baud) override
    {
        ++opens;
        if (missingPorts.contains(portNumber))
            return false;
        return FakeSerialPort::Open(portNumber, baud);
    }

    // Lines received that start with this text.
    int CountReceived(const QString& prefix) const
    {
        int count = 0;
        for (const QString& line : received)
            count += line.startsWith(prefix) ? 1 : 0;
        return count;
    }

protected:
    void OnLine(const QString& line) override
    {
        received << line;
        if (!silent)
            Answer(line);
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
        Deliver(out);
    }
};

} // namespace corvane::test
