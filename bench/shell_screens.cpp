// Makes the pictures of the main, About, port setup and RS232 Info windows for the
// documentation, the program connected to the virtual ECU over a temporary settings file.
// Usage: bench_shell_screens [OUTPUT_DIR] (default docs/screenshots).
#include "bench/screens.h"
#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "shell/ShellRuntime.h"
#include "shell/StartupSequence.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/ShellUi.h"
#include "shell/ui/StartupWindow.h"
#include "sim/VirtualEcu.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace corvane;

namespace {

using screens::Save;
using screens::Settle;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"));
    QDir().mkpath(out.path());

    sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        std::fprintf(stderr, "cannot start the virtual ECU: %s\n", qPrintable(error));
        return 1;
    }
    ecu.SetTypeString(QStringLiteral("TM13"));
    ecu.SetRunTimes(12.5, 734.2);

    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("corvane.ini"));
    QSettings(settingsFile, QSettings::IniFormat).setValue(QStringLiteral("Modes/MasterMode"), QStringLiteral(" 3"));

    RecordingNotifier notifier;
    ShellRuntime runtime(notifier, settingsFile);
    ShellUi ui(runtime);
    StartupWindow& main = ui.Main();
    ui.Start({0, ecu.DevicePath()});
    runtime.Startup().Check(); // the identity of the first read shows now
    runtime.Timer1().stop();
    Settle();
    bool ok = Save(&main, out.filePath(QStringLiteral("main-window.png")));

    auto* about = static_cast<AboutWindow*>(main.ShowAbout());
    Settle();
    if (about) {
        about->adjustSize();
        ok = Save(about, out.filePath(QStringLiteral("about-window.png"))) && ok;
        about->close();
    } else {
        ok = false;
    }

    // The port setup in the middle of a search: the first probe is on the line.
    QWidget* setup = main.ShowPortSetup();
    Settle();
    if (setup) {
        auto* search = setup->findChild<QPushButton*>(QStringLiteral("AutoDetect"));
        QTimer::singleShot(400, setup, [&] {
            ok = Save(setup, out.filePath(QStringLiteral("port-setup.png"))) && ok;
            search->click(); // Stop
        });
        search->click(); // returns when the search ends
        setup->close();
    } else {
        ok = false;
    }

    QWidget* info = main.ShowRS232Info();
    runtime.Channel().SendCommand(QStringLiteral("1,RAC,1"));
    Settle();
    ok = Save(info, out.filePath(QStringLiteral("rs232-info.png"))) && ok;
    return ok ? 0 : 1;
}
