// Why a port cannot be opened: the holder found through lock files and open files, a real
// second opening of a pseudo-terminal told apart from a refused permission, the texts of the
// three diagnoses, and the device descriptions of the port list.
#include "link/PortDiagnosis.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "sim/VirtualEcu.h"
#include "support/CliRun.h"
#include "support/ScriptedPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A lock folder and a process table of our own making.
class FakeSystem : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The lookup is pointed at the temporary lock folder and fake process tree instead of the
    // system's own.
    PortLookup Where() const { return {{dir.filePath("lock")}, dir.filePath("proc")}; }

    // A process is a proc/<pid> folder with an fd subfolder and a comm file holding its name and a
    // newline.
    void Process(qint64 pid, const QString& name)
    {
        const QString folder = dir.filePath(QStringLiteral("proc/%1/fd").arg(pid));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile comm(dir.filePath(QStringLiteral("proc/%1/comm").arg(pid)));
        ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
        comm.write(name.toLocal8Bit() + '\n');
    }
    // An open file is a symlink named proc/<pid>/fd/<fd> that points at the target path.
    void OpenFile(qint64 pid, int fd, const QString& target)
    {
        ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("proc/%1/fd/%2").arg(pid).arg(fd))));
    }
    void Lock(const QString& name, const QByteArray& content)
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("lock")));
        QFile lock(dir.filePath("lock/" + name));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
    }
    // A file standing for the device (the fd scan compares resolved paths).
    QString Device()
    {
        const QString path = dir.filePath("ttyUSB0");
        QFile file(path);
        // Opening for writing creates the empty file on disk; the QFile closes it when it goes out
        // of scope.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir dir;
};

