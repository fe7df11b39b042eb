// The test-stand instruments: the force and pressure meters' lines (framed and signed-text
// forms) and the torque sensor's four bytes, decoded alone and as read from their lines.
//
// Input: up to three streams separated by 0x1F (force meter, pressure meter, torque sensor);
// within a stream, 0x1E separates what arrives at one time.
#include "fuzz/FuzzSupport.h"

#include "teststand/InstrumentDecode.h"
#include "teststand/StandInstruments.h"

#include <QRegularExpression>
#include <cmath>
#include <utility>

using namespace corvane;
using namespace corvane::stand;

namespace {

void CheckReading(const std::optional<float>& value)
{
    if (value)
        FUZZ_CHECK(std::isfinite(*value));
}

void DecodeEveryLine(const QByteArray& stream)
{
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n\x1e]"));
    for (const QString& text : QString::fromLatin1(stream).split(lineEnd)) {
        const QByteArray line = text.toLatin1();
        CheckReading(DecodeFramedForce(line));
        CheckReading(DecodeFramedPressure(line));
        CheckReading(DecodeNewForce(line));
    }
    for (qsizetype i = 0; i + 4 <= stream.size(); i += 4)
        CheckReading(DecodeTorqueBytes(stream.mid(i, 4)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QList<QByteArray> streams = fuzz::Pieces(data, size, '\x1f');
    while (streams.size() < 3)
        streams.append(QByteArray());
    for (const QByteArray& stream : streams)
        DecodeEveryLine(stream);

    // Each meter's line streams the pieces of its part of the input; writes go nowhere.
    test::ScriptedPort force, pressure, torque;
    for (auto [port, stream] : {std::pair{&force, streams[0]}, {&pressure, streams[1]}, {&torque, streams[2]}}) {
        port->stream = stream.split('\x1e');
        port->silent = true;
    }
    StandInstruments instruments(force, pressure, torque);
    instruments.SetTimings({0, 0});
    instruments.OpenForceComPort(2);
    instruments.OpenPressureComPort(3);
    instruments.OpenTorqueComPort(4);
    CheckReading(instruments.GetForce());
    CheckReading(instruments.GetNewForce());
    CheckReading(instruments.GetPressure());
    CheckReading(instruments.GetTorque());
    const InstrumentSource::Readings readings = instruments.Measure(true, true, streams[0].size() % 2 == 0, true);
    CheckReading(readings.pressure);
    CheckReading(readings.force);
    CheckReading(readings.torque);
    return 0;
}
