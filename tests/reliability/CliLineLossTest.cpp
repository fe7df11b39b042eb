// Every long operation of corvane-cli with the line lost part-way. A complete run first gives the
// operation's traffic; the device then hangs up after the first line, a third, two thirds, all
// but the last line, and in the middle of a line. Each time the command must end within its
// bound, exit 3 and say on stderr that the line was lost, leave the file it writes untouched
// (no partial file, no temporary file beside it), and work again once the device is back.
#include "support/Printers.h"
#include "support/FileGuard.h"

#include "common/Timings.h"
#include "sim/VirtualEcu.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace corvane {
namespace {

struct CliOperation {
    const char* name;
    // "{out}" stands for the file the command writes, "{in}" for a listing this ECU gave.
    QStringList args;
};

void PrintTo(const CliOperation& op, std::ostream* os) { *os << op.name; }

const CliOperation kOperations[] = {
    {"probe", {"probe"}},
    {"detect", {"detect"}},
    {"identify", {"identify"}},
    {"menus", {"menus"}},
    {"config_save", {"config", "save", "{out}"}},
    {"config_load", {"config", "load", "{in}"}},
    {"log_download", {"log", "download", "{out}"}},
    {"modem_get", {"modem", "get"}},
    {"modem_set", {"modem", "set", "3", "4242"}},
};

struct CliResult {
    bool finished = false;
    int code = -1;
    qint64 ms = 0;
    QString out;
    QString err;
    std::string Says() const
    {
        return ("exit " + QString::number(code) + " after " + QString::number(ms) + " ms\nout: " + out + "\nerr: " + err)
            .toStdString();
    }
};

class CliLineLoss : public ::testing::TestWithParam<CliOperation> {
protected:
    void SetUp() override
    {
        program_ = QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli");
        ASSERT_TRUE(QFileInfo::exists(program_)) << "corvane-cli is not built";
        QString error;
        ASSERT_TRUE(ecu_.UseFixedPath(&error) && ecu_.Start(&error)) << error.toStdString();
        ecu_.SetModemGuardMs(Timings::Short().modemGuardMs / 2);
        // A modem the hang-up left in its command mode goes back to data mode by itself.
        ecu_.SetModemCommandTimeoutMs(300);
        path_ = ecu_.DevicePath();
        // The port search meets no other device: ports 2 to 10 name nothing.
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        for (int port = 2; port <= 10; ++port)
            settings.setValue(QStringLiteral("RS232/Device%1").arg(port), dir_.filePath(QStringLiteral("no-tty%1").arg(port)));
    }

    QString SettingsFile() const { return dir_.filePath(QStringLiteral("cli.ini")); }
    QString BackupFolder() const { return dir_.filePath(QStringLiteral("data/Corvane")); }

