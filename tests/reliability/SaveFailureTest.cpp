// Every way the program saves a file, made to fail for real. Tests run as root, where a read-only
// folder does not refuse, so the failures are: a path whose folder is a file, a file-size limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored) that the new file runs into, and /dev/full for the
// append-only trace and for standard output redirected to a file. Each save must tell the user, keep the old file byte for byte and leave no
// temporary file; a run without the fault first shows that the row really writes its file.
#include "support/Printers.h"
#include "support/FileGuard.h"

#include "common/Notifier.h"
#include "flightlog/ui/FlightData.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "session/TestProtocol.h"
#include "shell/ui/ProtocolWindow.h"
#include "sim/VirtualEcu.h"
#include "support/TestTimings.h"
#include "teststand/StandPrint.h"
#include "teststand/ui/StandPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace corvane {
namespace {

constexpr rlim_t kSizeLimit = 256; // every file of the table is larger when whole

enum class Fault { None, FolderIsAFile, SizeLimit, DevFull };

const char* Name(Fault fault)
{
    switch (fault) {
    case Fault::None: return "no fault";
    case Fault::FolderIsAFile: return "folder is a file";
    case Fault::SizeLimit: return "file size limit";
    case Fault::DevFull: return "/dev/full";
    }
    return "?";
}

// The file-size limit for this process while it lives (the soft limit only; root or not, it
// can be raised back to the hard limit).
class SizeLimit {
public:
    explicit SizeLimit(bool on) : on_(on)
    {
        if (!on_)
            return;
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = kSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SizeLimit()
    {
        if (!on_)
            return;
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    bool on_;
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// What a save made of itself.
struct Told {
    bool failed = false; // an exit code other than 0, a false result or a message
    QString words;       // what the user read
    std::string Says() const { return (failed ? "failed: " : "succeeded: ") + words.toStdString(); }
};

class SaveFailure;

struct SavePath {
    const char* name;
    bool appends; // append-only: the old bytes stay as the start of the file
    std::vector<Fault> faults;
    std::function<Told(SaveFailure&, const QString& target, Fault fault)> save;
};

void PrintTo(const SavePath& path, std::ostream* os) { *os << path.name; }

class SaveFailure : public ::testing::TestWithParam<SavePath> {
public:
    // corvane-cli on the virtual ECU, with the fault's size limit in the child only.
    // `output`: where its standard output goes (empty: read here).
    Told Cli(const QStringList& args, Fault fault, const QString& output = QString())
    {
        QProcess process;
        if (!output.isEmpty())
            process.setStandardOutputFile(output);
        const bool limited = fault == Fault::SizeLimit;
        process.setChildProcessModifier([limited] {
            for (int fd = 3; fd < 1024; ++fd)
                ::close(fd);
            if (limited) {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = kSizeLimit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane-cli"),
                      QStringList{"--port", ecu_.DevicePath(), "--settings", dir_.filePath("cli.ini"), "--timings", "short"}
                          + args);
        Told told;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            told.words = QStringLiteral("did not finish");
        }
        told.failed = process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;
        told.words += QString::fromUtf8(process.readAllStandardError());
        return told;
    }

    // A flight log file (downloaded from the virtual ECU) to read from.
    QString LogFile()
    {
        const QString path = dir_.filePath(QStringLiteral("input.log"));
        if (!QFileInfo::exists(path)) {
            const Told download = Cli({"log", "download", path}, Fault::None);
            EXPECT_FALSE(download.failed) << download.Says();
        }
        return path;
    }

    // A flight log window with the log loaded; `save` makes it write `target`.
    Told FlightWindow(const QString& target, Fault fault, const std::function<void(FlightData&)>& save)
    {
        const QString input = LogFile();
        RecordingNotifier notifier;
        PortMap portMap;
        QtSerialPort port(portMap);
        CommandChannel channel(port, notifier, test::VirtualEcuTimings());
        EcuIdentity identity;
        FlightData window(channel, identity, notifier);
        window.askExportPath = [&](const QString&, const QString&, const QString&) { return target; };
        window.askExportSize = [](bool pdf) { return pdf ? QSize(600, 400) : QSize(640, 360); };
        window.askSavePath = [&](const QString&) { return target; };
        EXPECT_TRUE(window.OpenLogFile(input));
        notifier.messages.clear();
        {
            const SizeLimit limit(fault == Fault::SizeLimit);
            save(window);
        }
        return {!notifier.messages.isEmpty(), notifier.messages.join(u'|')};
    }

    QTemporaryDir dir_;
    sim::VirtualEcu ecu_;

protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu_.Start(&error)) << error.toStdString();
    }
};

Told InProcess(Fault fault, const std::function<Told()>& save)
{
    const SizeLimit limit(fault == Fault::SizeLimit);
    return save();
}

const std::vector<Fault> kWholeFileFaults = {Fault::FolderIsAFile, Fault::SizeLimit};

const SavePath kPaths[] = {
    {"ecu_listing", false, kWholeFileFaults,
     [](SaveFailure& t, const QString& target, Fault f) { return t.Cli({"config", "save", target}, f); }},
    {"flight_log_download", false, kWholeFileFaults,
     [](SaveFailure& t, const QString& target, Fault f) { return t.Cli({"log", "download", target}, f); }},
    {"graph_png", false, kWholeFileFaults,
     [](SaveFailure& t, const QString& target, Fault f) { return t.Cli({"log", "plot", t.LogFile(), target + ".png"}, f); }},
    {"graph_pdf", false, kWholeFileFaults,
     [](SaveFailure& t, const QString& target, Fault f) { return t.Cli({"log", "plot", t.LogFile(), target + ".pdf"}, f); }},
    {"statistics_printout_pdf", false, kWholeFileFaults,
     [](SaveFailure& t, const QString& target, Fault f) { return t.Cli({"stats", "--pdf", target}, f); }},
    {"protocol_trace", true, {Fault::FolderIsAFile, Fault::SizeLimit, Fault::DevFull},
     [](SaveFailure& t, const QString& target, Fault f) { return t.Cli({"--trace", target, "menus"}, f); }},
    // Standard output redirected to a file: a stream, so only the disk can be full.
    {"log_csv_on_stdout", true, {Fault::DevFull},
     [](SaveFailure& t, const QString& target, Fault f) { return t.Cli({"log", "csv", t.LogFile()}, f, target); }},
    {"live_csv_on_stdout", true, {Fault::DevFull},
     [](SaveFailure& t, const QString& target, Fault f) { return t.Cli({"live", "--count", "4"}, f, target); }},
    {"flight_window_log_save", false, kWholeFileFaults,
     [](SaveFailure& t, const QString& target, Fault f) {
         return t.FlightWindow(target, f, [](FlightData& w) { w.SaveLogData(); });
     }},
    {"flight_window_csv_export", false, kWholeFileFaults,
     [](SaveFailure& t, const QString& target, Fault f) { return t.FlightWindow(target, f, [](FlightData& w) { w.ExportCsv(); }); }},
    {"flight_window_graph_pdf", false, kWholeFileFaults,
     [](SaveFailure& t, const QString& target, Fault f) {
         return t.FlightWindow(target, f, [](FlightData& w) { w.ExportGraph(true); });
     }},
    {"test_protocol", false, kWholeFileFaults,
     [](SaveFailure&, const QString& target, Fault f) {
         TestProtocol protocol;
         for (int i = 0; i < 60; ++i)
             protocol.AppendLine(QStringLiteral("%1\t75000\t74980\t612\t0.62\t7\t41.2").arg(i));
         RecordingNotifier notifier;
         ProtocolWindow window(protocol, notifier);
         return InProcess(f, [&] {
             const bool saved = window.SaveTo(target);
             return Told{!saved || !notifier.messages.isEmpty(), notifier.messages.join(u'|')};
         });
     }},
    {"test_stand_label_pdf", false, kWholeFileFaults,
     [](SaveFailure&, const QString& target, Fault f) {
         stand::CupsLabelAddIn addIn(target);
         RecordingNotifier notifier;
         stand::PrintValues values;
         values.when = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
         values.ecuType = QStringLiteral("TM22");
         values.serialNumber = QStringLiteral("E-2291");
         return InProcess(f, [&] {
             const stand::LabelOutcome outcome = stand::PrintLabel(addIn, QString(), values, notifier);
             return Told{outcome != stand::LabelOutcome::Printed, notifier.messages.join(u'|') + addIn.Problem()};
         });
     }},
};

TEST_P(SaveFailure, TellsTheUserAndKeepsTheOldFile)
{
    const SavePath& path = GetParam();
    // The path writes its file when nothing stands in the way.
    const test::FileGuard fresh(dir_.filePath(QStringLiteral("fresh")), QStringLiteral("target"));
    const Told good = path.save(*this, fresh.Path(), Fault::None);
    ASSERT_FALSE(good.failed) << good.Says();
    const QStringList written = QDir(dir_.filePath(QStringLiteral("fresh"))).entryList(QDir::Files);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_GT(QFileInfo(QDir(dir_.filePath(QStringLiteral("fresh"))).filePath(written.last())).size(), qint64(kSizeLimit))
        << "the size limit would not be met";

    for (const Fault fault : path.faults) {
        SCOPED_TRACE(std::string(path.name) + ", " + Name(fault));
        const QString folder = dir_.filePath(QStringLiteral("f%1").arg(int(fault)));
        switch (fault) {
        case Fault::FolderIsAFile: {
            // The target's folder is an existing file: it stays as it was, nothing comes beside it.
            const test::FileGuard blocker(folder, QStringLiteral("blocker"));
            const Told told = path.save(*this, blocker.Path() + QStringLiteral("/target"), fault);
            EXPECT_TRUE(told.failed) << told.Says();
            EXPECT_FALSE(told.words.trimmed().isEmpty()) << "the user must be told";
            EXPECT_TRUE(blocker.Intact());
            EXPECT_EQ(blocker.Leftovers(), QStringList());
            break;
        }
        case Fault::SizeLimit: {
            // The picture rows add their suffix to the name they are given.
            const QString suffix = written.last().mid(QStringLiteral("target").size());
            const test::FileGuard target(folder, QStringLiteral("target") + suffix);
            const Told told = path.save(*this, QDir(folder).filePath(QStringLiteral("target")), fault);
            EXPECT_TRUE(told.failed) << told.Says();
            EXPECT_FALSE(told.words.trimmed().isEmpty()) << "the user must be told";
            if (path.appends) {
                EXPECT_TRUE(target.Bytes().startsWith(target.OldBytes()));
            } else {
                EXPECT_TRUE(target.Intact()) << target.Bytes().size() << " bytes: " << target.Bytes().left(200).toStdString();
            }
            EXPECT_EQ(target.Leftovers(), QStringList());
            break;
        }
        case Fault::DevFull: {
            const Told told = path.save(*this, QStringLiteral("/dev/full"), fault);
            EXPECT_TRUE(told.failed) << told.Says();
            EXPECT_FALSE(told.words.trimmed().isEmpty()) << "the user must be told";
            break;
        }
        case Fault::None:
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySavingPath, SaveFailure, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<SavePath>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
