// corvane-cli test-stand commands:
//   stand read [--force DEV [--new-force]] [--pressure DEV] [--torque DEV] [--count N] [--interval MS]
//   stand csv PROTOCOL.log
//   stand plot PROTOCOL.log OUT.png|OUT.pdf
//   weather [--url URL] [--lat L --lon L]
// Both end within a moment of SIGINT or SIGTERM, in every phase, through their normal close.
#include "cli/CliCommand.h"
#include "cli/ExchangeWatch.h"

#include "common/SettingsStore.h"
#include "common/TextFile.h"
#include "link/CommandChannel.h"
#include "link/PortDiagnosis.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "session/AppContext.h"
#include "teststand/ProtocolCsv.h"
#include "teststand/StandInstruments.h"
#include "teststand/StandSettings.h"
#include "teststand/WeatherClient.h"
#include "teststand/ui/ThrustChart.h"

#include <QApplication>
#include <QFileInfo>

#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QTime>
#include <QTimer>
#include <cmath>

namespace corvane::cli {
namespace {

// Waits, or less when the command is stopped. False when it was stopped.
bool WaitMs(int ms, const ExchangeWatch& watch)
{
    // This early return covers a stop that came before the wait, because the Stopping connection
    // below would miss a signal that was already emitted.
    if (watch.Stopped())
        return false;
    QEventLoop loop;
    // The loop ends at whichever comes first, the timer or Stopping. The return then rechecks
    // Stopped, so a plain timeout gives true.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(&watch, &ExchangeWatch::Stopping, &loop, &QEventLoop::quit);
    loop.exec();
    return !watch.Stopped();
}

QString Field(std::optional<float> value, int decimals)
{
    // A missing reading gives an empty field, which keeps the CSV columns in place. For example,
    // 12.345 with 1 decimal gives "12.3".
    return value ? QString::number(double(*value), 'f', decimals) : QString();
}

// A saved protocol read whole, or why it was not (said on stderr under `command`).
std::optional<stand::ProtocolCsv> ReadProtocol(const QString& command, const QString& path)
{
    QTextStream err(stderr);
    constexpr qint64 kLongestProtocol = 16 * 1024 * 1024; // 1001 rows are far less
    QFile file(path);
    // Opening and the size check share one message. isOpen() tells which one failed: if the file
    // is open it was too large, otherwise the open error is shown.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLongestProtocol) {
        err << command << ": cannot read " << path
            << (file.isOpen() ? QStringLiteral(": larger than a protocol can be") : QStringLiteral(": ") + file.errorString())
            << Qt::endl;
        return std::nullopt;
    }
    // The file is read up to the cap and decoded as Windows-1252 before it is turned into CSV.
    return stand::ProtocolToCsv(DecodeWindows1252(file.read(kLongestProtocol)));
}

// On stderr: the columns the chart needs that the protocol lacks, and a protocol without rows.
int ReportProtocolGaps(const QString& command, const QString& path, const stand::ProtocolCsv& csv)
{
    QTextStream err(stderr);
    // Missing chart columns are only warned about; the exit code depends on the row count alone.
    if (!csv.chartMissing.isEmpty())
        err << command << ": the thrust chart needs columns the protocol lacks: "
            << csv.chartMissing.join(QStringLiteral(", ")) << Qt::endl;
    // A protocol with no rows returns kDifferences, even though the CSV or chart has already been
    // written.
    if (csv.rows == 0) {
        err << command << ": no rows in " << path << Qt::endl;
        return kDifferences;
    }
    return kOk;
}

// The rows of a saved protocol as CSV on stdout; on stderr, the columns the thrust chart needs
// that the protocol lacks. No display, no instruments.
int RunStandCsv(const QStringList& args)
{
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: stand csv PROTOCOL.log" << Qt::endl;
        return kUsage;
    }
    const std::optional<stand::ProtocolCsv> csv = ReadProtocol(QStringLiteral("stand csv"), args[1]);
    if (!csv)
        return kUsage;
    QFile out;
    // Any CSV is written to stdout through a QFile opened on stdout. A negative write count means
    // failure and gives kNoGoodAnswer.
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(csv->text.toUtf8()) < 0) {
        err << "stand csv: cannot write the CSV" << Qt::endl;
        return kNoGoodAnswer;
    }
    // The CSV is flushed to stdout before the gap report goes to stderr.
    out.flush();
    return ReportProtocolGaps(QStringLiteral("stand csv"), args[1], *csv);
}

