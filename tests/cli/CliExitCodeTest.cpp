// corvane-cli end to end: each command run as its own process against the virtual ECU on a
// pseudo-terminal, checking the exit code by the table, what it prints, and what reached the ECU.
#include "support/Printers.h"

#include "cli/CliCommand.h"
#include "common/Timings.h"
#include "sim/VirtualEcu.h"
#include "sim/VirtualInstruments.h"
#include "support/WeatherFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

using namespace corvane;

// No good answer outweighs a refusal in either order; a refusal outweighs differences found.
static_assert(cli::Combine(cli::kNoGoodAnswer, cli::kEcuError) == cli::kNoGoodAnswer);
static_assert(cli::Combine(cli::kEcuError, cli::kNoGoodAnswer) == cli::kNoGoodAnswer);
static_assert(cli::Combine(cli::kDifferences, cli::kEcuError) == cli::kEcuError);
static_assert(cli::Combine(cli::kOk, cli::kDifferences) == cli::kDifferences);

namespace {

struct CliRun {
    int code = -1;
    bool finished = false;
    qint64 ms = 0;
    QString out;
    QString err;
    std::string Says() const { return ("exit " + QString::number(code) + "\nout: " + out + "\nerr: " + err).toStdString(); }
};

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli");
        if (!QFileInfo::exists(program))
            GTEST_SKIP() << "corvane-cli is not built";
        QString error;
        ASSERT_TRUE(ecu.UseFixedPath(&error) && ecu.Start(&error)) << error.toStdString();
        path = ecu.DevicePath();
    }
    QString SettingsFile() const { return dir.filePath(QStringLiteral("cli.ini")); }

    void Start(QProcess& process, const QStringList& args, const QString& timings = QStringLiteral("short"))
    {
        // The child keeps no descriptor of this process: the virtual ECU's pseudo-terminal master
        // inherited by it would keep the line up after a hang-up.
        process.setChildProcessModifier([] {
            for (int fd = 3; fd < 1024; ++fd)
                ::close(fd);
        });
        process.start(program, QStringList{"--port", path, "--settings", SettingsFile(), "--timings", timings} + args);
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    // Runs a command while this process keeps its event loop going; `during` is called on the way.
    CliRun Exec(const QStringList& args, const std::function<void(QProcess&)>& during = {}, int limitMs = 30000,
             const QString& timings = QStringLiteral("short"))
    {
        QProcess process;
        Start(process, args, timings);
        QElapsedTimer clock;
        clock.start();
        while (process.state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
            if (during)
                during(process);
            QTest::qWait(10);
        }
        CliRun run;
        run.ms = clock.elapsed();
        run.finished = process.state() == QProcess::NotRunning;
        if (!run.finished) {
            process.kill();
            process.waitForFinished(3000);
        }
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    // A new line after a hang-up, with the fault knobs reset.
    void Replug()
    {
        QString error;
        path = ecu.Restart(&error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        ecu.HangUpAfterLines(-1);
        ecu.ClearReceived();
    }
    // Once a line starting with `prefix` has reached the ECU, its next `count` replies are refusals.
    std::function<void(QProcess&)> RefuseFrom(const QString& prefix, int count)
    {
        return [this, prefix, count, armed = false](QProcess&) mutable {
            if (!armed && Count(prefix) > 0) {
                ecu.ForceStatus(QStringLiteral("NA"), count);
                armed = true;
            }
        };
    }
    QString FileHolding(const char* name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }
    QByteArray Bytes(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    int Count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& line : ecu.ReceivedLines())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    QString program;
    QTemporaryDir dir;
    sim::VirtualEcu ecu;
    QString path;
};

// Whether a serial port's lock file is there. QSerialPort names its lock after the path below
// /dev, or the whole path elsewhere, with "/" as "_" (LCK..pts_N), in the first lock directory
// it can use.
bool LockExists(QString device)
{
    // The lock is taken under the device a link names.
    if (const QString target = QFileInfo(device).canonicalFilePath(); !target.isEmpty())
        device = target;
    QString lockName = device.startsWith(QStringLiteral("/dev/")) ? device.mid(QStringLiteral("/dev/").size()) : device;
    lockName = QStringLiteral("LCK..") + lockName.replace(u'/', u'_');
    for (const char* directory : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"})
        if (QFileInfo::exists(QDir(directory).filePath(lockName)))
            return true;
    return false;
}

// Lines of a CSV or listing that carry a value read from the ECU.
bool PrintsValues(const CliRun& run, const QStringList& args)
{
    if (args.first() == QLatin1String("live")) // the header alone is no value
        return run.out.split(u'\n', Qt::SkipEmptyParts).size() > 1;
    return !run.out.trimmed().isEmpty();
}

} // namespace

// Every way a reply can be spoiled, against every command that reads: none exits 0, none
// prints a value as if read.
TEST_F(Cli, SpoiledRepliesNeverGiveSuccessOrValues)
{
    struct Fault {
        const char* name;
        std::function<void(sim::VirtualEcu&)> arm;
    };
    const Fault faults[] = {
        {"cut short", [](sim::VirtualEcu& e) { e.TruncateNextReplies(1000, 11); }},
        {"random bytes",
         [](sim::VirtualEcu& e) {
             for (int i = 0; i < 60; ++i)
                 e.ReplaceNextReply(QByteArray("\x93q\x07#,;z0\xfe%9\r", 12));
         }},
        {"no carriage return",
         [](sim::VirtualEcu& e) {
             for (int i = 0; i < 3; ++i)
                 e.ReplaceNextReply(QByteArray(6000, 'A'));
         }},
        {"unknown status", [](sim::VirtualEcu& e) { e.ForceStatus(QStringLiteral("ZQ"), 1000); }},
        {"echo without reply", [](sim::VirtualEcu& e) { e.TruncateNextReplies(1000, 0); }},
    };
    const QStringList commands[] = {
        {"send", "1,RAC,1"}, {"identify"}, {"get", "tank", "size"}, {"set", "tank", "3000"},
        {"menus"},           {"live", "--count", "2"},
    };
    for (const Fault& fault : faults) {
        for (const QStringList& command : commands) {
            SCOPED_TRACE(std::string(fault.name) + ": " + command.join(' ').toStdString());
            // A device of its own for each run: no queued fault spills into the next one.
            sim::VirtualEcu spoiled;
            QString error;
            ASSERT_TRUE(spoiled.Start(&error)) << error.toStdString();
            path = spoiled.DevicePath();
            fault.arm(spoiled);
            const CliRun run = Exec(command);
            ASSERT_TRUE(run.finished) << run.Says();
            EXPECT_TRUE(run.code == 3 || run.code == 4) << run.Says();
            EXPECT_FALSE(PrintsValues(run, command)) << run.Says();
            EXPECT_EQ(spoiled.ParameterValue(0, 6), 2500) << "nothing may be written on a spoiled reply";
        }
    }
}

TEST_F(Cli, LiveEndsAtOnceWhenTheLineIsLost)
{
    bool hungUp = false;
    QElapsedTimer sinceHangUp;
    const CliRun run = Exec({"live"}, [&](QProcess& process) {
        if (!hungUp && process.peek(4096).count('\n') >= 3) {
            ecu.HangUp();
            hungUp = true;
            sinceHangUp.start();
        }
    });
    ASSERT_TRUE(hungUp) << run.Says();
    ASSERT_TRUE(run.finished) << run.Says();
    EXPECT_EQ(run.code, 3) << run.Says();
    EXPECT_LT(sinceHangUp.elapsed(), 3000);
    EXPECT_TRUE(run.err.contains("lost")) << run.Says();
}

TEST_F(Cli, LiveWithoutACountRunsUntilStoppedAndStopsCleanly)
{
    const CliRun run = Exec({"live", "--count", "0"}, [&](QProcess& process) {
        if (process.peek(8192).count('\n') >= 6)
            process.terminate();
    });
    ASSERT_TRUE(run.finished) << run.Says();
    EXPECT_EQ(run.code, 0) << run.Says();
    EXPECT_GE(run.out.count('\n'), 6);
    EXPECT_FALSE(run.err.contains("failed")) << run.Says();
}

TEST_F(Cli, MenusKeepsACompleteReadAndTheNextGetReadsOneParameter)
{
    const CliRun none = Exec({"menus", "--cache"});
    EXPECT_EQ(none.code, 3) << none.Says();
    EXPECT_TRUE(none.out.isEmpty()) << "no placeholder menus as if read: " << none.Says();

    const CliRun menus = Exec({"menus"});
    ASSERT_EQ(menus.code, 0) << menus.Says();
    EXPECT_TRUE(menus.out.contains("Tank-Size(ml)"));
    EXPECT_TRUE(menus.err.contains("done"));
    EXPECT_EQ(QSettings(SettingsFile(), QSettings::IniFormat).value("Settings/SerNo").toString(), ecu.Serial());
    const QStringList written = {"1,W", "0,W", "1,SER", "1,TCO"};
    for (const QString& prefix : written)
        EXPECT_EQ(Count(prefix), 0) << "the read wrote " << prefix.toStdString();

    ecu.SetParameterValue(0, 6, 3100);
    ecu.ClearReceived();
    const CliRun get = Exec({"get", "tank", "size"});
    ASSERT_EQ(get.code, 0) << get.Says();
    EXPECT_TRUE(get.out.contains(" 3100 ")) << get.Says();
    EXPECT_EQ(Count("1,RMI"), 0) << ecu.ReceivedLines().join(' ').toStdString();
    EXPECT_EQ(Count("1,RPL"), 1) << ecu.ReceivedLines().join(' ').toStdString();

    const CliRun cached = Exec({"menus", "--cache"});
    EXPECT_EQ(cached.code, 0) << cached.Says();
    EXPECT_EQ(cached.out, menus.out);
}

TEST_F(Cli, MenusCutOffMidwaySaysHowManyReadsFailedAndKeepsNothing)
{
    // Lost line (3), and a babbling one after the menu read began (3, ended by the give-up rule,
    // not by 300 failed exchanges).
    ecu.HangUpAfterLines(60);
    const CliRun lost = Exec({"menus"});
    ASSERT_TRUE(lost.finished);
    EXPECT_EQ(lost.code, 3) << lost.Says();
    EXPECT_TRUE(lost.out.isEmpty()) << lost.Says();
    EXPECT_TRUE(lost.err.contains("reads failed")) << lost.Says();
    EXPECT_FALSE(lost.err.contains("done")) << lost.Says();
    EXPECT_FALSE(QSettings(SettingsFile(), QSettings::IniFormat).contains("Settings/SerNo"));

    Replug();
    // From the first menu read on, the line is flooded with garbage lines. Paced at 38400 baud
    // the full read takes well over a second, so the flood surely meets it.
    ecu.SetPacingBaud(38400);
    std::atomic<bool> running{true};
    std::thread babbler([&] {
        bool babbling = false;
        while (running) {
            babbling = babbling || !ecu.ReceivedLines().filter("1,RMI,").isEmpty();
            if (babbling)
                ecu.SendGarbage(QByteArray("7,XX,<>\r\x81\x82 noise\r").repeated(20));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const CliRun garbage = Exec({"set", "tank", "3000"}, {}, 60000);
    running = false;
    babbler.join();
    ASSERT_TRUE(garbage.finished) << garbage.Says();
    EXPECT_EQ(garbage.code, 3) << garbage.Says();
    EXPECT_LT(garbage.ms, 15000) << garbage.Says();
    EXPECT_TRUE(garbage.err.contains("reads failed")) << garbage.Says();
    EXPECT_EQ(Count("1,WPA"), 0);
    EXPECT_FALSE(QSettings(SettingsFile(), QSettings::IniFormat).contains("Settings/SerNo"));
}

TEST_F(Cli, IdentifyFailsWhenTheLineIsLostAtAnyPointOfTheIdentityRead)
{
    // With the line lost after k more lines from the device: exit 3 and no "connected" until
    // every identity reply came through.
    int firstComplete = -1;
    for (int k = 1; k <= 14 && firstComplete < 0; ++k) {
        SCOPED_TRACE(k);
        ecu.HangUpAfterLines(k);
        const CliRun run = Exec({"identify"});
        ASSERT_TRUE(run.finished) << run.Says();
        const bool rtyAnswered = Count("1,RSN,1") > 0; // RSN goes out once the RTY reply is in
        if (run.code == 0) {
            firstComplete = k;
            EXPECT_TRUE(run.out.contains("ECU connected"));
        } else {
            EXPECT_EQ(run.code, 3) << run.Says();
            EXPECT_FALSE(run.out.contains("ECU connected")) << run.Says();
            if (rtyAnswered) {
                EXPECT_TRUE(run.err.contains("lost") || run.err.contains("failed")) << run.Says();
            }
        }
        Replug();
    }
    // Three probe answers, then RTY, RSN, RTY, RSN with their echoes: the complete read needs 11
    // lines, and k = 5 was the line lost right after the RTY read.
    EXPECT_EQ(firstComplete, 11);
}

TEST_F(Cli, BlockSaysHowManyLinesWereDropped)
{
    ecu.SetLongFlightLog(1500);
    const CliRun run = Exec({"block", "1,XLO,1"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 3) << run.err.toStdString();
    // 1500 samples, two info lines and the header: 1503; the store keeps 1198.
    EXPECT_TRUE(run.err.contains("305 of 1503 lines were dropped")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("count 1199"));

    ecu.SetLongFlightLog(100);
    const CliRun whole = Exec({"block", "1,XLO,1"});
    EXPECT_EQ(whole.code, 0) << whole.err.toStdString();
    EXPECT_FALSE(whole.err.contains("dropped"));
}

TEST_F(Cli, BaudRateMustBeOneTheProgramOffers)
{
    for (const char* baud : {"1234", "0", "9600x", "230400"}) {
        const CliRun run = Exec({"--baud", baud, "probe"});
        EXPECT_EQ(run.code, 2) << baud << run.Says();
        EXPECT_TRUE(run.err.contains("2400, 4800, 9600, 19200, 38400, 57600, 115200")) << run.Says();
    }
    EXPECT_TRUE(ecu.ReceivedLines().isEmpty()) << "nothing may be sent on a refused baud rate";
    const CliRun good = Exec({"--baud", "19200", "probe"});
    EXPECT_EQ(good.code, 0) << good.Says();
    EXPECT_TRUE(good.out.contains("19200 baud"));
}

TEST_F(Cli, SigtermAndSigintEndThroughTheNormalCloseWithoutALockFile)
{
    const auto lockExists = [&] { return LockExists(path); };
    struct Case {
        QStringList args;
        bool silent;
        int linesOut; // lines on stdout before the signal
        void (QProcess::*signal)();
        int code;
    };
    const Case cases[] = {
        // A command waiting on a silent ECU with production time-outs: cut short by the signal.
        {{"send", "1,RAC,1"}, true, 0, &QProcess::terminate, 128 + 15},
        {{"live"}, false, 2, &QProcess::terminate, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ecu.SetSilent(c.silent);
        ecu.ClearReceived();
        bool sawLock = false;
        bool signalled = false;
        const CliRun run = Exec(c.args, [&](QProcess& process) {
            if (!signalled && !ecu.ReceivedLines().isEmpty() && process.peek(4096).count('\n') >= c.linesOut) {
                sawLock = lockExists();
                (process.*c.signal)();
                signalled = true;
            }
        }, 8000, QStringLiteral("normal"));
        ASSERT_TRUE(run.finished) << run.Says();
        EXPECT_LT(run.ms, 5000);
        EXPECT_EQ(run.code, c.code) << run.Says();
        EXPECT_TRUE(sawLock) << "no lock file while the port was open: the check would prove nothing";
        EXPECT_FALSE(lockExists());
    }
    ecu.SetSilent(false);
    // SIGINT too (Ctrl-C).
    bool interrupted = false;
    const CliRun run = Exec({"live"}, [&](QProcess& process) {
        if (!interrupted && process.peek(4096).count('\n') >= 2) {
            ::kill(pid_t(process.processId()), SIGINT);
            interrupted = true;
        }
    });
    ASSERT_TRUE(run.finished) << run.Says();
    EXPECT_EQ(run.code, 0) << run.Says();
    EXPECT_FALSE(lockExists());
}

TEST_F(Cli, ModemAnswersOutsideTheAddressRangesAreNotShown)
{
    const struct {
        int network;
        int module;
        int code;
        const char* says;
    } cases[] = {
        {3, 4242, 0, "network 3\nmodule 4242\n"},
        {0, 65535, 0, "network 0\nmodule 65535\n"},
        {9, 4242, 3, nullptr},
        {3, 99999999, 3, nullptr},
    };
    ecu.SetModemGuardMs(Timings::Short().modemGuardMs / 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.network << "/" << c.module);
        ecu.SetModemAddresses(c.network, c.module);
        const CliRun run = Exec({"modem", "get"});
        EXPECT_EQ(run.code, c.code) << run.Says();
        if (c.says) {
            EXPECT_EQ(run.out, c.says);
        } else {
            EXPECT_EQ(run.out, "") << "no value that was not read";
            EXPECT_TRUE(run.err.contains("Skyrelay answer not understood")) << run.Says();
        }
    }
}

TEST_F(Cli, ASaveReplacesOnlyARegularFile)
{
    const QString fifo = dir.filePath("fifo");
    const QString device = dir.filePath("null-device");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    struct Target {
        QString path;
        const char* kind;
        mode_t type;
    };
    QList<Target> targets{{fifo, "a FIFO", S_IFIFO}};
    if (haveDevice)
        targets << Target{device, "a character device", S_IFCHR};
    for (const Target& target : targets) {
        for (const QStringList& command : {QStringList{"config", "save", target.path}, QStringList{"log", "download", target.path},
                                           QStringList{"stats", "--pdf", target.path}}) {
            SCOPED_TRACE(command.join(' ').toStdString());
            ecu.ClearReceived();
            const CliRun run = Exec(command);
            EXPECT_EQ(run.code, 2) << run.Says();
            EXPECT_TRUE(run.err.contains(target.path + " is " + target.kind + ", not a regular file")) << run.Says();
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(target.path).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & S_IFMT, target.type) << "the node is still there";
            EXPECT_TRUE(ecu.ReceivedLines().isEmpty()) << "refused before anything was sent";
        }
    }
}

TEST_F(Cli, ARefusedDescriptionReadLeavesTheFileAndNamesTheRefusal)
{
    const QString listing = FileHolding("kept.ecu", "the good listing\r\n");
    // Once the menu reads have begun, every reply is a refusal.
    const CliRun run = Exec({"config", "save", listing}, RefuseFrom("1,RMI,", 100000));
    EXPECT_EQ(run.code, 3) << run.Says();
    EXPECT_TRUE(run.err.contains(QRegularExpression("the first: 1,R(MI|PL|PS|PA),[ 0-9,]+ was refused \\(status NA\\)")))
        << run.Says();
    EXPECT_TRUE(run.err.contains("Nothing was saved; " + listing + " is unchanged.")) << run.Says();
    EXPECT_FALSE(run.err.contains("0 of 0")) << run.Says();
    EXPECT_FALSE(run.out.contains("Saved")) << run.Says();
    EXPECT_EQ(Bytes(listing), "the good listing\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("kept").size(), 1) << "no file beside it";
}

TEST_F(Cli, StatsWithARefusedReadNamesItAndLeavesThePdf)
{
    const QString pdf = FileHolding("stats.pdf", "%PDF old");
    ecu.RefuseLines(QStringLiteral("1,RPA,"));
    const CliRun run = Exec({"stats", "--pdf", pdf});
    EXPECT_EQ(run.code, 3) << run.Says();
    EXPECT_TRUE(run.err.contains(QRegularExpression("refused\\)?; the first: 1,RPA,[ 0-9,]+ was refused \\(status NA\\)")))
        << run.Says();
    EXPECT_TRUE(run.err.contains("The PDF " + pdf + " was not written; it is unchanged.")) << run.Says();
    EXPECT_EQ(Bytes(pdf), "%PDF old");
}

// `stand read` and `weather` end at SIGTERM and SIGINT in every phase, through their normal
// close: no instrument port keeps its lock file. The instruments' and the weather's own bounds
// are set far beyond the test's limit, so only the signal can end them in time.
TEST_F(Cli, StopSignalsEndStandReadAndWeatherInEveryPhase)
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    for (const char* key : {"TestStand/LineTimeoutMs", "TestStand/TorqueTimeoutMs", "TestStand/WeatherTimeoutMs"})
        settings.setValue(key, "600000");
    settings.sync();
    sim::VirtualInstruments meters;
    meters.SetNoise(0);
    ASSERT_TRUE(meters.Start());
    const QString force = meters.DevicePath(sim::Instrument::Force);
    const QString pressure = meters.DevicePath(sim::Instrument::Pressure);
    const QString torque = meters.DevicePath(sim::Instrument::Torque);
    test::WeatherFixture service;
    const QStringList weather = {"weather", "--url", service.Url(), "--lat", "48.1", "--lon", "11.6"};

    struct Case {
        const char* what;
        std::function<void()> set;
        QStringList args;
        int linesOut;   // stand read: lines on stdout before the signal; weather: the request came
        int signal;
        QString device; // the port whose lock must be gone
    };
    const Case cases[] = {
        {"silent meter", [&] { meters.SetSilent(sim::Instrument::Force, true); },
         {"stand", "read", "--force", force, "--new-force"}, 1, SIGTERM, force},
        {"a line without end", [&] { meters.SetEndlessLine(sim::Instrument::Force, true); },
         {"stand", "read", "--force", force, "--new-force"}, 1, SIGINT, force},
        {"silent torque sensor", [&] { meters.SetSilent(sim::Instrument::Torque, true); },
         {"stand", "read", "--torque", torque}, 1, SIGTERM, torque},
        {"good meter, waiting between rows", [] {},
         {"stand", "read", "--pressure", pressure, "--count", "100", "--interval", "600000"}, 2, SIGINT, pressure},
        {"good meter, reading row after row", [] {},
         {"stand", "read", "--pressure", pressure, "--count", "100", "--interval", "1"}, 4, SIGTERM, pressure},
        {"weather, silent service", [&] { service.silent = true; }, weather, 0, SIGTERM, {}},
        {"weather, answer trickling in", [&] { service.trickleMs = 200; }, weather, 0, SIGINT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        meters.SetSilent(sim::Instrument::Force, false);
        meters.SetSilent(sim::Instrument::Torque, false);
        meters.SetEndlessLine(sim::Instrument::Force, false);
        service.silent = false;
        service.trickleMs = 0;
        c.set();
        const bool isWeather = c.args.first() == QLatin1String("weather");
        const qsizetype requests = service.requests.size();
        bool sawLock = false;
        bool signalled = false;
        const CliRun run = Exec(c.args, [&](QProcess& process) {
            const bool due = isWeather ? service.requests.size() > requests
                                       : process.peek(65536).count('\n') >= c.linesOut;
            if (!signalled && due) {
                sawLock = c.device.isEmpty() || LockExists(c.device);
                ::kill(pid_t(process.processId()), c.signal);
                signalled = true;
            }
        }, 20000, QStringLiteral("normal"));
        ASSERT_TRUE(run.finished) << run.Says();
        EXPECT_TRUE(signalled);
        EXPECT_EQ(run.code, 128 + c.signal) << run.Says();
        EXPECT_TRUE(run.err.contains(c.signal == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT")) << run.Says();
        EXPECT_TRUE(sawLock) << "no lock file while the port was open: the check would prove nothing";
        if (!c.device.isEmpty()) {
            EXPECT_FALSE(LockExists(c.device));
        }
    }
    meters.Stop();
}
