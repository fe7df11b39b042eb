#pragma once
// corvane-cli commands register themselves here; main() parses the common options, opens the
// link and dispatches. Every command exits by one table (the same in --help and the README):
//   0  success
//   1  `config diff` found differences (and nothing else failed)
//   2  usage error, invalid input refused before anything was sent, or the port cannot be opened
//   3  no good answer: time-out, cut or malformed reply, device lost, data incomplete (some reads
//      failed or lines were dropped), or the operation ran past its total bound
//   4  the device answered but refused: an error status, a refused or out-of-range value, errors
//      counted in a restore
// When both 3 and 4 apply, 3 wins (Combine).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace corvane {

struct AppContext;

namespace cli {

enum Exit {
    kOk = 0,
    kDifferences = 1,
    kDiffers = kDifferences, // the older name
    kUsage = 2,
    kNoGoodAnswer = 3,
    kTimeout = kNoGoodAnswer, // the older name
    kEcuError = 4,
};

// The exit code of two outcomes of one run: a missing or bad answer (3) outweighs a refusal
// (4), which outweighs a usage error (2), then differences found (1), then success.
constexpr int Combine(int a, int b)
{
    constexpr auto rank = [](int code) {
        switch (code) {
        case kNoGoodAnswer: return 4;
        case kEcuError: return 3;
        case kUsage: return 2;
        case kDifferences: return 1;
        default: return code == kOk ? 0 : 5; // anything else (a signal's code) is kept
        }
    };
    return rank(a) >= rank(b) ? a : b;
}

// The exit-code table as --help prints it.
QString ExitCodeHelp();

// SIGINT or SIGTERM: the command in flight ends through its normal close (ports released, lock
// files removed). 0 while no such signal arrived.
int StopSignal();
// The exit code of a command ended by that signal: 128 + the signal number, as shells report it.
int StoppedExit();

struct CommandSpec {
    QString name;
    QString usage;   // e.g. "send LINE"
    QString summary; // one line for --help
    std::function<int(AppContext& context, const QStringList& args)> run;
    // True for arguments with which the command draws pictures: main() then runs a QApplication
    // (on the offscreen platform unless QT_QPA_PLATFORM is set) instead of a QCoreApplication.
    std::function<bool(const QStringList& args)> drawsPictures = {};
};

std::vector<CommandSpec>& Registry();

struct Registrar {
    explicit Registrar(CommandSpec entry) { Registry().push_back(std::move(entry)); }
};

} // namespace cli
} // namespace corvane
