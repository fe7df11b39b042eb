/*
 * Downloads the ECU's flight log over the command channel, keeps it as a header plus sample lines,
 * and saves it to a file or loads it from one. Download first reads the turbine state and requests
 * the block only when the state is 0 or 8. It then takes the whole lines from the channel's fixed
 * block store and its overflow list, and emits Changed. LogUnsaved marks data not yet written to a
 * file. SetData copies samples back into the channel's block store and sets BlockCount to their
 * count.
 */
#include "flightlog/FlightLog.h"

#include "common/Notifier.h"
#include "common/NumberText.h"
#include "link/CommandChannel.h"

namespace corvane {

const QString FlightLog::kRefusedText = QStringLiteral("Command not allowed, Turbine is running !");

namespace {

// The turbine state of a good RAC reply (field 6), or -1 when the exchange failed or the reply
// did not carry it.
int TurbineState(CommandChannel& channel)
{
    const Reply reply = channel.SendCommand(QStringLiteral("1,RAC,1"));
    const std::optional<double> state = reply.RecValue(6);
    // A good reply without field 6 counts as a failure too.
    if (!reply.Good() || !state)
        return -1;
    return RoundEven16(*state);
}

// The acknowledgement that ends a block: "<address>,HS,OK".
bool IsBlockEnd(const QString& line)
{
    const Reply parsed = ParseReply(line);
    // The line must split into exactly three fields and parse as a good reply.
    return parsed.FieldCount() == 3 && parsed.Good();
}

} // namespace

QString DownloadResult::Problem() const
{
    switch (outcome) {
    // Done has no problem text, so it returns an empty string.
    case Done:
        break;
    case Refused:
        return FlightLog::kRefusedText;
    case StateUnknown:
        return QStringLiteral("The turbine state could not be read (no good answer to 1,RAC,1): the log was not "
                              "requested, as the turbine may be running.");
    case NoAnswer:
        return QStringLiteral("The ECU did not answer the log request: nothing was read.");
    case Garbled:
        return QStringLiteral("The ECU's echo of the log request came back garbled (line 1 of its answer, twice): "
                              "nothing was read.");
    case Cut:
        return QStringLiteral("The ECU stopped sending before the end of the log: %1 sample lines arrived, the log is "
                              "incomplete.")
            .arg(samples);
    case LongLine:
        return QStringLiteral("Line %1 of the ECU's answer is longer than %2 characters, which no log line is: the "
                              "log is incomplete, %3 sample lines arrived before it.")
            .arg(line)
            .arg(CommandChannel::kMaxLineChars)
            .arg(samples);
    }
    return QString();
}

FlightLog::FlightLog(CommandChannel& channel, Notifier& notifier, QObject* parent)
    : QObject(parent), channel_(channel), notifier_(notifier)
{
}

QString FlightLog::FlightDataText() const
{
    // Each sample ends with CRLF, the last one included; with no samples the text is empty.
    QString text;
    for (const QString& sample : data_.samples)
        text += sample + QStringLiteral("\r\n");
    return text;
}

DownloadResult FlightLog::Download(const QString& command)
{
    DownloadResult result;
    // Busy sets downloading_ for this call and clears it again on every return path.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy{downloading_};
    const int state = TurbineState(channel_);
    // An unknown state means the log is not requested. The sample count reports the log kept from
    // before.
    if (state < 0) {
        result.outcome = DownloadResult::StateUnknown;
        result.samples = int(data_.samples.size());
        return result;
    }
    // Any state other than 0 or 8 refuses the request with a message; samples then stays at its
    // default.
    if (state != 0 && state != 8) {
        notifier_.Message(kRefusedText);
        result.outcome = DownloadResult::Refused;
        return result;
    }
    BlockCount = channel_.SendBlockCommand(command);
    // A negative count means no block arrived; the channel's flag tells a garbled echo from no
    // answer.
    if (BlockCount < 0) {
        result.outcome = channel_.BlockEchoGarbled ? DownloadResult::Garbled : DownloadResult::NoAnswer;
        result.samples = int(data_.samples.size());
        return result;
    }
    // Complete: data lines 0 .. BlockCount - 2, the acknowledgement at BlockCount - 1. Cut off by
    // the time-out: lines 0 .. BlockCount - 1 arrived whole and the line at BlockCount is the one
    // the time-out interrupted. Ended by an over-long line or with the store full: lines 0 ..
    // BlockCount are whole. Lines past the store come after them, in order.
    const bool complete = BlockCount >= 1 && IsBlockEnd(channel_.BlockLine[BlockCount - 1]);
    // Worked example with BlockCount 5: if the block is complete, 4 lines (0..3) are kept and the
    // acknowledgement at 4 is dropped. If the time-out cut it, 5 lines (0..4) are kept. If
    // lastWhole holds, 6 lines (0..5) are kept. Each count is capped at kBlockLines.
    const bool lastWhole = channel_.BlockLongLine > 0 || channel_.BlockDropped > 0;
    const int stored = std::min(complete ? BlockCount - 1 : (lastWhole ? BlockCount + 1 : BlockCount),
                                CommandChannel::kBlockLines);
    QStringList lines;
    lines.reserve(stored + channel_.BlockBeyond.size());
    for (int i = 0; i < stored; ++i)
        lines << channel_.BlockLine[i];
    // Lines beyond the store come after the stored ones, in order.
    lines << channel_.BlockBeyond;
    FlightLogData data;
    // Indices 0 and 1 are dropped, index 2 is the header, and the samples start at index 3. value
    // gives an empty header when fewer than three lines arrived.
    data.header = lines.value(2);
    data.samples = lines.mid(3);
    data_ = data;
    // A cut or over-long download also counts as unsaved data.
    LogUnsaved = 1;
    result.outcome = complete ? DownloadResult::Done
                              : (channel_.BlockLongLine > 0 ? DownloadResult::LongLine : DownloadResult::Cut);
    // The channel's long-line value is copied as it stands, whatever the outcome.
    result.line = channel_.BlockLongLine;
    result.samples = int(data_.samples.size());
    Q_EMIT Changed();
    return result;
}

QString FlightLog::SaveLogData(const QString& path)
{
    const QString error = WriteLogFile(path, data_);
    // Only a write without error clears LogUnsaved.
    if (error.isEmpty())
        LogUnsaved = 0;
    return error;
}

QString FlightLog::LoadLogData(const QString& path)
{
    FlightLogData data;
    const QString error = ReadLogFile(path, &data);
    // A failed read leaves the current log and the block store untouched.
    if (!error.isEmpty())
        return error;
    SetData(data, true);
    return QString();
}

void FlightLog::SetData(const FlightLogData& data, bool saved)
{
    data_ = data;
    // The samples are mirrored into the channel's block store, so BlockCount follows the loaded
    // log.
    FillStore(data_.samples);
    if (saved)
        LogUnsaved = 0;
    Q_EMIT Changed();
}

void FlightLog::FillStore(const QStringList& samples)
{
    // Only the first kBlockLines samples fit. BlockCount then counts samples only, with no header
    // or acknowledgement line.
    const int stored = int(std::min<qsizetype>(samples.size(), CommandChannel::kBlockLines));
    for (int i = 0; i < stored; ++i)
        channel_.BlockLine[i] = samples[i];
    BlockCount = stored;
}

} // namespace corvane
