#pragma once
// The windowed program put together: the main window, its secondary windows and their binding
// to the shell's logic. main() calls RunShell; tests build a ShellUi over their own runtime.
#include <QObject>
#include <memory>

namespace corvane {

class ShellRuntime;
class StartupWindow;

class ShellUi : public QObject {
    Q_OBJECT
public:
    explicit ShellUi(ShellRuntime& runtime, QObject* parent = nullptr);
    ~ShellUi() override;

    StartupWindow& Main() { return *main_; }

private:
    void WireSecondaryWindows();

    ShellRuntime& runtime_;
    std::unique_ptr<StartupWindow> main_;
};

// Parses the command line, checks that windows can be shown, and runs the program.
int RunShell(int argc, char** argv);

} // namespace corvane
