#include "common/WholeFile.h"

#include <QSaveFile>

namespace corvane {

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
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
