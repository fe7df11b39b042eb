// The recording of a live session: one new file per session, a header and a row per good engine
// read, each row on disk as soon as it is written, so a killed program loses none of them.
#include "live/LiveRecording.h"

#include "common/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane {
namespace {

// Builds one good engine read for a row. The rpm goes into the first value field of a reply, which
// is run through the same ParseReply and DecodeRacReply steps as a live reply. The rfi part is a
// fixed second reply, so rows differ only in rpm.
LiveCsvReads Reads(double rpm)
{
    LiveCsvReads reads;
    reads.rac = DecodeRacReply(ParseReply(QStringLiteral("1,HS,OK,%1,612,1.35,11,64").arg(rpm)));
    reads.rfi = ParseReply(QStringLiteral("1,HS,OK,212.4,640,100000,7.6,95"));
    return reads;
}

// Returns the file's lines with empty ones dropped, so a trailing newline adds no entry. A file
// that cannot be opened gives an empty list, which fails the size check below.
QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(LiveRecordingTest, RowsWrittenBeforeAKillAreInTheFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("recordings"));
    // The child is killed and cannot report back, so it writes the recording's path into this pipe
    // for the parent.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The program being killed in the middle of its session: no close, no exit handlers.
        LiveRecording recording;
        // The true flag matches the LiveCsvHeader(true) form expected as the first line.
        if (recording.Open(folder, QStringLiteral("2231"), true)) {
            recording.Write(0.25, Reads(98760));
            recording.Write(0.50, LiveCsvReads{}); // no engine read: no row
            recording.Write(0.75, Reads(99000));
            const QByteArray path = recording.FilePath().toUtf8() + '\n';
            // The path is written only after both rows, so a path in the pipe means both writes
            // had returned before the kill.
            [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], path.constData(), size_t(path.size()));
        }
        ::raise(SIGKILL);
    }
    ::close(pipeFds[1]);
    int status = 0;
    // WIFSIGNALED confirms the child died by the signal and not by a normal exit that would have
    // run destructors.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    char buffer[4096] = {};
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer - 1);
    ::close(pipeFds[0]);
    ASSERT_GT(got, 0);
    // trimmed() drops the newline the child appended to the path.
    const QString path = QString::fromUtf8(buffer, int(got)).trimmed();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String("2231_"))) << path.toStdString();

    const QStringList lines = Lines(path);
    // The header plus two rows: the empty read at 0.50 adds none.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], LiveCsvHeader(true));
    // The time is written with three decimals (0.25 becomes "0.250"), then the rpm 98760, then the
    // other fields of the first reply.
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("0.250,98760,612,1.35,11,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QLatin1String("0.750,99000,"))) << lines[2].toStdString();
}

TEST(LiveRecordingTest, EachSessionGetsANewFileAndTheSettingsTurnItOffOrMoveIt)
{
    QTemporaryDir dir;
    LiveRecording first, second;
    // A serial holding "../" still puts the file directly in the given folder.
    ASSERT_TRUE(first.Open(dir.path(), QStringLiteral("../2231"), false));
    ASSERT_TRUE(second.Open(dir.path(), QStringLiteral("../2231"), false));
    EXPECT_NE(first.FilePath(), second.FilePath()) << "an earlier session is never written over";
    EXPECT_EQ(QFileInfo(first.FilePath()).dir(), QDir(dir.path())) << "the serial number cannot lead elsewhere";

    SettingsStore settings(dir.filePath(QStringLiteral("corvane.ini")));
    // A fresh settings file has recording on and the default folder.
    EXPECT_TRUE(LiveRecording::Enabled(settings)) << "on unless turned off";
    EXPECT_EQ(LiveRecording::Folder(settings), LiveRecording::RecordingFolder());
    settings.WriteText(QStringLiteral("Live"), QStringLiteral("Record"), QStringLiteral("0"));
    settings.WriteText(QStringLiteral("Live"), QStringLiteral("RecordFolder"), dir.path());
    EXPECT_FALSE(LiveRecording::Enabled(settings));
    EXPECT_EQ(LiveRecording::Folder(settings), dir.path());

    LiveRecording blocked;
    // A plain file named "file" makes "file/sub" impossible to create as a folder, so Open must
    // fail and fill in the error.
    QFile plain(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QString error;
    EXPECT_FALSE(blocked.Open(dir.filePath(QStringLiteral("file/sub")), QStringLiteral("1"), true, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace corvane
