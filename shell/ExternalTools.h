#pragma once
// The outside programs the About window starts without waiting for them: the platform's system
// information viewer and the firmware flashing tool "romwriter" from the program's own folder.
#include <QString>
#include <QStringList>

namespace corvane {

// Names of the system information viewers this platform may have, most useful first.
QStringList SystemInfoCandidates();
// The first of `candidates` found on the search path; empty when none is installed.
QString FindSystemInfoTool(const QStringList& candidates = SystemInfoCandidates());

// The flashing tool's path in `folder` (the program's own folder by default); empty when absent.
QString FindFlashTool(const QString& folder = QString());

// Starts a program detached; false when it could not be started.
bool StartDetached(const QString& program);

} // namespace corvane
