#pragma once
// Steps that depend on each other, such as a store followed by the serial write that depends on
// it: each is a line to send, or a read whose answer builds the line sent next. They run in
// order and end at the first that fails.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corvane {

class CommandChannel;

struct LineStep {
    // The line to send when `read` is unset.
    QString line;
    // Reads what the next line needs and returns that line; nothing when a read got no good
    // answer (the steps end there and nothing further is sent).
    std::function<std::optional<QString>(CommandChannel&)> read;

    static LineStep Send(const QString& line) { return {line, {}}; }
    static LineStep ReadThenSend(std::function<std::optional<QString>(CommandChannel&)> read)
    {
        return {QString(), std::move(read)};
    }
};

QList<LineStep> SendSteps(const QStringList& lines);

// Whether a step reads: such steps depend on each other and are never sent one by one.
bool AnyStepReads(const QList<LineStep>& steps);

// Runs the steps in order until one gets no good answer, is refused or its read fails. True when
// every line was confirmed.
bool RunLineSteps(CommandChannel& channel, const QList<LineStep>& steps);

} // namespace corvane
