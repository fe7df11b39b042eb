/*
 * Redirects a printer that writes to a file into a temporary PDF; Commit then checks that PDF and
 * copies it to the original output file. A printer without an output file name is left alone, and
 * Commit then succeeds at once. The object must be created before printing and Commit called after
 * painting has finished.
 */
#include "widgets/PrintFile.h"

#include "common/WholeFile.h"

#include <QDir>
#include <QPrinter>
#include <QTemporaryFile>

namespace corvane {

PrintFile::PrintFile(QPrinter& printer) : target_(printer.outputFileName())
{
    // An empty output name means paper, so there is nothing to redirect.
    if (target_.isEmpty())
        return;
    temporary_ = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-print-XXXXXX.pdf")));
    if (!temporary_->open()) {
        problem_ = QStringLiteral("no temporary file for the printout: %1").arg(temporary_->errorString());
        // Nothing is painted into the target itself (an empty output name would mean paper).
#ifdef Q_OS_WIN
        printer.setOutputFileName(QStringLiteral("NUL"));
#else
        printer.setOutputFileName(QStringLiteral("/dev/null"));
#endif
        return;
    }
    // The file is closed so the printer can write to it by name; the object still owns it and
    // removes it when destroyed.
    temporary_->close();
    printer.setOutputFileName(temporary_->fileName());
}

PrintFile::~PrintFile() = default;

bool PrintFile::Commit(QString* error)
{
    if (target_.isEmpty())
        return true;
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // A failure during setup is only reported here.
    if (!problem_.isEmpty())
        return fail(problem_);
    QFile file(temporary_->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the printout could not be read back: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    // A PDF ends with its end-of-file mark; without it a write failed while printing.
    if (!bytes.startsWith("%PDF") || !bytes.trimmed().endsWith("%%EOF"))
        return fail(QStringLiteral("the printout could not be written completely (disk full or file too large?)"));
    QString reason;
    if (!WriteWholeFile(target_, bytes, &reason))
        return fail(reason);
    return true;
}

} // namespace corvane
