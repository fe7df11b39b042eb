#pragma once
// Steps the ECU commands of corvane-cli share: checking that the ECU answers and getting a menu
// table that belongs to it.
#include <QString>

namespace corvane {
struct AppContext;
struct PortDiagnosis;
namespace cli {

// Says on stderr why a port cannot be opened, and what to do about it.
void ReportOpenFailure(const PortDiagnosis& diagnosis);

// Opens the ECU port at the channel's port number and baud rate. On failure prints why on
// stderr (no such device, no permission with the dialout steps, or in use and by whom) and
// returns 2; 0 when open.
int OpenEcuPort(AppContext& context);

// Probes the ECU on the channel's port and baud rate. On failure prints why on stderr and
// returns the exit code (2: the port cannot be opened, 3: no answer); 0 when connected.
int RequireEcu(AppContext& context);

// Reads the ECU's identity ("1,RTY,1", "1,RSN,1"). 0 when every read got a good answer;
// otherwise says why on stderr and returns the exit code (3 no good answer, 4 refused).
int ReadIdentityChecked(AppContext& context);

// Reads all menus (a progress bar on stderr). When every read got a good answer the table is
// kept as the menu cache under the serial number in context.identity (read it first) and 0 is
// returned; nothing is written to the ECU. Otherwise says how many reads failed, keeps
// nothing and returns the exit code. Three exchanges in a row without a good answer end the
// read early.
int ReadMenusAndKeep(AppContext& context);

// The menu table for the connected ECU: the cached one when the stored serial number matches
// the ECU's, else a full read kept as the new cache. 0, or the exit code of what failed (the
// identity read, or the menu read: the table is then incomplete and must not be used).
[[nodiscard]] int LoadMenusForEcu(AppContext& context);

// Progress in percent on stderr: a bar on a terminal, only an end line otherwise; call with a
// negative value when the read is over and complete, or EndProgress.
void ShowProgress(double percent);
// Ends the progress display; "done" is said only for a complete read.
void EndProgress(bool complete);

// Writes to stdout / stderr with a line feed.
void Out(const QString& line);
void Err(const QString& line);

} // namespace cli
} // namespace corvane
