/*
 * Writes live ECU samples as CSV lines. RunLiveCsv writes the header and then asks LiveCsvSampler
 * for a row at a fixed interval. The sampler sends RAC first and, only when that reply decodes,
 * the extra reads for the ACS or non-ACS layout. LiveCsvRow then turns the reads into columns in
 * the order LiveCsvHeader names. A sample whose RAC read fails counts as failed and writes
 * nothing.
 */
#include "live/LiveCsv.h"

#include "common/NumberText.h"
#include "link/CommandChannel.h"
#include "live/LiveFormat.h"

#include <QElapsedTimer>

namespace corvane {

namespace {

// Quotes a field only when it holds a comma or a quote, doubling inner quotes: a"b,c becomes
// "a""b,c".
QString CsvText(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString LiveCsvHeader(bool acs)
{
    QStringList columns = {QStringLiteral("time"), QStringLiteral("rpm"), QStringLiteral("egt"), QStringLiteral("pump"),
                           QStringLiteral("state"), QStringLiteral("state_name"), QStringLiteral("throttle")};
    if (acs)
        columns << QStringLiteral("air_speed") << QStringLiteral("air_speed_set") << QStringLiteral("distance")
                << QStringLiteral("fuel_flow") << QStringLiteral("fuel_rest") << QStringLiteral("set_rpm")
                << QStringLiteral("battery") << QStringLiteral("run_time");
    else
        columns << QStringLiteral("air_speed") << QStringLiteral("battery");
    return columns.join(u',');
}

QString LiveCsvRow(double seconds, bool acs, const LiveCsvReads& reads)
{
    // Without RAC there is no row at all; RunLiveCsv counts the empty string as a failed sample.
    if (!reads.rac)
        return QString();
    const RacValues& rac = *reads.rac;
    QStringList columns = {FormatPattern(seconds, QStringLiteral("0.000")), GeneralNumber(rac.rpm),
                           GeneralNumber(rac.egt), GeneralNumber(rac.pump), GeneralNumber(rac.state),
                           CsvText(StateName(StateIndex(rac.state))), GeneralNumber(rac.throttle)};
    // A field the reply did not carry leaves its column empty, as a failed read does.
    const auto value = [](const std::optional<Reply>& reply, int field) {
        return reply ? reply->RecValue(field) : std::nullopt;
    };
    const auto add = [&](const std::optional<Reply>& reply, const QList<int>& fields) {
        for (int field : fields) {
            const std::optional<double> number = value(reply, field);
            columns << (number ? GeneralNumber(*number) : QString());
        }
    };
    if (acs) {
        // The ACS layout takes fields 3 to 5 of RAI and 3 to 7 of RFI, the eight columns after
        // throttle in header order.
        add(reads.rai, {3, 4, 5});
        add(reads.rfi, {3, 4, 5, 6, 7});
    } else {
        // The non-ACS layout takes RSS field 5 for air_speed and RSY field 5, converted by
        // RsyBatteryVolts, for battery.
        add(reads.rss, {5});
        const std::optional<double> count = value(reads.rsy, 5);
        columns << (count ? GeneralNumber(RsyBatteryVolts(*count)) : QString());
    }
    return columns.join(u',');
}

std::optional<Reply> LiveCsvSampler::Read(const QString& command)
{
    const Reply reply = channel_.SendCommand(command);
    // A reply that is not Good becomes nullopt, which leaves its columns empty in the row.
    if (!reply.Good())
        return std::nullopt;
    return reply;
}

QString LiveCsvSampler::Sample(double seconds)
{
    LiveCsvReads reads;
    reads.rac = DecodeRacReply(channel_.SendCommand(QStringLiteral("1,RAC,1")));
    if (!reads.rac)
        return QString();
    if (acs_) {
        reads.rai = Read(QStringLiteral("1,RAI,0"));
        reads.rfi = Read(QStringLiteral("1,RFI,0"));
    } else {
        reads.rss = Read(QStringLiteral("1,RSS,0"));
        reads.rsy = Read(QStringLiteral("1,RSY,0"));
    }
    return LiveCsvRow(seconds, acs_, reads);
}

LiveCsvResult RunLiveCsv(CommandChannel& channel, bool acs, int count, int intervalMs,
                         const std::function<void(const QString& line)>& write, const std::function<bool()>& stop)
{
    LiveCsvSampler sampler(channel, acs);
    LiveCsvResult result;
    write(sampler.Header());
    QElapsedTimer clock;
    clock.start();
    // A count of zero or less keeps sampling until stop returns true.
    for (int n = 0; count <= 0 || n < count; ++n) {
        if (stop && stop())
            break;
        // Samples keep their cadence; one that ran late is followed at once by the next.
        const qint64 due = qint64(n) * intervalMs;
        // For example, with a 200 ms interval sample 3 is due at 600 ms: at 550 elapsed it waits
        // 50 ms, at 650 it samples at once. A single wait is capped at 30000 ms.
        const qint64 wait = due - clock.elapsed();
        if (wait > 0)
            channel.WaitMs(int(std::min<qint64>(wait, 30000)));
        // The time column is the elapsed time when sampling starts, not the due time.
        const QString row = sampler.Sample(clock.elapsed() / 1000.0);
        if (row.isEmpty()) {
            ++result.failed;
            // A failed sample still uses up n, so count limits attempts rather than rows written.
            continue;
        }
        ++result.rows;
        write(row);
    }
    return result;
}

} // namespace corvane
