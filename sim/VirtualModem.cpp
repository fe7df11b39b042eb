/*
 * Feed runs the modem's state machine on each client byte in turn. It splits the bytes into those
 * passed through to the device and the modem's own answers. Execute handles one completed AT line
 * in command mode and may leave command mode.
 */
#include "sim/VirtualModem.h"

namespace corvane::sim {

VirtualModem::Output VirtualModem::Feed(const QByteArray& bytes, qint64 nowMs)
{
    Output out;
    if (!present_) {
        out.toDevice = bytes;
        return out;
    }
    for (const char c : bytes) {
        // Measured before lastByteMs_ moves; the first byte ever counts as coming after a silence.
        const bool silentBefore = !everReceived_ || nowMs - lastByteMs_ >= guardMs_;
        if (commandMode_ && everReceived_ && nowMs - lastByteMs_ >= commandTimeoutMs_) {
            commandMode_ = false; // the command mode timed out: back to data mode
            command_.clear();
        }
        everReceived_ = true;
        lastByteMs_ = nowMs;
        if (commandMode_) {
            if (c == '\r' || c == '\n') {
                if (!command_.isEmpty())
                    out.answer += Execute(QString::fromLatin1(command_));
                command_.clear();
            } else {
                command_ += c;
            }
            continue;
        }
        // Data mode: the escape is three "+" with a guard silence before the first.
        if (c == '+' && (!held_.isEmpty() || silentBefore)) {
            held_ += c;
            if (held_.size() == 3) {
                held_.clear();
                commandMode_ = true;
                command_.clear();
                out.answer += "OK\r";
            }
            continue;
        }
        out.toDevice += held_;
        held_.clear();
        out.toDevice += c;
    }
    return out;
}

QByteArray VirtualModem::Execute(const QString& received)
{
    const QString line = received.trimmed().toUpper();
    // Parses the text after the prefix. A non-numeric or out-of-range value is left unset and the
    // command answers ERROR, so ATHP 7 fails.
    auto number = [&line](int prefix, int max, int* value) {
        bool ok = false;
        const QString text = line.mid(prefix).trimmed();
        const int v = text.toInt(&ok);
        if (!ok || v < 0 || v > max)
            return false;
        *value = v;
        return true;
    };
    if (line == QLatin1String("ATHP"))
        return QByteArray::number(network_) + '\r';
    if (line == QLatin1String("ATDT"))
        return QByteArray::number(module_) + '\r';
    if (line.startsWith(QLatin1String("ATHP ")))
        return number(5, 6, &network_) ? QByteArray("OK\r") : QByteArray("ERROR\r");
    if (line.startsWith(QLatin1String("ATDT ")))
        return number(5, 65535, &module_) ? QByteArray("OK\r") : QByteArray("ERROR\r");
    if (line == QLatin1String("ATSY A"))
        return "OK\r";
    if (line == QLatin1String("ATWR")) {
        if (writeFails_)
            return "ERROR\r";
        ++stores_;
        return "OK\r";
    }
    // Feed keeps looping after this, so the following bytes are treated as data.
    if (line == QLatin1String("ATCN")) {
        commandMode_ = false;
        return "OK\r";
    }
    return "ERROR\r";
}

} // namespace corvane::sim
