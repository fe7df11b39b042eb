#pragma once
// Why a serial port cannot be opened, in words the user can act on: no such device; no
// permission (with the dialout steps); in use, naming the process that holds it when the
// system can say. The main window's status line, the port setup and corvane-cli all show these
// texts, so a port problem reads the same everywhere.
#include "link/SerialPort.h"

#include <QString>
#include <QStringList>

namespace corvane {

// Where the system keeps what tells who holds a device: the lock files (LCK..name, first line
// the process id) and the process table with each process's open files.
struct PortLookup {
    QStringList lockDirs = {QStringLiteral("/run/lock"), QStringLiteral("/var/lock")};
    QString procRoot = QStringLiteral("/proc");
};

struct PortHolder {
    qint64 pid = 0;
    QString name; // the process's command name, or the one its lock file gives
    bool Known() const { return pid > 0; }
};

// The running process that has locked `device` or holds it open; none when nobody does or the
// system does not say (another user's processes are hidden from an ordinary user).
PortHolder FindPortHolder(const QString& device, const PortLookup& where = PortLookup());

// Serial drivers report a device locked by another program and a device the user may not open
// alike, as a permission error. Tells the two apart: Busy when a process holds the device or
// the user could open it, PermissionDenied when the device's own permissions refuse the user.
PortError ClassifyPermissionError(const QString& device, const PortLookup& where = PortLookup());

struct PortDiagnosis {
    PortError error = PortError::None;
    int portNumber = 0;
    QString device;     // empty: no device stands for this port number
    QString systemText; // the system's own words for the failure
    PortHolder holder;  // with Busy, when known

    bool Failed() const { return error != PortError::None; }
    // One line: "COM1: no such device (/dev/ttyUSB0)", "COM1: no permission to use /dev/ttyUSB0",
    // "COM1: /dev/ttyUSB0 is in use by minicom (PID 4711)".
    QString Summary() const;
    // What to do about it; empty when there is nothing to suggest.
    QString Advice() const;
    // The summary and the advice.
    QString Text() const;
    // Short, for beside a greyed port option: "no such device", "in use by minicom (PID 4711)".
    QString Reason() const;
};

// The command that gives a user access to serial ports, for copying.
inline constexpr const char* kDialoutCommand = "sudo adduser $USER dialout";

// What became of the port's last Open: error None when it opened (or was never tried). With
// Busy the holder is looked up now.
PortDiagnosis DiagnoseOpen(const SerialPort& port, const PortLookup& where = PortLookup());

} // namespace corvane
