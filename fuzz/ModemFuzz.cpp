// The radio modem's answers to its command sequences: the read of the network and module
// address and the write of both, with the fuzzer's data as the modem.
//
// Input: pieces separated by 0x1E, one per write of the sequence ("+++", each AT line).
#include "fuzz/FuzzSupport.h"

#include "common/Notifier.h"
#include "link/CommandChannel.h"
#include "wireless/WirelessAddressing.h"

using namespace corvane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> pieces = fuzz::Pieces(data, size);
    test::ScriptedPort port;
    QByteArray written;
    fuzz::AnswerWithPieces(port, pieces, &written);
    RecordingNotifier notifier;
    CommandChannel channel(port, notifier, fuzz::NoWaits());
    WirelessAddressing modem(channel, notifier);

    const WirelessAddressing::Outcome read = modem.Read();
    FUZZ_CHECK(read == WirelessAddressing::Outcome::Done || read == WirelessAddressing::Outcome::NotFound);
    FUZZ_CHECK(modem.Answers().size() == 4);
    FUZZ_CHECK(!channel.Busy() && !modem.Running());

    // The addresses read go back as the write's input, whatever the modem said.
    const QByteArray sentBefore = written;
    const WirelessAddressing::Outcome write = modem.Write();
    if (write == WirelessAddressing::Outcome::InvalidNetwork || write == WirelessAddressing::Outcome::InvalidModule) {
        // Refused before anything went on the line.
        FUZZ_CHECK(written == sentBefore);
    } else {
        FUZZ_CHECK(write == WirelessAddressing::Outcome::Done || write == WirelessAddressing::Outcome::NotSet);
        FUZZ_CHECK(WirelessAddressing::ValidNetwork(modem.WirelessAdrText));
        FUZZ_CHECK(WirelessAddressing::ValidModule(modem.ModuleAdressText));
        // Every line written is one of the write's steps, in order, each only after every
        // earlier one ("+++" included) was answered "OK", and ATCN last: no line holds a
        // control character and none follows a failed step but ATCN.
        const QByteArray sent = written.mid(sentBefore.size());
        FUZZ_CHECK(sent.startsWith("+++"));
        QByteArray rest;
        const QList<QByteArray> lines = fuzz::WrittenLines(sent.mid(3), &rest);
        FUZZ_CHECK(rest.isEmpty());
        const QList<QByteArray> steps = {"ATHP " + modem.WirelessAdrText.toLatin1(),
                                         "ATDT " + modem.ModuleAdressText.toLatin1(), "ATSY A", "ATWR"};
        FUZZ_CHECK(!lines.isEmpty() && lines.size() <= steps.size() + 1);
        FUZZ_CHECK(lines.last() == "ATCN");
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            FUZZ_CHECK(lines[i] == steps[i]);
            for (qsizetype j = 0; j <= i; ++j)
                FUZZ_CHECK(modem.Answers().value(j) == QLatin1String("OK"));
        }
        for (const QByteArray& line : lines)
            FUZZ_CHECK(!fuzz::HoldsControl(line));
        if (write == WirelessAddressing::Outcome::Done)
            FUZZ_CHECK(lines.size() == steps.size() + 1);
    }
    FUZZ_CHECK(!channel.Busy() && !modem.Running());
    return 0;
}
