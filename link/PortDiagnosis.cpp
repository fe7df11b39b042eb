/*
 * Explains why a serial port failed to open, in user-facing words. The holder of a busy device is
 * found first through lock files in the configured lock directories. It is then found through each
 * process's open file descriptors under the process root. PortLookup supplies these paths, so
 * other roots can be given. DiagnoseOpen turns a port's last error into a PortDiagnosis. Summary,
 * Advice, Text and Reason render that diagnosis at different lengths. ClassifyPermissionError
 * decides whether a permission error means busy or truly denied.
 */
#include "link/PortDiagnosis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <climits>
#include <unistd.h>
#endif

namespace corvane {

namespace {

// The names a lock file of the device may carry, as QSerialPort names them: the path below /dev,
// or the whole path elsewhere, with "/" as "_" (/dev/pts/3 -> pts_3, /run/ecu -> _run_ecu), for
// the path as given and for the device it leads to.
QStringList LockNames(const QString& device, const QString& canonical)
{
    // When the path given is already canonical, both give the same name and it is listed once; an
    // empty canonical path (a device that does not exist) is skipped.
    QStringList names;
    for (const QString& path : {device, canonical}) {
        if (path.isEmpty())
            continue;
        QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
        name.replace(u'/', u'_');
        name.prepend(QStringLiteral("LCK.."));
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QString CommandName(const PortLookup& where, qint64 pid)
{
    // Reads "<procRoot>/<pid>/comm"; an unreadable file gives an empty name.
    QFile comm(QStringLiteral("%1/%2/comm").arg(where.procRoot).arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

bool Running(const PortLookup& where, qint64 pid)
{
    // A process counts as running when its directory exists under the process root.
    return pid > 0 && QFileInfo(QStringLiteral("%1/%2").arg(where.procRoot).arg(pid)).isDir();
}

PortHolder FromLockFiles(const QString& device, const QString& canonical, const PortLookup& where)
{
    // Directories are searched in order, and within each the names from LockNames; the first lock
    // whose process still runs decides.
    for (const QString& dir : where.lockDirs) {
        for (const QString& name : LockNames(device, canonical)) {
            QFile lock(QDir(dir).filePath(name));
            if (!lock.open(QIODevice::ReadOnly))
                continue;
            // First line the process id (plain or blank-padded), then, from Qt's lock files,
            // the program's name.
            const QList<QByteArray> lines = lock.read(4096).split('\n');
            bool ok = false;
            // A padded first line such as "  4711" trims to 4711; a line that is not a number
            // skips the file.
            const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
            if (!ok || !Running(where, pid))
                continue; // a stale lock: whoever made it is gone
            QString program = CommandName(where, pid);
            // The live command name is preferred; the lock file's second line is used only when
            // comm cannot be read.
            if (program.isEmpty())
                program = QString::fromLocal8Bit(lines.value(1).trimmed());
            return {pid, program};
        }
    }
    return {};
}

PortHolder FromOpenFiles(const QString& canonical, const PortLookup& where)
{
#ifdef Q_OS_UNIX
    // A device that does not resolve to a real path cannot be matched against descriptor targets.
    if (canonical.isEmpty())
        return {};
    const QByteArray wanted = QFile::encodeName(canonical);
    const QDir proc(where.procRoot);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // Only numeric entries of the process root are processes.
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QString fdDir = proc.filePath(entry) + QStringLiteral("/fd");
        // Processes whose descriptor directory this user cannot list yield no entries and are
        // passed over.
        for (const QString& fd : QDir(fdDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            char target[PATH_MAX];
            const QByteArray link = QFile::encodeName(fdDir + u'/' + fd);
            // readlink does not end the target with a null byte, so exactly `length` bytes are
            // compared.
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            if (length > 0 && QByteArray(target, int(length)) == wanted)
                return {pid, CommandName(where, pid)};
        }
    }
#else
    Q_UNUSED(canonical);
    Q_UNUSED(where);
#endif
    return {};
}

} // namespace

PortHolder FindPortHolder(const QString& device, const PortLookup& where)
{
    // An empty device name has no holder to look for.
    if (device.isEmpty())
        return {};
    const QString canonical = QFileInfo(device).canonicalFilePath();
    // Lock files are tried first; the full descriptor scan runs only when no live lock names a
    // holder.
    const PortHolder locked = FromLockFiles(device, canonical, where);
    if (locked.Known())
        return locked;
    return FromOpenFiles(canonical, where);
}

PortError ClassifyPermissionError(const QString& device, const PortLookup& where)
{
#ifdef Q_OS_WIN
    // Windows refuses a port another program has open as "access denied".
    Q_UNUSED(device);
    Q_UNUSED(where);
    return PortError::Busy;
#else
    // Any process found holding the device settles it as busy.
    if (FindPortHolder(device, where).Known())
        return PortError::Busy;
#ifdef Q_OS_UNIX
    // Read and write access to the device node itself decides between denied and busy.
    if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0)
        return PortError::PermissionDenied;
#endif
    // The device lets us in, so what refused us is a lock or an exclusive opening by a process
    // this user cannot see.
    return PortError::Busy;
#endif
}

QString PortDiagnosis::Summary() const
{
    // Every summary starts with the port's number in COM form, such as "COM2: ", on every
    // platform.
    const QString port = QStringLiteral("COM%1: ").arg(portNumber);
    switch (error) {
    case PortError::None:
        return QString();
    case PortError::NotFound:
        // An empty device means no device stands for this port number at all.
        if (device.isEmpty())
            return port + QStringLiteral("no serial device for this port");
        return port + QStringLiteral("no such device (%1)").arg(device);
    case PortError::PermissionDenied:
        return port + QStringLiteral("no permission to use %1").arg(device);
    case PortError::Busy:
        if (holder.Known())
            return port + QStringLiteral("%1 is in use by %2 (PID %3)")
                              .arg(device, holder.name.isEmpty() ? QStringLiteral("another program") : holder.name)
                              .arg(holder.pid);
        return port + QStringLiteral("%1 is in use by another program").arg(device);
    case PortError::Other:
        break;
    }
    // PortError::Other, and any value not handled above, ends here, adding the system's text when
    // there is any.
    if (systemText.isEmpty())
        return port + QStringLiteral("%1 cannot be opened").arg(device);
    return port + QStringLiteral("%1 cannot be opened (%2)").arg(device, systemText);
}

QString PortDiagnosis::Advice() const
{
    switch (error) {
    case PortError::NotFound:
        return QStringLiteral("Check that the adapter is plugged in and that this is its port.");
    case PortError::PermissionDenied:
        return QStringLiteral("Your user may not use serial ports: add it to the dialout group with  %1  "
                              "then log out and in again.")
            .arg(QLatin1String(kDialoutCommand));
    case PortError::Busy:
        return QStringLiteral("Close that program, or choose another port.");
    case PortError::None:
    case PortError::Other:
        break;
    }
    // None and Other give no advice.
    return QString();
}

QString PortDiagnosis::Text() const
{
    const QString advice = Advice();
    // Joined with ". ", so "COM1: no such device (/dev/ttyUSB0). Check that the adapter…".
    return advice.isEmpty() ? Summary() : Summary() + QStringLiteral(". ") + advice;
}

QString PortDiagnosis::Reason() const
{
    switch (error) {
    case PortError::None:
        return QString();
    case PortError::NotFound:
        return device.isEmpty() ? QStringLiteral("no device") : QStringLiteral("no such device");
    case PortError::PermissionDenied:
        return QStringLiteral("no permission: %1, re-login").arg(QLatin1String(kDialoutCommand));
    case PortError::Busy:
        // From most to least detail: name and PID, then PID only, then no holder.
        if (holder.Known() && !holder.name.isEmpty())
            return QStringLiteral("in use by %1 (PID %2)").arg(holder.name).arg(holder.pid);
        if (holder.Known())
            return QStringLiteral("in use by PID %1").arg(holder.pid);
        return QStringLiteral("in use by another program");
    case PortError::Other:
        break;
    }
    // Reached for Other: the short form carries no system text.
    return QStringLiteral("cannot be opened");
}

PortDiagnosis DiagnoseOpen(const SerialPort& port, const PortLookup& where)
{
    PortDiagnosis diagnosis;
    diagnosis.error = port.LastError();
    // A port that opened, or was never tried, gives an empty diagnosis with no port number or
    // device.
    if (diagnosis.error == PortError::None)
        return diagnosis;
    diagnosis.portNumber = port.PortNumber();
    diagnosis.device = port.DeviceName();
    diagnosis.systemText = port.LastErrorText();
    // The port's text may name the device first ("/dev/ttyUSB0: ..."): it is named already.
    const QString named = diagnosis.device + QStringLiteral(": ");
    // Example: "/dev/ttyUSB0: Permission denied" for device /dev/ttyUSB0 keeps only "Permission
    // denied".
    if (!diagnosis.device.isEmpty() && diagnosis.systemText.startsWith(named))
        diagnosis.systemText.remove(0, named.size());
    // The holder search reads lock files and the process table, so it runs only for Busy.
    if (diagnosis.error == PortError::Busy)
        diagnosis.holder = FindPortHolder(diagnosis.device, where);
    return diagnosis;
}

} // namespace corvane
