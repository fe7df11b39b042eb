// Low latency for USB serial adapters: asked for on every open of the ECU port, set where the
// system lets it be, refusals tolerated.
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "link/UsbLatency.h"
#include "support/ScriptedPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A sysfs tty folder with one device: `name`/device leads into a USB or a PCI device folder,
// which holds the latency timer when `timerMs` >= 0.
QString MakeTty(const QTemporaryDir& dir, const QString& name, bool usb, int timerMs)
{
    // The tty class folder under the temporary directory; it is returned and becomes the system's
    // ttyRoot.
    const QString root = dir.filePath(QStringLiteral("class/tty"));
    // The USB target lies beneath a usb1 interface folder and the other beneath pnp0. Each case
    // expects latency.usb to follow the usb flag given here.
    const QString target = dir.filePath(usb ? QStringLiteral("devices/pci0000:00/usb1/1-1/1-1:1.0/") + name
                                            : QStringLiteral("devices/pnp0/00:04/") + name);
    QDir().mkpath(target);
    QDir().mkpath(root + QLatin1Char('/') + name);
    // `name`/device is a symlink to the device folder, so a path through
    // root/name/device/latency_timer reaches the timer file in the target, as ReadTimer relies on.
    QFile::link(target, root + QLatin1Char('/') + name + QStringLiteral("/device"));
    // A timerMs of -1 leaves the device with no latency_timer, as for the ttyACM0 case.
    if (timerMs >= 0) {
        QFile timer(target + QStringLiteral("/latency_timer"));
        timer.open(QIODevice::WriteOnly);
        // Writes the value with a newline, e.g. "16\n", as a sysfs file reads.
        timer.write(QByteArray::number(timerMs) + '\n');
    }
    return root;
}

QString ReadTimer(const QString& root, const QString& name)
{
    QFile timer(root + QLatin1Char('/') + name + QStringLiteral("/device/latency_timer"));
    timer.open(QIODevice::ReadOnly);
    // Trimming drops the newline, so "16\n" compares equal to QString::number(16); a file that is
    // missing or unreadable gives an empty string.
    return QString::fromLatin1(timer.readAll().trimmed());
}

} // namespace

TEST(UsbLatency, AskedOfUsbAdaptersOnlyAndRefusalsAreReported)
{
    const struct {
        const char* name;
        bool usb;
        int timerBefore;  // -1: no latency_timer
        bool flagRefused;
        int timerAfter;
        bool lowLatency;
        const char* refused; // part of the refusal text; "" none
    } cases[] = {
        {"ttyUSB0", true, 16, false, 1, true, ""},
        {"ttyUSB1", true, 16, true, 1, false, "low-latency flag refused: Invalid argument"},
        {"ttyACM0", true, -1, false, -1, true, ""}, // CDC adapters have no timer
        {"ttyS0", false, 16, false, -1, false, ""},
    };
    // Each case builds its tree in a fresh temporary directory, so no timer file carries over from
    // the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        LatencySystem system;
        system.ttyRoot = MakeTty(dir, QLatin1String(c.name), c.usb, c.timerBefore);
        int flagRequests = 0;
        // Stands in for the flag request: an empty string means accepted, any text is the refusal
        // reason. The fd must be the 7 passed to AskLowLatency below.
        system.setLowLatency = [&](int fd) {
            EXPECT_EQ(fd, 7);
            ++flagRequests;
            return c.flagRefused ? QStringLiteral("Invalid argument") : QString();
        };
        const PortLatency latency = AskLowLatency(QStringLiteral("/dev/") + QLatin1String(c.name), 7, system);
        EXPECT_EQ(latency.usb, c.usb);
        // The flag is asked for once for USB devices and never for ttyS0.
        EXPECT_EQ(flagRequests, c.usb ? 1 : 0);
        EXPECT_EQ(latency.lowLatency, c.lowLatency);
        EXPECT_EQ(latency.timerMs, c.timerAfter);
        if (c.timerBefore >= 0) {
            // A USB timer must now read timerAfter (16 becomes 1); the ttyS0 timer must still read
            // its 16 untouched.
            EXPECT_EQ(ReadTimer(system.ttyRoot, QLatin1String(c.name)), QString::number(c.usb ? c.timerAfter : c.timerBefore));
        }
        // Every string contains "", so for cases with no refusal this check passes on its own; the
        // next line requires the refusal text to be empty then.
        EXPECT_TRUE(latency.refused.contains(QLatin1String(c.refused))) << latency.refused.toStdString();
        EXPECT_EQ(latency.refused.isEmpty(), QLatin1String(c.refused).isEmpty());
        EXPECT_EQ(LatencyText(latency).isEmpty(), !c.usb);
    }
}

