// The operator's calibration temperature on its way to the wire: checked, then sent as typed,
// as one line; and any text in a service line through the channel, which sends a text with a
// control character not at all. (The modem's arguments are in ModemFuzz.)
//
// Input: pieces separated by 0x1E, each one temperature text.
#include "fuzz/FuzzSupport.h"

#include "common/Notifier.h"
#include "config/ServiceCommands.h"
#include "link/CommandChannel.h"

using namespace corvane;

namespace {

// The service path: a port whose ECU echoes each line and answers it "1,HS,OK".
void CheckService(const QString& text)
{
    test::ScriptedPort port;
    QByteArray written;
    port.rawBytes = [&written](const QByteArray& bytes) {
        written += bytes;
        if (!bytes.endsWith('\r'))
            return QByteArray();
        return bytes + "1,HS,OK\r";
    };
    RecordingNotifier notifier;
    CommandChannel channel(port, notifier, fuzz::NoWaits());
    channel.ComPort = 1;
    channel.Baudrate = 9600;
    const QByteArray expected = "1,SER,0," + text.toLatin1() + ",6083";

    // What the command line and the window send: only a checked text, as typed, once.
    if (ValidCalibrationText(text)) {
        FUZZ_CHECK(!fuzz::HoldsControl(text.toLatin1()));
        FUZZ_CHECK(SendServiceLines(channel, CalibrateLines(text)).Ok());
        QByteArray rest;
        FUZZ_CHECK(fuzz::WrittenLines(written, &rest) == QList<QByteArray>{expected});
        FUZZ_CHECK(rest.isEmpty());
    }

    // The channel itself, whatever the text: nothing for a text with a control character, else
    // the one line.
    written.clear();
    channel.SendCommand(ServiceLine(0, text));
    if (HoldsControlCharacter(text)) {
        FUZZ_CHECK(written.isEmpty());
    } else {
        QByteArray rest;
        const QList<QByteArray> lines = fuzz::WrittenLines(written, &rest);
        FUZZ_CHECK(rest.isEmpty() && !lines.isEmpty());
        for (const QByteArray& line : lines)
            FUZZ_CHECK(line == ServiceLine(0, text).toLatin1());
    }
    FUZZ_CHECK(!channel.Busy());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> pieces = fuzz::Pieces(data, size);
    for (const QByteArray& piece : pieces)
        CheckService(QString::fromLatin1(piece));
    return 0;
}
