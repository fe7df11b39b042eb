#pragma once
// Low latency for USB serial adapters. An adapter holds received bytes for its latency timer
// (16 ms by default on FTDI chips) before passing them on, which at 9600 baud adds most of
// another wire time to a short exchange. On opening one the driver is asked for low latency
// (the ASYNC_LOW_LATENCY flag) and, where the adapter has a latency_timer in sysfs that the
// user may write, the timer is set to 1 ms. Refusals are reported, never fatal.
#include "link/SerialPort.h"

#include <QString>
#include <functional>

namespace corvane {

// Where the system is asked: the tty class folder of sysfs, and the flag request on an open
// descriptor (empty on success, else the system's words). Tests give a folder of their own and
// a request that refuses.
struct LatencySystem {
    QString ttyRoot = QStringLiteral("/sys/class/tty");
    std::function<QString(int fd)> setLowLatency;
};

// The ioctl pair TIOCGSERIAL / TIOCSSERIAL with ASYNC_LOW_LATENCY.
QString SetLowLatencyFlag(int fd);

// Asks for low latency on the open `device` (its descriptor `fd`) when it is a USB adapter.
PortLatency AskLowLatency(const QString& device, int fd, const LatencySystem& system = LatencySystem());

// "USB adapter latency: 1 ms (low latency)", "USB adapter latency: 16 ms (latency_timer not
// writable ...)"; empty for ports that are no USB adapters.
QString LatencyText(const PortLatency& latency);

} // namespace corvane
