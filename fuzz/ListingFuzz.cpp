// A configuration file (*.ecu) as the verified restore reads it: the bytes decoded as the file
// loader does, each line split into parameter name and value, looked up in the menus read from
// the virtual ECU, range- and item-checked, then compared with and written to that ECU.
//
// Input: the bytes of a *.ecu file.
#include "FuzzSupport.h"

#include "common/Modes.h"
#include "common/Notifier.h"
#include "common/TextFile.h"
#include "config/ConfigRestore.h"
#include "config/EcuFile.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"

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
    job.readEnvironment = [&] { table = ReadMenus(); };
    int counted = 0;
    int reported = 0;
    job.lineDone = [&](const std::optional<RestoreLine>& line, const RestoreCounts& counts) {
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
    FUZZ_CHECK(!outcome.Aborted());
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
