// Reply lines from the ECU: the split into fields, the status code, the reply check, and the
// channel's exchanges (echo, reply, retries, multi-line blocks) with the fuzzer's data as the far end.
//
// Input: pieces separated by 0x1E. The first piece is the command line the program sends;
// each further piece is what arrives after one write of the channel.
#include "fuzz/FuzzSupport.h"

#include "common/Notifier.h"
#include "link/CommandChannel.h"

using namespace corvane;

namespace {

void CheckSplit(const QString& line)
{
    const Reply parsed = ParseReply(line);
    FUZZ_CHECK(parsed.FieldCount() >= 1 && parsed.FieldCount() <= Reply::kFields);
    FUZZ_CHECK(parsed.RecError == 0 || (parsed.RecError >= 6 && parsed.RecError <= kUnknownStatusError));
    for (int i = 0; i < parsed.FieldCount(); ++i)
        FUZZ_CHECK(!parsed.RecField(i).contains(u',') && !parsed.RecField(i).contains(u'\r'));
    // A field the line did not carry is absent, text and number.
    FUZZ_CHECK(parsed.RecField(parsed.FieldCount()).isEmpty() && !parsed.RecValue(parsed.FieldCount()));
    // An "OK" status is never an error, and a known error status never reads as success.
    if (parsed.RecField(2) == QLatin1String("OK"))
        FUZZ_CHECK(parsed.RecError == 0);
    if (!parsed.RecField(2).isEmpty() && parsed.RecField(2) != QLatin1String("OK") && parsed.RecField(1) != QLatin1String("WSA"))
        FUZZ_CHECK(parsed.RecError != 0);
    if (parsed.Good())
        FUZZ_CHECK(parsed.RecError == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QList<QByteArray> pieces = fuzz::Pieces(data, size);
    const QString command = QString::fromLatin1(pieces.takeFirst());
    for (const QByteArray& piece : pieces) {
        const QString text = QString::fromLatin1(piece);
        for (const QString& line : text.split(u'\r')) {
            CheckSplit(line);
            if (IsReplyTo(line, command)) {
                const Reply parsed = ParseReply(line);
                FUZZ_CHECK(parsed.FieldCount() >= 3);
                FUZZ_CHECK(parsed.RecField(2).size() == 2);
            }
        }
    }

    RecordingNotifier notifier;
    {
        test::ScriptedPort port;
        QByteArray written;
        fuzz::AnswerWithPieces(port, pieces, &written);
        CommandChannel channel(port, notifier, fuzz::NoWaits());
        QString sent = command;
        const Reply reply = channel.SendCommand(sent);
        // A reply is handed out only whole and in the reply form, and then the exchange succeeded.
        if (!reply.line.isEmpty()) {
            FUZZ_CHECK(!reply.ComFailed && !channel.LastExchangeFailed());
            FUZZ_CHECK(IsReplyTo(reply.line, sent));
            FUZZ_CHECK(reply.RecError == ParseReply(reply.line).RecError);
        } else {
            FUZZ_CHECK((reply.ComFailed && reply.FieldCount() == 0) || sent.startsWith(u'0'));
        }
        FUZZ_CHECK(!channel.Busy());
    }
    {
        test::ScriptedPort port;
        QByteArray written;
        fuzz::AnswerWithPieces(port, pieces, &written);
        CommandChannel channel(port, notifier, fuzz::NoWaits());
        channel.MultiMode = command.size() % 2;
        channel.MultiModeAdr = 3;
        const int count = channel.SendBlockCommand(command);
        FUZZ_CHECK(count >= -1 && count <= CommandChannel::kBlockLines - 2);
        FUZZ_CHECK(channel.BlockDropped >= 0);
        FUZZ_CHECK(!channel.Busy());
    }
    return 0;
}
