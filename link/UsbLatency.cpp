/*
 * Asks the kernel and sysfs for low latency on a USB serial adapter and describes the outcome.
 * AskLowLatency decides from the tty's sysfs device path whether the port is USB. It then sets the
 * low-latency flag through SetLowLatencyFlag or the system's own setter, lowers latency_timer to 1
 * ms, and LatencyText turns the result into the status text.
 */
#include "link/UsbLatency.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace corvane {

QString SetLowLatencyFlag(int fd)
{
#ifdef Q_OS_LINUX
    // The current flags are read first, so a flag that is already set needs no write, and the
    // other flags are written back unchanged.
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (serial.flags & ASYNC_LOW_LATENCY)
        return QString();
    serial.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &serial) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
#else
    Q_UNUSED(fd);
    // A non-empty text here makes AskLowLatency report the flag as refused.
    return QStringLiteral("not supported here");
#endif
}

namespace {

int ReadTimer(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int ms = file.readAll().trimmed().toInt(&ok);
    // Gives -1 for a missing file or text that is no number.
    return ok ? ms : -1;
}

} // namespace

PortLatency AskLowLatency(const QString& device, int fd, const LatencySystem& system)
{
    PortLatency latency;
    const QString canonical = QFileInfo(device).canonicalFilePath();
    // Links are resolved first, so a udev name finds the kernel's tty name under ttyRoot.
    const QString name = QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
    const QString sysDevice = system.ttyRoot + QLatin1Char('/') + name + QStringLiteral("/device");
    latency.usb = QFileInfo(sysDevice).canonicalFilePath().contains(QLatin1String("/usb"));
    if (!latency.usb)
        return latency;
    QStringList refused;
    const QString flag = system.setLowLatency ? system.setLowLatency(fd) : SetLowLatencyFlag(fd);
    latency.lowLatency = flag.isEmpty();
    if (!latency.lowLatency)
        refused << QStringLiteral("low-latency flag refused: ") + flag;
    const QString timerPath = sysDevice + QStringLiteral("/latency_timer");
    latency.timerMs = ReadTimer(timerPath);
    // Only a known timer above 1 ms is written; the value is read back, so timerMs shows what the
    // adapter took.
    if (latency.timerMs > 1) {
        QFile timer(timerPath);
        if (timer.open(QIODevice::WriteOnly) && timer.write("1") == 1 && timer.flush()) {
            timer.close();
            latency.timerMs = ReadTimer(timerPath);
        } else {
            refused << QStringLiteral("latency_timer not writable (the README's udev rule makes it so)");
        }
    }
    latency.refused = refused.join(QStringLiteral("; "));
    return latency;
}

QString LatencyText(const PortLatency& latency)
{
    if (!latency.usb)
        return QString();
    // Example: a 1 ms timer, the flag taken and nothing refused give "USB adapter latency: 1 ms
    // (low latency)".
    QString text = QStringLiteral("USB adapter latency: ")
        + (latency.timerMs >= 0 ? QStringLiteral("%1 ms").arg(latency.timerMs) : QStringLiteral("not known"));
    if (latency.lowLatency)
        text += QStringLiteral(" (low latency)");
    if (!latency.refused.isEmpty())
        text += QStringLiteral(" (") + latency.refused + QLatin1Char(')');
    return text;
}

} // namespace corvane
