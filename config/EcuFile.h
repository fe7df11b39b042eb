#pragma once
// The ECU configuration file (*.ecu): Windows-1252 text with carriage return and line feed
// after each line, written whole or not at all.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace corvane {

// Lines of a listing held as text with any mix of line ends.
QStringList ListingLines(const QString& text);

// Writes the text box's listing: its lines with carriage return and line feed, the last one
// too. False with *error set when the file could not be written (the old file then stays).
bool SaveEcuFile(const QString& path, const QString& text, QString* error);
// Reads a listing; the lines joined by line feeds (no line end after the last one). False with
// *error set when the file cannot be read.
bool LoadEcuFile(const QString& path, QString* text, QString* error);

// The file name the save dialog proposes: the pilot name, "_" and the type when known, then
// always "_" and the serial number.
QString ProposedEcuFileName(const QString& pilot, const QString& type, const QString& serial);

// Where the configuration is saved before a restore writes anything: <folder>/backups/
// <serial>_<yyyyMMdd-HHmmss>.ecu, the serial number reduced to characters safe in a file name.
QString BackupFilePath(const QString& dataFolder, const QString& serial, const QDateTime& when);

} // namespace corvane

namespace corvane {
// The folder under the user's data directory that holds the restore backups' "backups" folder.
QString DefaultDataFolder();
} // namespace corvane
