// config load against a virtual ECU started here: what a hostile or broken listing sends to the
// ECU, and the exit code. Only values the file gives, read as numbers by the listing's rule,
// reach the ECU; a written value is read back before the values are stored.
#include "support/CliRun.h"
#include "sim/VirtualEcu.h"
#include "support/Printers.h"

#include <QFile>
#include <QStringEncoder>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The lead of a saved listing, with CRLF line ends: a date line, a blank line, the Limits menu
// header and its menu number line.
const QString kHead = QStringLiteral("Date: x\r\n\r\n----------Limits Menu ----------\r\nMenu : 3\r\n");
// The marker that closes a listing.
const QString kEnd = QStringLiteral("--- DATA END ---\r\n");

// The parameter name is padded to the value column of a saved listing, and the value follows ": "
// directly. So Line("700") has no blank before the value, while Line(" 700") has the saved form's
// blank.
QString Line(const QString& value) { return QStringLiteral("'MaxTemp(C)'          : ") + value; }

// Joins head, lines and end with CRLF and encodes the result as Latin-1. For one line this gives
// kHead + "'MaxTemp(C)'          : 700\r\n" + kEnd.
QByteArray Listing(const QStringList& lines) { return (kHead + lines.join(QStringLiteral("\r\n")) + "\r\n" + kEnd).toLatin1(); }

// Keeps the matching lines in their order, so comparing the result checks both the number and the
// order of, say, the WPA writes.
QStringList Matching(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

class RestoreInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ecu.Start(&error)) << error.toStdString();
        // The menu and parameter indices of MaxTemp, which Write uses to build the expected WPA
        // line.
        ASSERT_TRUE(ecu.FindParameter(QStringLiteral("MaxTemp"), QString(), &menu, &parameter));
        // The value before any load. The second test checks that it is 750, the value its first
        // case's message names.
        held = ecu.ParameterValue(menu, parameter);
    }

    // Runs config load on these file bytes; ecu.ReceivedLines() then holds what it sent.
    corvane::test::CliRun Load(const QByteArray& bytes, const QStringList& extra = {"--no-env-read"})
    {
        // The file name is always listing.ecu, so the exit-2 cases can check that the error output
        // names it.
        const QString path = dir.filePath(QStringLiteral("listing.ecu"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Emptied here so that ReceivedLines afterwards holds only this run's lines.
        ecu.ClearReceived();
        // --timings short keeps the waits brief. extra defaults to --no-env-read.
        return corvane::test::RunCli(dir, QStringList{"--timings", "short", "config", "load", path} + extra,
                                     ecu.DevicePath());
    }

    // The write line as the ECU receives it: a blank before the menu and the parameter, none
    // before the value. With menu 3 and parameter 0, Write("700") gives "1,WPA, 3, 0,700".
    QString Write(const QString& value) const
    {
        return QStringLiteral("1,WPA, %1, %2,%3").arg(menu).arg(parameter).arg(value);
    }

    corvane::sim::VirtualEcu ecu;
    QTemporaryDir dir;
    int menu = 0;
    int parameter = 0;
    // MaxTemp's value as found before any load.
    double held = 0;
};

} // namespace

TEST_F(RestoreInput, OnlyNumbersTheFileGivesAreWrittenOnceEach)
{
    // The same one-line listing, re-encoded as UTF-16LE with a byte-order mark. The load must
    // still write 700.
    QByteArray utf16;
    {
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        // fromLatin1 turns the Latin-1 bytes of Listing back into the text before it is
        // re-encoded.
        utf16 = encoder.encode(QString::fromLatin1(Listing({Line("700")})));
    }
    QStringList manyTimes;
    // 10 000 identical lines. Only the first is written, and each of the other 9999 counts as an
    // error, which gives the warning's count.
    for (int i = 0; i < 10000; ++i)
        manyTimes << Line("700");
    QByteArray withNul = Listing({Line("700")});
    // The NUL goes right after the head, before the parameter line. That case expects exit 2 and
    // not one line sent.
    withNul.insert(kHead.size(), '\0');

    // exitCode in these cases: 0 when all went well; 4 when value lines were refused but the store
    // still went out; 2 when the file itself was refused and nothing reached the ECU.
    const struct Case {
        const char* name;
        QByteArray bytes;
        int exitCode;
        QStringList writes; // exactly these WPA lines go out
        bool stored;        // "1,WEE,103" goes out
        bool nothingSent;   // not a line reaches the ECU
        QString told;       // in the output or the error output
    } cases[] = {
        {"overflowing exponent", Listing({Line("1e309")}), 4, {}, true, false, " --> ERROR: not a number"},
        {"letters", Listing({Line("abc")}), 4, {}, true, false, " --> ERROR: not a number"},
        {"nan", Listing({Line("nan")}), 4, {}, true, false, " --> ERROR: not a number"},
        {"inf", Listing({Line("inf")}), 4, {}, true, false, " --> ERROR: not a number"},
        {"empty value", Listing({Line("")}), 4, {}, true, false, " --> ERROR: not a number"},
        {"hex", Listing({Line("0x10")}), 4, {}, true, false, " --> ERROR: not a number"},
        {"decimal comma", Listing({Line("700,5")}), 4, {}, true, false, " --> ERROR: not a number"},
        {"the saved form with its blank", Listing({Line(" 700")}), 0, {Write("700")}, true, false, " --> OK"},
        {"UTF-16 with byte-order mark", utf16, 0, {Write("700")}, true, false, " --> OK"},
        {"a NUL byte", withNul, 2, {}, false, true, "NUL"},
        {"an empty file", QByteArray(), 2, {}, false, true, "no parameter line"},
        {"header only", (kHead + kEnd).toLatin1(), 2, {}, false, true, "no parameter line"},
        {"listed twice", Listing({Line("700"), Line("710")}), 4, {Write("700")}, true, false,
         " --> ERROR: already written above"},
        {"listed 10 000 times", Listing(manyTimes), 4, {Write("700")}, true, false, "Warning: 9999 Errors found !"},
    };
    // All cases share the fixture's ECU. Load clears its received lines first, so each case sees
    // only its own lines.
    for (const Case& c : cases) {
        const corvane::test::CliRun run = Load(c.bytes);
        const QStringList sent = ecu.ReceivedLines();
        // Only the last 2000 characters of the output are shown, since the 10 000-line case prints
        // a long report.
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out.right(2000).toStdString() << run.err.toStdString();
        EXPECT_EQ(Matching(sent, "1,WPA,"), c.writes) << c.name;
        EXPECT_EQ(sent.contains("1,WEE,103"), c.stored) << c.name;
        if (c.nothingSent) {
            EXPECT_EQ(sent, QStringList()) << c.name;
        }
        // The expected text may appear in either the output or the error output.
        EXPECT_TRUE(run.out.contains(c.told) || run.err.contains(c.told)) << c.name << ": " << run.err.toStdString();
        // When the whole file is refused, the error output must name the file.
        if (c.exitCode == 2) {
            EXPECT_TRUE(run.err.contains("listing.ecu")) << c.name << ": " << run.err.toStdString();
        }
    }
}