// The thrust chart of a saved protocol as a PNG or PDF; on stderr, the columns the chart needs
// that the protocol lacks. No display (the offscreen platform), no instruments.
int RunStandPlot(const QStringList& args)
{
    QTextStream err(stderr);
    // args.value(2) is empty when the output path is missing, so its suffix is empty and the check
    // below reports usage.
    const QString suffix = QFileInfo(args.value(2)).suffix().toLower();
    if (args.size() != 3 || (suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))) {
        err << "usage: stand plot PROTOCOL.log OUT.png|OUT.pdf" << Qt::endl;
        return kUsage;
    }
    // Drawing needs a QApplication; a bare QCoreApplication is refused before the protocol is
    // read.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        err << "stand plot: cannot draw: corvane-cli started without its drawing support" << Qt::endl;
        return kUsage;
    }
    const std::optional<stand::ProtocolCsv> csv = ReadProtocol(QStringLiteral("stand plot"), args[1]);
    if (!csv)
        return kUsage;
    const bool pdf = suffix == QLatin1String("pdf");
    // The protocol does not hold the rated thrust: the chart goes without its line.
    const QString error = SaveThrustChart(csv->values, 0, args[2], pdf ? QSize(842, 595) : QSize(1600, 900), pdf);
    if (!error.isEmpty()) {
        err << "stand plot: " << error << Qt::endl;
        return kUsage;
    }
    return ReportProtocolGaps(QStringLiteral("stand plot"), args[1], *csv);
}

