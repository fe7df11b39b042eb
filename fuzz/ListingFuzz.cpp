// A configuration file (*.ecu) as the verified restore reads it: the bytes decoded as the file
// loader does, each line split into parameter name and value, looked up in the menus read from
// the virtual ECU, range- and item-checked, then compared with and written to that ECU. Every
// value that goes out in a WPA is the value of its own listing line, as a number (a choice: an
// item that holds the listed text), within the parameter's range, once per parameter between
// environment reads.
//
// Input: the bytes of a *.ecu file.
#include "fuzz/FuzzSupport.h"

#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "config/ConfigRestore.h"
#include "config/EcuFile.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"

#include <QPair>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace corvane;

namespace {

// One virtual ECU for the run (building one computes its recorded flight), its menus back at
// the factory values before each restore, so that every input meets the same device.
sim::EcuResponder& Ecu()
{
    static sim::EcuResponder ecu;
    static const sim::EcuMenuSet factory = ecu.Menus();
    ecu.Menus() = factory;
    ecu.ApplyMenusToEngine();
    return ecu;
}

// The menus as a full read of a factory-fresh virtual ECU gives them.
const MenuTable& ReadMenus()
{
    static const MenuTable table = [] {
        test::ScriptedPort port;
        fuzz::AnswerLikeTheVirtualEcu(port, Ecu());
        RecordingNotifier notifier;
        CommandChannel channel(port, notifier, fuzz::NoWaits());
        Modes modes;
        modes.AccessCode = modes.access.extendedCode;
        MenuTable read;
        ReadAllMenus(channel, read, modes);
        FUZZ_CHECK(read.LastMenu() >= 0 && read[0].ParameterCount() > 0);
        return read;
    }();
    return table;
}

// One WPA line against the listing line it was written for.
void CheckWrite(const QString& wpa, const RestoreLine& line, const MenuTable& table, QSet<QPair<int, int>>* written)
{
    const QStringList fields = wpa.split(u',');
    FUZZ_CHECK(fields.size() == 5);
    FUZZ_CHECK(fields[2].trimmed().toInt() == line.menu && fields[3].trimmed().toInt() == line.parameter);
    FUZZ_CHECK(!written->contains({line.menu, line.parameter}));
    written->insert({line.menu, line.parameter});
    bool ok = false;
    const double sent = fields[4].toDouble(&ok);
    FUZZ_CHECK(ok && std::isfinite(sent));
    const MenuParameter& par = table.Par(line.menu, line.parameter);
    FUZZ_CHECK(sent >= par.MIN && sent <= par.MAX);
    if (par.ITSEL) {
        FUZZ_CHECK(sent == std::round(sent) && sent <= par.LastItem());
        FUZZ_CHECK(par.ITNAM[int(sent)].contains(line.fileValue));
    } else {
        const std::optional<double> listed = ListedNumber(line.fileValue);
        FUZZ_CHECK(listed.has_value());
        FUZZ_CHECK(std::fabs(sent - *listed) <= 1e-9 * std::max({1.0, std::fabs(sent), std::fabs(*listed)}));
    }
}

void Restore(const QString& listing, ConfigRestore::Mode mode)
{
    test::ScriptedPort port;
    fuzz::AnswerLikeTheVirtualEcu(port, Ecu());
    RecordingNotifier notifier;
    CommandChannel channel(port, notifier, fuzz::NoWaits());
    // Assigned, not built: a table holds some ten thousand texts, and assigning over one of the
    // same shape allocates nothing.
    static MenuTable table;
    table = ReadMenus();
    Modes modes;
    EcuIdentity identity;

    RestoreJob job;
    job.mode = mode;
    job.noEnvRead = true;
    job.readMenus = [&] { table = ReadMenus(); };
    int counted = 0;
    int reported = 0;
    qsizetype seen = 0;
    QSet<QPair<int, int>> written;
    job.lineDone = [&](const std::optional<RestoreLine>& line, const RestoreCounts& counts) {
        QStringList writes;
        for (; seen < port.received.size(); ++seen)
            if (port.received[seen].startsWith(QLatin1String("1,WPA,")))
                writes << port.received[seen];
        if (line && line->result == LineResult::ReadEnvironment)
            written.clear();
        const bool wrote = line && line->writeSent;
        // (A write the channel refused to start, on a line given up as dead, never went out.)
        FUZZ_CHECK(writes.size() <= (wrote ? 1 : 0));
        if (!writes.isEmpty())
            CheckWrite(writes.first(), *line, table, &written);
        if (!line)
            return;
        ++reported;
        counted += IsCountedError(line->result) ? 1 : 0;
        // Every report line starts with the listing line as it stood.
        FUZZ_CHECK(line->report.startsWith(line->text));
        FUZZ_CHECK(counts.errors == counted);
        if (line->result == LineResult::Ok || line->result == LineResult::Changed
            || line->result == LineResult::Unchanged) {
            FUZZ_CHECK(MenuTable::ValidParameter(line->menu, line->parameter));
        }
    };
    const RestoreOutcome outcome = RunRestoreJob(channel, table, modes, identity, listing, job);
    FUZZ_CHECK(!outcome.Aborted() || !HasParameterLine(listing));
    FUZZ_CHECK(outcome.counts.parameterLines == reported);
    FUZZ_CHECK(outcome.report.size() == reported);
    FUZZ_CHECK(outcome.counts.errors == counted);
    FUZZ_CHECK(!channel.Busy());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    ReadMenus();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As LoadEcuFile: decoded, split at any line end, the line end after the last line dropped.
    QStringList lines = ListingLines(DecodeFileText(bytes));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString listing = lines.join(u'\n');
    for (const QString& line : lines) {
        if (const auto entry = ParseParameterLine(line)) {
            FUZZ_CHECK(!entry->name.contains(u'\''));
            FUZZ_CHECK(line.contains(entry->value));
        }
    }
    Restore(listing, ConfigRestore::Mode::Compare);
    Restore(listing, ConfigRestore::Mode::Write);
    return 0;
}