TEST_F(RestoreInput, ReadBackAndStoreDecideWhatIsStoredAndTheExit)
{
    const struct Case {
        const char* name;
        std::function<void(corvane::sim::VirtualEcu&)> fault;
        int exitCode;
        bool storeSent;
        QString told;
        bool unconfirmedStoreSaid;
    } cases[] = {
        {"the ECU keeps its old value", [](auto& e) { e.SetKeepValuesOnWrite(true); }, 4, false,
         " --> ERROR: the ECU holds 750", false},
        {"the store is refused", [](auto& e) { e.FailCommand("WEE", "NA"); }, 4, true,
         "The ECU refused storing the values (1,WEE,103): NA.", false},
        {"the store is not answered", [](auto& e) { e.FailCommand("WEE", ""); }, 3, true,
         "did not confirm storing the values (1,WEE,103)", true},
        {"the read-back is refused", [](auto& e) { e.FailCommand("RPA", "NA"); }, 4, false,
         " --> ERROR: ECU refused the read-back (NA)", false},
    };
    // The first case's message names 750. This is checked here as the value the fixture's ECU
    // starts with.
    ASSERT_EQ(held, 750);
    for (const Case& c : cases) {
        // A fresh ECU for each case, so one case's fault cannot carry into the next.
        corvane::sim::VirtualEcu faulty;
        QString error;
        ASSERT_TRUE(faulty.Start(&error)) << error.toStdString();
        // The fault is set before the CLI runs, so it acts on that run's exchanges.
        c.fault(faulty);
        const QString path = dir.filePath(QStringLiteral("one.ecu"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Listing({Line("700")}));
        file.close();
        const corvane::test::CliRun run =
            corvane::test::RunCli(dir, {"--timings", "short", "config", "load", path, "--no-env-read"}, faulty.DevicePath());
        const QStringList sent = faulty.ReceivedLines();
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out.toStdString() << run.err.toStdString();
        // In every case exactly one write goes out, because the faults act only on the read-back
        // or the store that follow it.
        EXPECT_EQ(Matching(sent, "1,WPA,"), QStringList{Write("700")}) << c.name;
        // Every write is followed by its read-back.
        const qsizetype written = sent.indexOf(Write("700"));
        ASSERT_GE(written, 0) << c.name;
        // value() gives an empty string past the end, so a missing read-back fails the comparison
        // instead of reading out of range.
        EXPECT_EQ(sent.value(written + 1), QStringLiteral("1,RPA, %1, %2").arg(menu).arg(parameter)) << c.name;
        // The store goes out only after a read-back that showed the written value. A refused or
        // unanswered store was still sent.
        EXPECT_EQ(sent.contains("1,WEE,103"), c.storeSent) << c.name;
        EXPECT_TRUE(run.out.contains(c.told) || run.err.contains(c.told)) << c.name << "\n" << run.out.toStdString()
                                                                          << run.err.toStdString();
        // Only the unanswered store says "did not confirm", with exit 3 against 4 for the
        // refusals.
        EXPECT_EQ(run.err.contains("did not confirm storing"), c.unconfirmedStoreSaid) << c.name;
        // Whenever the store did not go out, the error output says so.
        if (!c.storeSent) {
            EXPECT_TRUE(run.err.contains("The values were not stored")) << c.name << run.err.toStdString();
        }
    }
}
