#pragma once
// The service functions of the ECU System Control window: fixed command lines of the service
// family "1,SER," number "," argument ",6083", the factory defaults, and the key-pair unlock.
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

class CommandChannel;
class SettingsStore;

QString ServiceLine(int number, const QString& argument);

// A calibration temperature the ECU can take: an optional sign, digits, and at most one decimal
// point or comma; nothing else (no blanks, no second number). It is sent exactly as typed.
bool ValidCalibrationText(const QString& text);
QStringList CalibrateLines(const QString& temperatureText); // the text exactly as typed
QStringList ResetOpCountLines();
QStringList BossKeyLines(bool unlock);   // service line, then "1,WEE,103"
QStringList AccessKeyLines(bool unlock); // likewise
QStringList LearnRcLines();
// "1,WDF,1,4618" then "1,SER,5,0,6083": only after the user confirmed.
QStringList DefaultsLines();

// The key-pair unlock rule, which the ECU computes the same way: with T the whole part of the
// total operation time the ECU reports (RTY field 6) and C the unlock constant,
//     key2 = ((key1 XOR C) + 7 * T) mod 65536.
// C is the setting "Access"/"UnlockConstant" (factory value 42435, 0xA5C3).
int UnlockKey2(int key1, double totalOpTime, int constant);
int UnlockConstant(const SettingsStore& settings);
QStringList UnlockLines(int key1, int key2); // "1,SER,7," key1 ",6083", "1,SER,8," key2 ",6083"

// Whether a line switches an output or the simulation off (glow plug, starter, pump, simulation
// mode with argument 0): it goes out even when an earlier step of its sequence failed.
bool IsOffLine(const QString& line);

// Outcome of sending service lines: each line once, replies checked.
struct ServiceResult {
    int sent = 0;
    int noAnswer = 0;
    int refused = 0;
    int skipped = 0;      // steps not sent after a failure or a stop
    bool stopped = false; // the owner stopped the sequence (a closing window, a stop signal)
    QString status; // status of the first refusal
    QString failedLine;
    bool Ok() const { return noAnswer == 0 && refused == 0; }
    // A sentence for the window or the CLI; empty when all went well.
    QString Problem() const;
};
// Every later step depends on the ones before: the lines go out in order until the first one
// that gets no good answer or is refused, or until `stop` says so (or the channel's exchanges
// are stopped); the steps after that are skipped, except off lines, which always go out.
ServiceResult SendServiceLines(CommandChannel& channel, const QStringList& lines,
                               const std::function<bool()>& stop = {});

// Key 1 from 1 to 65535, the type read for the operation time, then the pair. A failed type read
// ends it: no key goes out.
ServiceResult UnlockViaKeys(CommandChannel& channel, int key1, int constant,
                            const std::function<bool()>& stop = {});
int RandomKey1();

} // namespace corvane
