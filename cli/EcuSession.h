#pragma once
// Steps the ECU commands of corvane-cli share: checking that the ECU answers and getting a menu
// table that belongs to it.
#include <QString>

namespace corvane {
struct AppContext;
namespace cli {

// Opens the ECU port at the channel's port number and baud rate. On failure prints why on
// stderr (with the dialout hint when access was refused) and returns 2; 0 when open.
int OpenEcuPort(AppContext& context);

// Probes the ECU on the channel's port and baud rate. On failure prints why on stderr and
// returns the exit code (2: the port cannot be opened, 3: no answer); 0 when connected.
int RequireEcu(AppContext& context);

// The menu table for the connected ECU: the cached one when the stored serial number matches
// the ECU's, else a full read (with a progress bar on stderr). Nothing is written to the ECU.
void LoadMenusForEcu(AppContext& context);

// Progress in percent on stderr: a bar on a terminal, only an end line otherwise; call with a
// negative value when the read is over.
void ShowProgress(double percent);

// Writes to stdout / stderr with a line feed.
void Out(const QString& line);
void Err(const QString& line);

} // namespace cli
} // namespace corvane
