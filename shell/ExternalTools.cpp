/*
 * Finds and starts outside programs. The system information viewer is the first candidate name
 * found on the executable search path. The flashing tool is romwriter or romwriter.exe in a given
 * folder, by default the application's directory. StartDetached launches a program without
 * arguments, in its own folder, and refuses an empty path.
 */
#include "shell/ExternalTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace corvane {

QStringList SystemInfoCandidates()
{
#ifdef Q_OS_WIN
    // On Windows only one viewer is tried.
    return {QStringLiteral("msinfo32")};
#else
    return {QStringLiteral("hardinfo2"),           QStringLiteral("hardinfo"),
            QStringLiteral("kinfocenter"),         QStringLiteral("gnome-system-monitor"),
            QStringLiteral("mate-system-monitor"), QStringLiteral("xfce4-about"),
            QStringLiteral("lshw-gtk")};
#endif
}

QString FindSystemInfoTool(const QStringList& candidates)
{
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString FindFlashTool(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
    for (const QString& name : {QStringLiteral("romwriter"), QStringLiteral("romwriter.exe")}) {
        const QFileInfo info(dir.filePath(name));
        // The name must be a regular executable file; a directory or a file without execute
        // permission is skipped.
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

bool StartDetached(const QString& program)
{
    // The tool's own folder becomes its working directory, so it finds files lying next to it.
    return !program.isEmpty() && QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

} // namespace corvane
