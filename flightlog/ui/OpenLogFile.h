#pragma once
// Opening a *.log file given on the program's command line or dropped on the main window. Test
// protocols are *.log files too: they are told apart by content (a protocol starts with
// "Aquilon Engine Testprotocol") and go to the protocol window; a flight log opens the flight
// log window with it loaded.
#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;

namespace corvane {

class FlightData;
class Notifier;

struct LogFileTargets {
    // Shows a test protocol's text in the protocol window.
    std::function<void(const QString& text)> showProtocol;
    // Opens the flight log window as its main-window button does (taking the ECU line) and
    // runs `then` with the window once it is open (possibly later, when the line is free).
    std::function<void(const std::function<void(FlightData& window)>& then)> openFlightData;
};

// Reads `path` and opens it in the right window. False, after a message through `notifier`,
// when the file cannot be read (nothing is opened then).
bool OpenLogFile(const QString& path, const LogFileTargets& targets, Notifier& notifier);

// The local *.log files among dropped data (for the main window's drag and drop).
QStringList LogFilesIn(const QMimeData& data);

} // namespace corvane
