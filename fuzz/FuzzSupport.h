#pragma once
// Shared pieces of the fuzz targets: an application object, a timing profile without waits,
// serial lines whose far end is the fuzzer's data or the virtual ECU's command interpreter,
// and a check that aborts (so libFuzzer records the input) when a promise of the code fails.
#include "common/Timings.h"
#include "link/SerialPort.h"
#include "sim/EcuResponder.h"
#include "support/ScriptedPort.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <cstdio>
#include <cstdlib>

namespace corvane::fuzz {

// Aborts with the failed promise: libFuzzer then saves the input as a crash.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: promise broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

// One QCoreApplication for the whole run (settings, locale and timers need one).
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "corvane-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

// Every wait is zero: a read takes what is buffered and never blocks, so one input runs in
// microseconds and the same input always takes the same path.
inline Timings NoWaits()
{
    Timings t;
    t.echoTimeoutMs = t.replyTimeoutMs = t.broadcastTimeoutMs = 0;
    t.blockEchoTimeoutMs = t.blockLineTimeoutMs = t.flushSettleMs = 0;
    t.probeSettleMs = t.probeAnswerMs = t.searchPauseMs = 0;
    t.modemGuardMs = t.modemSettleMs = t.modemReadWaitMs = t.modemWriteWaitMs = t.modemAnswerMs = 0;
    return t;
}

// The fuzzer's bytes cut into pieces at each record separator (0x1E): one piece per answer.
inline QList<QByteArray> Pieces(const uint8_t* data, size_t size, char separator = '\x1e')
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split(separator);
}

// The lines of what was written, each without its carriage return; `rest` gets what followed
// the last one.
inline QList<QByteArray> WrittenLines(const QByteArray& written, QByteArray* rest)
{
    QList<QByteArray> lines = written.split('\r');
    *rest = lines.takeLast();
    return lines;
}

// Whether bytes hold a control character (C0, DEL or C1 in Latin-1).
inline bool HoldsControl(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto u = uchar(c);
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            return true;
    }
    return false;
}

// A port that answers each write with the next piece of the fuzzer's data, whatever was
// written; the answer is in the receive buffer at once. Everything written is kept in `written`.
inline void AnswerWithPieces(test::ScriptedPort& port, QList<QByteArray> pieces, QByteArray* written)
{
    port.rawBytes = [pieces = std::move(pieces), written, next = qsizetype(0)](const QByteArray& bytes) mutable {
        *written += bytes;
        return next < pieces.size() ? pieces[next++] : QByteArray();
    };
}

// A port with the virtual ECU's command interpreter behind it: each line written is echoed
// and answered as the device does, at once.
inline void AnswerLikeTheVirtualEcu(test::ScriptedPort& port, sim::EcuResponder& ecu)
{
    port.rawResponder = [&ecu](const QString& line) {
        const sim::EcuResponder::Answer answer = ecu.Handle(line);
        QByteArray bytes;
        if (answer.addressed)
            bytes += line.toLatin1() + '\r';
        if ((answer.addressed || answer.probe) && !answer.broadcast)
            for (const QString& reply : answer.replies)
                bytes += reply.toLatin1() + '\r';
        return bytes;
    };
}

} // namespace corvane::fuzz
