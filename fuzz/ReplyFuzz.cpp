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
    const ParsedReply parsed = SplitReply(line);
    FUZZ_CHECK(parsed.fieldCount >= 1 && parsed.fieldCount <= ParsedReply::kFields);
    FUZZ_CHECK(parsed.error == 0 || (parsed.error >= 6 && parsed.error <= kUnknownStatusError));
    for (int i = 0; i < parsed.fieldCount; ++i)
        FUZZ_CHECK(!parsed.field[i].contains(u',') && !parsed.field[i].contains(u'\r'));
    // An "OK" status is never an error, and a known error status never reads as success.
    if (parsed.field[2] == QLatin1String("OK"))
        FUZZ_CHECK(parsed.error == 0);
    if (!parsed.field[2].isEmpty() && parsed.field[2] != QLatin1String("OK") && parsed.field[1] != QLatin1String("WSA"))
        FUZZ_CHECK(parsed.error != 0);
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
                const ParsedReply parsed = SplitReply(line);
                FUZZ_CHECK(parsed.fieldCount >= 3);
                FUZZ_CHECK(parsed.field[2].size() == 2);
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
        const QString reply = channel.SendCommand(sent);
        // A reply is handed out only whole and in the reply form, and then the exchange succeeded.
        if (!reply.isEmpty()) {
            FUZZ_CHECK(!channel.ComFailed);
            FUZZ_CHECK(sent.startsWith(u'0') || IsReplyTo(reply, sent));
            channel.ParseReply(reply);
            FUZZ_CHECK(channel.RecError == SplitReply(reply).error);
        } else {
            FUZZ_CHECK(channel.ComFailed || sent.startsWith(u'0'));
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
