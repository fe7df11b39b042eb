#pragma once
// A printout that goes to a file (PDF output, or "print to file" chosen in the print dialog)
// appears whole or not at all. QPrinter writes its file as it paints and tells nobody when a
// write fails, so it is given a temporary file instead; Commit() checks that the document is
// complete and puts it in place through QSaveFile. A failed print never replaces a good file
// and never leaves half a file behind.
#include <QString>
#include <memory>

class QPrinter;
class QTemporaryFile;

namespace corvane {

class PrintFile {
public:
    // Takes over the printer's output file, if it has one; a printer that prints on paper is
    // left as it is. Create it after the printer's output is chosen, before painting.
    explicit PrintFile(QPrinter& printer);
    ~PrintFile();
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    // The file the printout is meant for (empty for a printer).
    QString Target() const { return target_; }
    // After the painter has ended: the file in place. True when there was no file to write;
    // false with *error set (the old file, if any, is unchanged).
    bool Commit(QString* error = nullptr);

private:
    QString target_;
    std::unique_ptr<QTemporaryFile> temporary_;
    QString problem_;
};

} // namespace corvane
