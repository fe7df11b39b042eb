#include "common/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace corvane {

QString NotReplaceable(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return QString();
    const char* kind = S_ISDIR(info.st_mode)    ? "a folder"
                       : S_ISCHR(info.st_mode)  ? "a character device"
                       : S_ISBLK(info.st_mode)  ? "a block device"
                       : S_ISFIFO(info.st_mode) ? "a FIFO"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "no regular file";
    return QStringLiteral("%1 is %2, not a regular file: it is not replaced").arg(path, QLatin1String(kind));
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // Renaming over a device node or a FIFO would replace it with a plain file.
    if (const QString refused = NotReplaceable(path); !refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    QSaveFile file(path);
    auto fail = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes) != bytes.size())
        return fail();
    // A small file sits in the write buffer until commit, and commit does not report a failure
    // to write the buffer out (a full disk, a size limit): it would put half a file in place.
    // The explicit flush does report it.
    if (!file.flush())
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace corvane
