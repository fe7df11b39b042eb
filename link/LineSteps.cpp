/*
 * Runs dependent line steps in list order. A step is either a fixed line or a read that builds the
 * line to send. Execution stops at the first read that returns nothing or at the first send whose
 * reply is not Good.
 */
#include "link/LineSteps.h"

#include "link/CommandChannel.h"

#include <algorithm>

namespace corvane {

QList<LineStep> SendSteps(const QStringList& lines)
{
    QList<LineStep> steps;
    steps.reserve(lines.size());
    for (const QString& line : lines)
        steps.append(LineStep::Send(line));
    return steps;
}

bool AnyStepReads(const QList<LineStep>& steps)
{
    // True when at least one step has a read callback set.
    return std::any_of(steps.cbegin(), steps.cend(), [](const LineStep& step) { return bool(step.read); });
}

bool RunLineSteps(CommandChannel& channel, const QList<LineStep>& steps)
{
    for (const LineStep& step : steps) {
        QString line = step.line;
        if (step.read) {
            // The read's line replaces the step's own line; an empty optional ends the run before
            // anything is sent.
            const std::optional<QString> built = step.read(channel);
            if (!built)
                return false;
            line = *built;
        }
        if (!channel.SendCommand(line).Good())
            return false;
    }
    // Also true for an empty list, as nothing failed.
    return true;
}

} // namespace corvane
