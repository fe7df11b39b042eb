#pragma once
// Where the file dialogs start.
#include <QString>

namespace corvane {

// The program's own folder when it may be written to, else the user's documents folder (an
// installed program's folder is read-only), else the home folder.
QString DefaultFileFolder();

} // namespace corvane
