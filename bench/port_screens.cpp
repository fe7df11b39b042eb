// Makes the picture of the port setup explaining a refused port: COM1 is a USB adapter this
// user may not open (the refusal is played by the port, as a real one reports it), COM3 the
// virtual ECU. With a second argument the main window with the same diagnosis in its status
// line is written there too.
// Usage: bench_port_screens [OUTPUT_DIR] [MAIN_WINDOW_PNG] (default docs/screenshots).
#include "bench/screens.h"
#include "common/Notifier.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "shell/ShellRuntime.h"
#include "shell/StartupSequence.h"
#include "shell/ui/ShellUi.h"
#include "shell/ui/StartupWindow.h"
#include "sim/VirtualEcu.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace corvane;

namespace {

// The real port, except that port 1 refuses this user.
class RefusingPort : public QtSerialPort {
public:
    using QtSerialPort::QtSerialPort;

    bool Open(int portNumber, qint32 baud) override
    {
        refusing_ = portNumber == 1;
        if (!refusing_)
            return QtSerialPort::Open(portNumber, baud);
        Close();
        return false;
    }
    int PortNumber() const override { return refusing_ ? 1 : QtSerialPort::PortNumber(); }
    PortError LastError() const override { return refusing_ ? PortError::PermissionDenied : QtSerialPort::LastError(); }
    QString LastErrorText() const override
    {
        return refusing_ ? QStringLiteral("Permission denied") : QtSerialPort::LastErrorText();
    }
    QString DeviceName() const override { return refusing_ ? QStringLiteral("/dev/ttyUSB0") : QtSerialPort::DeviceName(); }

private:
    bool refusing_ = false;
};

void Settle(int ms = 80) { screens::Settle(ms); }
using screens::Save;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"));
    QDir().mkpath(out.path());

    sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        std::fprintf(stderr, "cannot start the virtual ECU: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("corvane.ini"));
    QSettings(settingsFile, QSettings::IniFormat).setValue(QStringLiteral("Settings/SerNo"), ecu.Serial());

    RecordingNotifier notifier;
    ShellRuntime runtime(notifier, settingsFile, Timings(), nullptr,
                         [](const PortMap& map) { return std::make_unique<RefusingPort>(map); });
    PortMap& ports = runtime.Ports();
    ports.SetOverride(1, QStringLiteral("/dev/ttyUSB0"));
    ports.SetOverride(2, QStringLiteral("/dev/ttyS0"));
    ports.SetOverride(3, ecu.DevicePath());
    ports.SetOverride(4, QStringLiteral("/dev/ttyS1"));
    for (int port = 5; port <= 10; ++port)
        ports.SetOverride(port, QString());
    ports.SetInfoSource([](const QString& device) {
        if (device == QLatin1String("/dev/ttyUSB0"))
            return PortDeviceInfo{QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"), QStringLiteral("A50285BI"),
                                  0x0403, 0x6001, true};
        return PortDeviceInfo();
    });

    ShellUi ui(runtime);
    StartupWindow& main = ui.Main();
    ui.Start({1, QString()});
    runtime.Timer1().stop();
    Settle();
    bool ok = true;
    if (argc > 2)
        ok = Save(&main, QString::fromLocal8Bit(argv[2]));

    QWidget* setup = main.ShowPortSetup();
    Settle(300);
    if (!setup)
        return 1;
    setup->adjustSize();
    Settle();
    ok = Save(setup, out.filePath(QStringLiteral("port-setup-permission.png"))) && ok;
    return ok ? 0 : 1;
}