    CliResult Exec(const QStringList& args, int limitMs)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        // The child holds no descriptor of this process: an inherited pseudo-terminal master
        // would keep the line up after the hang-up.
        process.setChildProcessModifier([] {
            for (int fd = 3; fd < 1024; ++fd)
                ::close(fd);
        });
        QElapsedTimer clock;
        clock.start();
        process.start(program_, QStringList{"--port", path_, "--settings", SettingsFile(), "--timings", "short"} + args);
        CliResult run;
        run.finished = process.waitForFinished(limitMs);
        run.ms = clock.elapsed();
        if (!run.finished) {
            process.kill();
            process.waitForFinished(3000);
        }
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The device back on a fresh line, nothing armed.
    void Replug()
    {
        QString error;
        path_ = ecu_.Restart(&error);
        ASSERT_FALSE(path_.isEmpty()) << error.toStdString();
        ecu_.HangUpAfterLines(-1);
        ecu_.HangUpAfterBytes(-1);
        ecu_.ResetSentCounts();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ecu_.ModemInCommandMode(); }, 5000));
    }

    QStringList Backups() const
    {
        QStringList files;
        for (QDirIterator it(BackupFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        return files;
    }

    QString program_;
    QTemporaryDir dir_;
    sim::VirtualEcu ecu_;
    QString path_;
};

// The longest one exchange may take: three tries of echo, reply and the settle before a retry.
qint64 ExchangeBoundMs(const Timings& t)
{
    return 3 * (t.echoTimeoutMs + t.replyTimeoutMs + t.flushSettleMs);
}

int LineCount(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : -1;
}

TEST_P(CliLineLoss, EndsInTimeSaysLostKeepsFilesAndWorksAgain)
{
    const CliOperation& op = GetParam();
    test::FileGuard target(dir_.filePath(QStringLiteral("out")), QStringLiteral("target.file"));
    const QString listing = dir_.filePath(QStringLiteral("ecu.ecu"));
    QStringList args = op.args;
    args.replaceInStrings(QStringLiteral("{out}"), target.Path());
    args.replaceInStrings(QStringLiteral("{in}"), listing);
    const bool writesTarget = op.args.contains(QStringLiteral("{out}"));
    if (op.args.contains(QStringLiteral("{in}"))) {
        const CliResult save = Exec({"config", "save", listing}, 60000);
        ASSERT_EQ(save.code, 0) << save.Says();
    }

    // The complete run: its traffic gives the hang-up points, its time the bound.
    ecu_.ResetSentCounts();
    const CliResult complete = Exec(args, 60000);
    ASSERT_EQ(complete.code, 0) << complete.Says();
    const int lines = int(ecu_.LinesSent());
    const int bytes = int(ecu_.BytesSent());
    ASSERT_GE(lines, 2);
    const int backupLines = Backups().isEmpty() ? -1 : LineCount(Backups().first());
    if (writesTarget) {
        EXPECT_FALSE(target.Intact()) << "the complete run writes the file";
        target.Reset();
    }
    // Past the hang-up a command ends within a few exchanges, however many it had left.
    const qint64 boundMs = complete.ms + 4 * ExchangeBoundMs(Timings::Short());

    struct Cut {
        bool inLines;
        int count;
    };
    std::vector<Cut> cuts;
    std::set<int> lineCuts{1, lines / 3, 2 * lines / 3, lines - 1};
    for (const int count : lineCuts)
        if (count >= 1)
            cuts.push_back({true, count});
    cuts.push_back({false, bytes / 2 + (bytes / 2 % 7 == 0 ? 1 : 0)});

    for (const Cut& cut : cuts) {
        SCOPED_TRACE(std::string(op.name) + (cut.inLines ? ": lost after line " : ": lost after byte ")
                     + std::to_string(cut.count) + " of " + std::to_string(cut.inLines ? lines : bytes));
        Replug();
        if (cut.inLines)
            ecu_.HangUpAfterLines(cut.count);
        else
            ecu_.HangUpAfterBytes(cut.count);
        const CliResult lost = Exec(args, int(boundMs) + 20000);
        ASSERT_TRUE(lost.finished) << lost.Says();
        EXPECT_LE(lost.ms, boundMs) << lost.Says();
        EXPECT_FALSE(ecu_.LineUp()) << "the hang-up point lies past the end of the operation";
        EXPECT_EQ(lost.code, 3) << lost.Says();
        EXPECT_TRUE(lost.err.contains(QStringLiteral("lost"), Qt::CaseInsensitive)) << lost.Says();
        EXPECT_TRUE(target.Intact()) << target.Bytes().left(300).toStdString();
        EXPECT_EQ(target.Leftovers(), QStringList());
        // A backup made before a restore is a whole listing of the ECU or none at all.
        for (const QString& backup : Backups())
            EXPECT_EQ(LineCount(backup), backupLines) << backup.toStdString();

        // The device is back: the same command works.
        Replug();
        const CliResult again = Exec(args, 60000);
        EXPECT_EQ(again.code, 0) << again.Says();
        if (writesTarget) {
            EXPECT_FALSE(target.Intact());
            EXPECT_EQ(target.Leftovers(), QStringList());
            target.Reset();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, CliLineLoss, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<CliOperation>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