TEST(UsbLatency, AnUnwritableTimerIsReportedAndLeftAsItIs)
{
    // A number in a file nobody may write, the administrator included.
    const QString readOnly = QStringLiteral("/proc/sys/kernel/ngroups_max");
    if (!QFile::exists(readOnly))
        GTEST_SKIP() << "no read-only number file here";
    QTemporaryDir dir;
    LatencySystem system;
    system.ttyRoot = MakeTty(dir, QStringLiteral("ttyUSB0"), true, -1);
    // The read-only file stands in as the device's latency_timer, so any write to it fails.
    QFile::link(readOnly, system.ttyRoot + QStringLiteral("/ttyUSB0/device/latency_timer"));
    QFile number(readOnly);
    ASSERT_TRUE(number.open(QIODevice::ReadOnly));
    // The timer cannot change, so the reported timerMs must equal the value already in the file.
    const int value = number.readAll().trimmed().toInt();
    system.setLowLatency = [](int) { return QString(); };
    const PortLatency latency = AskLowLatency(QStringLiteral("/dev/ttyUSB0"), 3, system);
    EXPECT_TRUE(latency.lowLatency);
    EXPECT_EQ(latency.timerMs, value);
    EXPECT_EQ(LatencyText(latency), QStringLiteral("USB adapter latency: %1 ms (low latency) (latency_timer not writable "
                                                   "(the README's udev rule makes it so))")
                                        .arg(value));
}

namespace {

// A USB adapter whose driver refuses low latency.
class RefusingAdapter : public test::ScriptedPort {
public:
    // Counts each request and notes whether the port was already open when it came.
    PortLatency RequestLowLatency() override
    {
        ++requests;
        requestedOpen = IsOpen();
        // Keeps the refused result, so Latency() reports it until the next request.
        return latency_ = PortLatency{true, false, 16, QStringLiteral("low-latency flag refused: Invalid argument")};
    }
    PortLatency Latency() const override { return latency_; }
    int requests = 0;
    bool requestedOpen = false;

private:
    PortLatency latency_;
};

} // namespace

TEST(UsbLatency, TheChannelAsksOnEveryOpenAndWorksOnWhenRefused)
{
    RefusingAdapter port;
    RecordingNotifier notifier;
    CommandChannel channel(port, notifier, Timings::Short());
    port.replies["1,RTY,1"] = "1,HS,OK,JX IV,5.5,12,3600.5,777,TM22";
    // The first command opens the closed port, and that open asks for low latency once; the
    // refusal still lets the exchange succeed.
    EXPECT_TRUE(channel.SendCommand(QStringLiteral("1,RTY,1")).Good());
    EXPECT_EQ(port.requests, 1);
    EXPECT_TRUE(port.requestedOpen);
    EXPECT_TRUE(channel.SendCommand(QStringLiteral("1,RTY,1")).Good());
    EXPECT_EQ(port.requests, 1); // the port stayed open
    // An explicit open asks again, even though the port was already open.
    channel.OpenPort(1, 19200);
    EXPECT_EQ(port.requests, 2);
    EXPECT_EQ(channel.Port().Latency().timerMs, 16);
}
