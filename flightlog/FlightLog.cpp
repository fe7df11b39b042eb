#include "flightlog/FlightLog.h"

#include "common/Notifier.h"
#include "common/NumberText.h"
#include "link/CommandChannel.h"

namespace corvane {

const QString FlightLog::kRefusedText = QStringLiteral("Command not allowed, Turbine is running !");

namespace {

// The turbine state of a good RAC reply (field 6), or -1 when the exchange failed.
int TurbineState(CommandChannel& channel)
{
    const QString reply = channel.SendCommand(QStringLiteral("1,RAC,1"));
    channel.ParseReply(reply);
    if (reply.isEmpty() || channel.ComFailed || channel.RecError != 0)
        return -1;
    const ParsedReply parsed = SplitReply(reply);
    if (parsed.field[1] != QLatin1String("HS") || parsed.field[2] != QLatin1String("OK") || parsed.fieldCount <= 6)
        return -1;
    return RoundEven16(parsed.value[6]);
}

// The acknowledgement that ends a block: "<address>,HS,OK".
bool IsBlockEnd(const QString& line)
{
    const ParsedReply parsed = SplitReply(line);
    return parsed.fieldCount == 3 && parsed.field[1] == QLatin1String("HS") && parsed.field[2] == QLatin1String("OK");
}

} // namespace

QString DownloadResult::Problem() const
{
    QString text;
    switch (outcome) {
    case Done:
        break;
    case Refused:
        return FlightLog::kRefusedText;
    case StateUnknown:
        return QStringLiteral("The turbine state could not be read (no good answer to 1,RAC,1): the log was not "
                              "requested, as the turbine may be running.");
    case NoAnswer:
        return QStringLiteral("The ECU did not answer the log request: nothing was read.");
    case Cut:
        text = QStringLiteral("The ECU stopped sending before the end of the log: %1 sample lines arrived, the log is "
                              "incomplete.")
                   .arg(samples);
        break;
    }
    if (dropped > 0) {
        if (!text.isEmpty())
            text += u' ';
        text += QStringLiteral("%1 line(s) beyond the %2 lines the line store holds were dropped.")
                    .arg(dropped)
                    .arg(CommandChannel::kBlockLines);
    }
    return text;
}

FlightLog::FlightLog(CommandChannel& channel, Notifier& notifier, QObject* parent)
    : QObject(parent), channel_(channel), notifier_(notifier)
{
}

QString FlightLog::FlightDataText() const
{
    QString text;
    for (const QString& sample : data_.samples)
        text += sample + QStringLiteral("\r\n");
    return text;
}

DownloadResult FlightLog::Download(const QString& command)
{
    DownloadResult result;
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy{downloading_};
    const int state = TurbineState(channel_);
    if (state < 0) {
        result.outcome = DownloadResult::StateUnknown;
        result.samples = int(data_.samples.size());
        return result;
    }
    if (state != 0 && state != 8) {
        notifier_.Message(kRefusedText);
        result.outcome = DownloadResult::Refused;
        return result;
    }
    BlockCount = channel_.SendBlockCommand(command);
    result.dropped = channel_.BlockDropped;
    if (BlockCount < 0) {
        result.outcome = DownloadResult::NoAnswer;
        result.samples = int(data_.samples.size());
        return result;
    }
    // Complete: data lines 0 .. BlockCount - 2, the acknowledgement at BlockCount - 1. Cut off:
    // lines 0 .. BlockCount - 1 arrived whole and the line at BlockCount is the one the
    // time-out interrupted (unless the store was full, when it was not stored at all).
    const bool complete = BlockCount >= 1 && IsBlockEnd(channel_.BlockLine[BlockCount - 1]);
    const int lastSample = complete ? BlockCount - 2 : (result.dropped > 0 ? BlockCount : BlockCount - 1);
    FlightLogData data;
    data.header = BlockCount > 2 ? channel_.BlockLine[2] : QString();
    for (int i = 3; i <= lastSample && i < CommandChannel::kBlockLines; ++i)
        data.samples << channel_.BlockLine[i];
    data_ = data;
    LogUnsaved = 1;
    result.outcome = complete ? DownloadResult::Done : DownloadResult::Cut;
    result.samples = int(data_.samples.size());
    Q_EMIT Changed();
    return result;
}

QString FlightLog::SaveLogData(const QString& path)
{
    const QString error = WriteLogFile(path, data_);
    if (error.isEmpty())
        LogUnsaved = 0;
    return error;
}

QString FlightLog::LoadLogData(const QString& path)
{
    FlightLogData data;
    const QString error = ReadLogFile(path, &data);
    if (!error.isEmpty())
        return error;
    SetData(data, true);
    return QString();
}

void FlightLog::SetData(const FlightLogData& data, bool saved)
{
    data_ = data;
    FillStore(data_.samples);
    if (saved)
        LogUnsaved = 0;
    Q_EMIT Changed();
}

void FlightLog::FillStore(const QStringList& samples)
{
    const int stored = int(std::min<qsizetype>(samples.size(), CommandChannel::kBlockLines));
    for (int i = 0; i < stored; ++i)
        channel_.BlockLine[i] = samples[i];
    BlockCount = stored;
}

} // namespace corvane
