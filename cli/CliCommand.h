#pragma once
// corvane-cli commands register themselves here; main() parses the common options, opens the
// link and dispatches. Exit codes: 0 success, 1 "config diff" found differences (nothing else
// failed), 2 usage or port error, 3 time-out, 4 ECU error status or refused value.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace corvane {

struct AppContext;

namespace cli {

enum Exit { kOk = 0, kDiffers = 1, kUsage = 2, kTimeout = 3, kEcuError = 4 };

struct CommandSpec {
    QString name;
    QString usage;   // e.g. "send LINE"
    QString summary; // one line for --help
    std::function<int(AppContext& context, const QStringList& args)> run;
};

std::vector<CommandSpec>& Registry();

struct Registrar {
    explicit Registrar(CommandSpec entry) { Registry().push_back(std::move(entry)); }
};

} // namespace cli
} // namespace corvane
