#pragma once
// A file that must come through a failed operation unchanged: created with known bytes in a
// folder of its own, so that a leftover temporary file next to it is seen too.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace corvane::test {

class FileGuard {
public:
    // `folder` is created; the file `name` in it gets `oldBytes`.
    FileGuard(const QString& folder, const QString& name, QByteArray oldBytes = QByteArray("old content, must survive\r\n"))
        : folder_(folder), name_(name), old_(std::move(oldBytes))
    {
        QDir().mkpath(folder_);
        Reset();
    }
    QString Path() const { return QDir(folder_).filePath(name_); }
    QByteArray OldBytes() const { return old_; }
    // Puts the old bytes back (after a run that was meant to replace them).
    void Reset() const
    {
        QFile file(Path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(old_);
    }
    QByteArray Bytes() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool Intact() const { return Bytes() == old_; }
    // Every entry of the folder but the file itself: temporary files left behind.
    QStringList Leftovers() const
    {
        QStringList names = QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(name_);
        return names;
    }

private:
    QString folder_;
    QString name_;
    QByteArray old_;
};

} // namespace corvane::test