int RunStandRead(AppContext& context, const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage = QStringLiteral(
        "usage: stand read [--force DEV [--new-force]] [--pressure DEV] [--torque DEV] [--count N] [--interval MS]");
    // csv and plot arrive here because they are registered under "stand". args still begins with
    // the subcommand word, which is why RunStandCsv expects exactly two words.
    if (args.value(0) == QLatin1String("csv"))
        return RunStandCsv(args);
    if (args.value(0) == QLatin1String("plot"))
        return RunStandPlot(args);
    if (args.value(0) != QLatin1String("read")) {
        err << usage << Qt::endl;
        return kUsage;
    }
    QString force, pressure, torque;
    bool newForce = false;
    int count = 1;
    // By default one row is read, so no wait happens. The interval default comes from the
    // channel's timing.
    int intervalMs = context.channel.Timing().cliStandReadIntervalMs;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // An option given as the last word has no value, so it falls to the else branch and usage.
        // --new-force is the only option that takes no value.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--new-force")) {
            newForce = true;
        } else if (arg == QLatin1String("--force") && hasValue) {
            force = args[++i];
        } else if (arg == QLatin1String("--pressure") && hasValue) {
            pressure = args[++i];
        } else if (arg == QLatin1String("--torque") && hasValue) {
            torque = args[++i];
        } else if ((arg == QLatin1String("--count") || arg == QLatin1String("--interval")) && hasValue) {
            bool ok = false;
            const int value = args[++i].toInt(&ok);
            // For example, "--count 0" or "--interval abc" are refused with this message.
            if (!ok || value < 1) {
                err << "stand read: " << arg << " needs a whole number above 0" << Qt::endl;
                return kUsage;
            }
            (arg == QLatin1String("--count") ? count : intervalMs) = value;
        } else {
            err << usage << Qt::endl;
            return kUsage;
        }
    }
    if (force.isEmpty() && pressure.isEmpty() && torque.isEmpty()) {
        err << "stand read: name at least one instrument (--force, --pressure, --torque)" << Qt::endl;
        return kUsage;
    }
    if (newForce && force.isEmpty()) {
        err << "stand read: --new-force goes with --force" << Qt::endl;
        return kUsage;
    }

    // The devices as port numbers 1..3 of a map of this command's own.
    PortMap map;
    // The three ports share this map. SetOverride ties port 1, 2 or 3 to the named device, so
    // Open(m.port) opens that device.
    QtSerialPort forcePort(map), pressurePort(map), torquePort(map);
    stand::StandInstruments instruments(forcePort, pressurePort, torquePort);
    const stand::StandSettings settings = stand::StandSettings::Load(context.settings);
    instruments.SetTimings({settings.lineTimeoutMs, settings.torqueTimeoutMs});
    instruments.SetNewForceMeter(newForce);
    struct Meter {
        const char* name;
        QString device;
        int port;
        SerialPort* serial;
        int failed = 0;
    } meters[] = {{"force meter", force, 1, &forcePort}, {"pressure meter", pressure, 2, &pressurePort},
                  {"torque sensor", torque, 3, &torquePort}};
    // Meters are opened in the order force, pressure, torque. The first one that fails to open
    // ends the command with kUsage, and the advice is left out when permission was denied.
    for (Meter& m : meters) {
        if (m.device.isEmpty())
            continue;
        map.SetOverride(m.port, m.device);
        if (!m.serial->Open(m.port, stand::kInstrumentBaud)) {
            const PortDiagnosis why = DiagnoseOpen(*m.serial);
            err << "stand read: cannot open the " << m.name << " at " << m.device << ": " << why.Reason()
                << Qt::endl;
            if (why.error != PortError::PermissionDenied && !why.Advice().isEmpty())
                err << "  " << why.Advice() << Qt::endl;
            return kUsage;
        }
        // Bytes already waiting on the line are dropped, so the first read sees only new output.
        m.serial->DiscardInput();
    }

    // A stop signal ends the read under way at once and starts no further one.
    ExchangeWatch watch(context.channel);
    QObject::connect(&watch, &ExchangeWatch::Stopping, &instruments, &stand::StandInstruments::Abort);
    out << "time,force_N,pressure,torque_Nm" << Qt::endl;
    int rows = 0;
    // rows counts only completed rows. Every row but the first waits intervalMs first, and a stop
    // during that wait leaves rows at the number already printed.
    for (; rows < count; ++rows) {
        if (rows > 0 && !WaitMs(intervalMs, watch))
            break;
        // A meter without a device is skipped, and so is every read after a stop, which keeps the
        // rest of a cut row from going on the line.
        const auto read = [&](const Meter& m, auto get) -> std::optional<float> {
            if (m.device.isEmpty() || watch.Stopped())
                return std::nullopt;
            return get();
        };
        // The three reads run one after another: force (new or old meter per --new-force), then
        // pressure, then torque.
        const std::optional<float> values[] = {
            read(meters[0], [&] { return newForce ? instruments.GetNewForce() : instruments.GetForce(); }),
            read(meters[1], [&] { return instruments.GetPressure(); }),
            read(meters[2], [&] { return instruments.GetTorque(); }),
        };
        if (watch.Stopped())
            break; // the row the signal cut short is neither printed nor counted
        // Each named meter that gave no value in this row gets one more failure.
        for (int k = 0; k < 3; ++k)
            if (!meters[k].device.isEmpty() && !values[k])
                ++meters[k].failed;
        const auto& [f, p, t] = values;
        // For example, with pressure not named and torque 0.12345, a row reads
        // "12:03:04.567,12.3,,0.1235".
        out << QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) << ',' << Field(f, 1) << ',' << Field(p, 1)
            << ',' << Field(t, 4) << Qt::endl;
    }
    bool anyFailed = false;
    for (const Meter& m : meters) {
        if (m.failed == 0)
            continue;
        anyFailed = true;
        // When every row of a meter failed, a different message is printed, since the meter may be
        // silent or in another format.
        if (m.failed == rows)
            err << "stand read: the " << m.name << " gave no reading in " << rows << " reads (silent, or lines not in its format)" << Qt::endl;
        else
            err << "stand read: " << m.failed << " of " << rows << " reads of the " << m.name << " gave no reading"
                << Qt::endl;
    }
    // A stop outranks meter failures: it returns kNoGoodAnswer, after the failures have been
    // reported.
    if (watch.Stopped()) {
        err << "stand read: " << watch.StopReason() << " after " << rows << " of " << count << " rows" << Qt::endl;
        return kNoGoodAnswer;
    }
    return anyFailed ? kTimeout : kOk;
}

