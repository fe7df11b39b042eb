#pragma once
// The windowed program put together: the main window, its secondary windows and their binding
// to the shell's logic. main() builds one over the runtime; tests build one over their own.
#include "shell/StartupSequence.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace corvane {

class AboutSession;
class AdapterWatch;
struct GpsAltitudeStats;
class MenuReadProgressWindow;
class PilotNameSession;
class PortSetup;
class ShellRuntime;
class StartupWindow;

class ShellUi : public QObject {
    Q_OBJECT
public:
    explicit ShellUi(ShellRuntime& runtime, QObject* parent = nullptr);
    ~ShellUi() override;

    StartupWindow& Main() { return *main_; }
    PortSetup& PortSetupLogic() { return *portSetup_; }
    AdapterWatch& Adapters() { return *adapters_; }

    // Shows the main window at the top-left corner and runs the start-up sequence.
    void Start(const StartupOptions& options = StartupOptions());

    // The force meter's port window (opened by the test stand).
    QWidget* ShowForceSetup();

    // A file given on the command line (or by the desktop): a configuration file (*.ecu) opens
    // the ECU System Control window with the file loaded, in master mode only; a *.log file is a
    // test protocol or a flight log by its content and opens in its window. False, after a
    // message, when nothing was opened (no such file, unreadable, no master mode, another kind).
    bool OpenFile(const QString& path);

private:
    void Wire();
    ReadProgress ProgressWindow();

    ShellRuntime& runtime_;
    std::unique_ptr<StartupWindow> main_;
    std::unique_ptr<AboutSession> about_;
    std::unique_ptr<PilotNameSession> pilot_;
    std::unique_ptr<PortSetup> portSetup_;
    std::unique_ptr<AdapterWatch> adapters_;
    std::unique_ptr<GpsAltitudeStats> gpsStats_;
    QPointer<MenuReadProgressWindow> progress_;
    QPointer<QWidget> forceSetup_;
};

} // namespace corvane
