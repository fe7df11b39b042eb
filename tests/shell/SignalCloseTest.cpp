// SIGTERM and SIGINT end the windowed program through its normal close: it exits by itself and
// the lock file of its ECU port is gone.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Lock files of pseudo-terminals in the lock directories a serial port may use.
QSet<QString> PtyLocks()
{
    QSet<QString> locks;
    for (const QString& folder : {QStringLiteral("/run/lock"), QStringLiteral("/var/lock")}) {
        for (const QString& name : QDir(folder).entryList({QStringLiteral("LCK..pts_*")}, QDir::Files))
            locks.insert(QDir(folder).canonicalPath() + QLatin1Char('/') + name);
    }
    return locks;
}

// The ECU System Control window has opened: it reads the identity as it opens, straight after the
// start-up's last write (the serial number stored), where the connection check would probe first.
bool SystemControlOpened(const QString& trace)
{
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList sent;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const qsizetype at = line.indexOf(" TX "); at >= 0)
            sent << QString::fromLatin1(line.mid(at + 4)).trimmed();
    for (qsizetype i = 1; i < sent.size(); ++i)
        if (sent[i] == QLatin1String("1,RTY,1") && sent[i - 1].startsWith(QLatin1String("1,WEE,")))
            return true;
    return false;
}

TEST(SignalClose, TermAndIntCloseTheProgramAndReleaseItsPort)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane");
    if (!QFile::exists(program))
        GTEST_SKIP() << "corvane is not built";
    struct Case {
        int signal;
        bool workingWindow; // the ECU System Control window open with a file (master mode)
    };
    for (const Case& c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
        const int signal = c.signal;
        SCOPED_TRACE((signal == SIGTERM ? "SIGTERM" : "SIGINT") + std::string(c.workingWindow ? ", working window open" : ""));
        QTemporaryDir dir;
        QStringList arguments = {QStringLiteral("--simulate"), QStringLiteral("--settings"),
                                 dir.filePath(QStringLiteral("s.ini")), QStringLiteral("--trace"),
                                 dir.filePath(QStringLiteral("trace.txt"))};
        if (c.workingWindow) {
            QFile settings(dir.filePath(QStringLiteral("s.ini")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write("[Modes]\nMasterMode= 1\n");
            settings.close();
            QFile listing(dir.filePath(QStringLiteral("jet.ecu")));
            ASSERT_TRUE(listing.open(QIODevice::WriteOnly));
            listing.write("Date: 2026-12-13\r\n'EGT': 700\r\n");
            listing.close();
            arguments << listing.fileName();
        }
        const QString trace = dir.filePath(QStringLiteral("trace.txt"));
        const QSet<QString> before = PtyLocks();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
        // Up once the connection check has talked to the ECU: its port is open (and locked, where
        // the system keeps lock files).
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(trace).size() > 0; }, 20000));
        // Only the locks this program holds: they carry its process id (other tests running
        // beside this one lock pseudo-terminals too).
        QSet<QString> mine;
        const auto findMine = [&] {
            mine.clear();
            for (const QString& lock : PtyLocks() - before) {
                QFile file(lock);
                if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().toLongLong() == process.processId())
                    mine.insert(lock);
            }
            return !mine.isEmpty();
        };
        EXPECT_TRUE(QTest::qWaitFor(findMine, 20000)) << "the program's port lock was not found";
        if (c.workingWindow) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return SystemControlOpened(trace); }, 20000));
        }
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(20000)) << "the program did not end by itself";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        for (const QString& lock : mine)
            EXPECT_FALSE(QFile::exists(lock)) << "left behind: " << lock.toStdString();
    }
}

} // namespace