int RunWeather(AppContext& context, const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage = QStringLiteral("usage: weather [--url URL] [--lat L --lon L]");
    stand::StandSettings settings = stand::StandSettings::Load(context.settings);
    std::optional<double> latitude, longitude;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Every option takes a value, so any last word, whatever it is, is a usage error.
        if (i + 1 >= args.size()) {
            err << usage << Qt::endl;
            return kUsage;
        }
        if (arg == QLatin1String("--url")) {
            settings.weatherUrl = args[++i];
        } else if (arg == QLatin1String("--lat") || arg == QLatin1String("--lon")) {
            bool ok = false;
            const double value = args[++i].toDouble(&ok);
            // Latitude is limited to ±90 and longitude to ±180. For example, "--lat 91" is refused
            // and "--lon -180" is accepted; isfinite refuses inf and nan.
            const double limit = arg == QLatin1String("--lat") ? 90 : 180;
            if (!ok || !std::isfinite(value) || std::fabs(value) > limit) {
                err << "weather: " << arg << " needs a number from " << -limit << " to " << limit << Qt::endl;
                return kUsage;
            }
            (arg == QLatin1String("--lat") ? latitude : longitude) = value;
        } else {
            err << usage << Qt::endl;
            return kUsage;
        }
    }
    // Only one of the two coordinates is refused.
    if (latitude.has_value() != longitude.has_value()) {
        err << "weather: --lat and --lon go together" << Qt::endl;
        return kUsage;
    }
    // A place given on the command line replaces the saved one; otherwise the place from the
    // settings is kept.
    if (latitude)
        settings.place = stand::WeatherPlace{*latitude, *longitude};
    if (!settings.place) {
        err << "weather: no place set. Give the stand's place with --lat L --lon L, or keep it in the settings "
               "([TestStand] Latitude and Longitude; the test stand window's \"Ambient values...\" button sets them)."
            << Qt::endl;
        return kUsage;
    }
    // The check runs after any --url override, so a URL given on the command line is checked too.
    if (!stand::IsWeatherUrl(QUrl(settings.weatherUrl))) {
        err << "weather: the weather URL is not an http(s) address: " << settings.weatherUrl << Qt::endl;
        return kUsage;
    }
    stand::WeatherClient client;
    client.SetSource(settings.weatherUrl, settings.place);
    client.SetTimeoutMs(settings.weatherTimeoutMs);
    // A stop signal ends the fetch at once.
    ExchangeWatch watch(context.channel);
    // A stop after this point calls Abort with the stop's reason; a stop already seen returns at
    // once below.
    QObject::connect(&watch, &ExchangeWatch::Stopping, &client, [&] { client.Abort(watch.StopReason()); });
    if (watch.Stopped())
        return kNoGoodAnswer;
    std::optional<stand::WeatherData> data;
    QEventLoop loop;
    // The loop ends when Fetched arrives. data stays empty when no weather data came back.
    QObject::connect(&client, &stand::WeatherClient::Fetched, &loop, [&](std::optional<stand::WeatherData> d) {
        data = d;
        loop.quit();
    });
    client.Fetch();
    loop.exec();
    if (!data) {
        err << "Wetterdaten nicht abgerufen! (" << client.LastError() << ")" << Qt::endl;
        return kTimeout;
    }
    out << "pressure_mbar,temperature_C,humidity_percent" << Qt::endl;
    // Pressure and temperature use one decimal, humidity none.
    out << QString::number(data->pressureMbar, 'f', 1) << ',' << QString::number(data->temperatureC, 'f', 1) << ','
        << QString::number(data->humidityPercent, 'f', 0) << Qt::endl;
    return kOk;
}

// The predicate at the end is true only for the plot subcommand.
const Registrar standReg{{QStringLiteral("stand"),
                          QStringLiteral("stand read [--force DEV [--new-force]] [--pressure DEV] [--torque DEV] [--count N] "
                                         "[--interval MS] | stand csv PROTOCOL.log | stand plot PROTOCOL.log OUT.png|OUT.pdf"),
                          QStringLiteral("Read the test-stand instruments as CSV (time, force N, pressure, torque N·m), "
                                         "a saved test protocol's rows as CSV, or its thrust chart as a picture."),
                          RunStandRead, [](const QStringList& args) { return args.value(0) == QLatin1String("plot"); }}};
const Registrar weatherReg{{QStringLiteral("weather"), QStringLiteral("weather [--url URL] [--lat L --lon L]"),
                            QStringLiteral("Fetch the ambient pressure, temperature and humidity at the stand."), RunWeather}};

} // namespace
} // namespace corvane::cli