// The first line of a lock, with leading blanks allowed, names the pid. The lock counts only if
// that pid has a process entry. Otherwise the search looks for a process with the device open
// through an fd link. With neither, the holder is pid 0 with an empty name.
TEST_F(FakeSystem, HolderComesFromALiveLockOrAnOpenFile)
{
    Process(4711, "minicom");
    Process(815, "gpsd");
    const QString device = Device();
    struct Case {
        const char* what;
        QByteArray lock; // empty: no lock file
        bool holdOpen;   // pid 815 has the device open
        qint64 pid;
        const char* name;
    } cases[] = {
        {"Qt's lock file: pid, program, host", "4711\nminicom\nbench\n", false, 4711, "minicom"},
        {"a blank-padded lock", "      4711\n", false, 4711, "minicom"},
        {"a stale lock, nobody holding it open", "99999\nghost\n", false, 0, ""},
        {"a stale lock and an open file", "99999\nghost\n", true, 815, "gpsd"},
        {"no lock, an open file", "", true, 815, "gpsd"},
        {"nothing", "", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with no lock folder and no fd 7 link, so one case's setup cannot leak
        // into the next.
        QDir(dir.filePath("lock")).removeRecursively();
        QFile::remove(dir.filePath("proc/815/fd/7"));
        if (!c.lock.isEmpty()) // the device is outside /dev: QSerialPort names the lock after its whole path
            Lock("LCK.." + QString(device).replace(u'/', u'_'), c.lock);
        if (c.holdOpen)
            OpenFile(815, 7, device);
        const PortHolder holder = FindPortHolder(device, Where());
        EXPECT_EQ(holder.pid, c.pid);
        EXPECT_EQ(holder.name, c.name);
    }
}

// Below /dev, the lock name is LCK.. plus the path after /dev/ with slashes turned into
// underscores: /dev/pts/7 gives LCK..pts_7. Elsewhere the whole path is used: /run/corvane/ecu
// gives LCK.._run_corvane_ecu. A lock for another device never matches.
TEST_F(FakeSystem, LockNamesFollowTheDevicePathBelowDevOrTheWholePathElsewhere)
{
    Process(4711, "corvane-cli");
    Lock("LCK..pts_7", "4711\n");
    EXPECT_EQ(FindPortHolder("/dev/pts/7", Where()).pid, 4711);
    EXPECT_FALSE(FindPortHolder("/dev/pts/8", Where()).Known());
    Lock("LCK.._run_corvane_ecu", "4711\n"); // a link outside /dev, e.g. one a udev rule made
    EXPECT_EQ(FindPortHolder("/run/corvane/ecu", Where()).pid, 4711);
    EXPECT_FALSE(FindPortHolder("/run/other/ecu", Where()).Known());
}

// Ports 1 to 4 map to one device, each with its own scripted open error. Texts are checked by the
// pieces they contain, not word for word. Busy names the lock's program and pid, the Other error
// has no advice at all, and Text always starts with the summary and ends with the advice.
TEST_F(FakeSystem, DiagnosesSayWhatIsWrongAndWhatToDo)
{
    Process(4711, "minicom");
    Lock("LCK..ttyUSB0", "4711\nminicom\n");
    test::ScriptedPort port;
    port.devices = {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyUSB0"}, {4, "/dev/ttyUSB0"}};
    port.openErrors = {{1, PortError::NotFound}, {2, PortError::PermissionDenied}, {3, PortError::Busy},
                       {4, PortError::Other}};
    struct Case {
        int port;
        QStringList summary, advice, reason;
    } cases[] = {
        {1, {"COM1", "no such device", "/dev/ttyUSB0"}, {"plugged in"}, {"no such device"}},
        {2, {"COM2", "no permission", "/dev/ttyUSB0"}, {"sudo adduser $USER dialout", "log out and in"},
         {"no permission", "sudo adduser $USER dialout"}},
        {3, {"COM3", "/dev/ttyUSB0 is in use by minicom (PID 4711)"}, {"Close that program"},
         {"in use by minicom (PID 4711)"}},
        {4, {"COM4", "/dev/ttyUSB0 cannot be opened (Input/output error)"}, {}, {"cannot be opened"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_FALSE(port.Open(c.port, 9600));
        const PortDiagnosis d = DiagnoseOpen(port, Where());
        EXPECT_TRUE(d.Failed());
        for (const QString& part : c.summary)
            EXPECT_TRUE(d.Summary().contains(part)) << d.Summary().toStdString();
        for (const QString& part : c.advice)
            EXPECT_TRUE(d.Advice().contains(part)) << d.Advice().toStdString();
        if (c.advice.isEmpty()) {
            EXPECT_TRUE(d.Advice().isEmpty());
        }
        for (const QString& part : c.reason)
            EXPECT_TRUE(d.Reason().contains(part)) << d.Reason().toStdString();
        EXPECT_TRUE(d.Text().startsWith(d.Summary()));
        EXPECT_TRUE(d.Text().endsWith(d.Advice()));
    }
    // Opened: nothing to diagnose.
    ASSERT_TRUE(port.Open(5, 9600));
    EXPECT_FALSE(DiagnoseOpen(port, Where()).Failed());
}

// A real pseudo-terminal: the second opening meets the lock of the first, which Qt reports as
// a permission error; it is a busy port, and the holder is this process.
TEST(RealPort, ASecondOpeningIsBusyAndNamesTheHolderAMissingDeviceIsNotFound)
{
    sim::VirtualEcu ecu;
    QString error;
    ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
    PortMap map;
    map.SetOverride(1, ecu.DevicePath());
    map.SetOverride(2, "/dev/corvane-no-such-device");
    QtSerialPort first(map);
    QtSerialPort second(map);
    ASSERT_TRUE(first.Open(1, 9600));
    ASSERT_FALSE(second.Open(1, 9600));
    EXPECT_EQ(second.LastError(), PortError::Busy);
    // Without a lookup argument, DiagnoseOpen searches the real system, and the holder it finds is
    // this test process itself.
    const PortDiagnosis busy = DiagnoseOpen(second);
    EXPECT_EQ(busy.holder.pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(busy.Summary().contains(QStringLiteral("in use by"))) << busy.Summary().toStdString();

    ASSERT_FALSE(second.Open(2, 9600));
    const PortDiagnosis missing = DiagnoseOpen(second);
    EXPECT_EQ(missing.error, PortError::NotFound);
    // The NotFound summary is the port name, the reason, then the device path in parentheses.
    EXPECT_EQ(missing.Summary(), "COM2: no such device (/dev/corvane-no-such-device)");

    // Once the first lets go, the port opens and there is nothing left to diagnose.
    first.Close();
    ASSERT_TRUE(second.Open(1, 9600));
    EXPECT_FALSE(DiagnoseOpen(second).Failed());
}

// The CLI probe runs against the device this test holds open. It must exit with code 2 and name
// this process's pid. The test is skipped when the CLI binary is not beside the test directory.
TEST(RealPort, CliNamesTheProgramHoldingThePort)
{
    if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/../corvane-cli"))
        GTEST_SKIP() << "corvane-cli is not built";
    sim::VirtualEcu ecu;
    QString error;
    ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
    PortMap map;
    map.SetOverride(1, ecu.DevicePath());
    QtSerialPort holder(map);
    ASSERT_TRUE(holder.Open(1, 9600));
    QTemporaryDir dir;
    const test::CliRun run = test::RunCli(dir, {"probe"}, ecu.DevicePath());
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("is in use by")) && run.err.contains(
                    QStringLiteral("(PID %1)").arg(QCoreApplication::applicationPid())))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("dialout")) << "a busy port is not a permission problem";
}

// The CLI is given a symlink to the held device. Its error names the link as given and reports a
// busy port, not a missing ECU. Afterwards the roles swap, and holding through the link must still
// make the CLI fail on the real path.
TEST(RealPort, ABusyPortReachedThroughALinkIsInUse)
{
    if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/../corvane-cli"))
        GTEST_SKIP() << "corvane-cli is not built";
    sim::VirtualEcu ecu;
    QString error;
    ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ecu-link"));
    ASSERT_TRUE(QFile::link(ecu.DevicePath(), link));
    PortMap map;
    map.SetOverride(1, ecu.DevicePath());
    QtSerialPort holder(map);
    ASSERT_TRUE(holder.Open(1, 9600));
    const test::CliRun run = test::RunCli(dir, {"probe"}, link);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(link + QStringLiteral(" is in use by"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("ECU not found")) << run.err.toStdString();

    // Held through the link, the port is busy for a program that opens the device itself.
    holder.Close();
    map.SetOverride(1, link);
    ASSERT_TRUE(holder.Open(1, 9600));
    EXPECT_EQ(test::RunCli(dir, {"probe"}, ecu.DevicePath()).exitCode, 2);
}

// The path is joined with description, manufacturer, S/N and USB ids, separated by middle dots. A
// manufacturer equal to the description is left out, as is an empty serial. A default-built info
// gives the bare path.
TEST(PortList, DevicesAreDescribedWithWhatTheSystemKnows)
{
    PortDeviceInfo ftdi{"FT232R USB UART", "FTDI", "A50285BI", 0x0403, 0x6001, true};
    PortDeviceInfo sameName{"Prolific", "Prolific", "", 0x067b, 0x2303, true};
    struct Case {
        PortDeviceInfo info;
        const char* text;
    } cases[] = {
        {ftdi, "/dev/ttyUSB0 \u00b7 FT232R USB UART \u00b7 FTDI \u00b7 S/N A50285BI \u00b7 USB 0403:6001"},
        {sameName, "/dev/ttyUSB0 \u00b7 Prolific \u00b7 USB 067b:2303"},
        {PortDeviceInfo(), "/dev/ttyUSB0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeDevice("/dev/ttyUSB0", c.info), QString::fromUtf8(c.text));

    // The map asks its source about the device behind the port number; no device, no question.
    PortMap map;
    map.SetOverride(1, "/dev/ttyUSB0");
    QStringList asked;
    map.SetInfoSource([&](const QString& device) {
        asked << device;
        return ftdi;
    });
    EXPECT_EQ(map.Info(1).serialNumber, "A50285BI");
    // Port 2 is mapped to an empty path, so Info returns an empty description without asking the
    // source. That leaves only the one query made for port 1.
    map.SetOverride(2, QString());
    EXPECT_TRUE(map.Info(2).description.isEmpty());
    EXPECT_EQ(asked, QStringList{"/dev/ttyUSB0"});
}

} // namespace
