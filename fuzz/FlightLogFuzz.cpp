// A flight log file (*.log) as the program loads it: the bytes told apart from a test
// protocol, decoded, split into header and samples, turned into the graph tracks and the CSV
// export, and written back.
//
// Input: the bytes of a *.log file.
#include "fuzz/FuzzSupport.h"

#include "flightlog/GraphData.h"
#include "flightlog/LogFile.h"

#include <cmath>

using namespace corvane;

namespace {

bool IsAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

void CheckAxis(const GraphAxis& axis, int samples)
{
    FUZZ_CHECK(std::isfinite(axis.yMin) && std::isfinite(axis.yMax));
    FUZZ_CHECK(axis.yMin < axis.yMax);
    for (const GraphTrack& track : axis.tracks) {
        FUZZ_CHECK(track.x.size() == track.y.size());
        FUZZ_CHECK(track.x.size() <= samples);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IsTestProtocol(bytes);
    const FlightLogData log = ParseLogFile(bytes);
    for (const QString& sample : log.samples) {
        FUZZ_CHECK(!sample.isEmpty());
        FUZZ_CHECK(!sample.contains(u'\r') && !sample.contains(u'\n'));
        FUZZ_CHECK(std::isfinite(SampleValue(sample, 1)));
    }

    // Saved and loaded again, a log is the same log (the encoding aside: only plain ASCII
    // reads back byte for byte whatever the decoder guesses).
    if (IsAscii(bytes))
        FUZZ_CHECK(ParseLogFile(LogFileBytes(log)) == log);

    // Every line is either a row of the export or counted as skipped, never both.
    int skipped = -1;
    const QString csv = LogCsv(log, &skipped);
    FUZZ_CHECK(skipped >= 0 && skipped <= log.samples.size());
    FUZZ_CHECK(csv.count(QStringLiteral("\r\n")) == 2 + log.samples.size() - skipped);

    if (auto graph = OverviewGraph(log.samples)) {
        FUZZ_CHECK(graph->sampleCount == log.samples.size());
        FUZZ_CHECK(std::isfinite(graph->xMax));
        for (int sel = 0; sel < 2; ++sel)
            for (GraphPair pair : kAllPairs) {
                ShowPair(*graph, log.samples, pair, sel);
                CheckAxis(graph->axes[sel], log.samples.size());
            }
    }
    return 0;
}
