#include "shell/ui/ShellUi.h"

#include "shell/ShellRuntime.h"
#include "shell/ui/StartupWindow.h"

#include <QApplication>

namespace corvane {

ShellUi::ShellUi(ShellRuntime& runtime, QObject* parent)
    : QObject(parent), runtime_(runtime), main_(std::make_unique<StartupWindow>(runtime))
{
    WireSecondaryWindows();
}

ShellUi::~ShellUi() = default;

void ShellUi::WireSecondaryWindows() {}

int RunShell(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}

} // namespace corvane
