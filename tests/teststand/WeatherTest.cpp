// The weather layer against a local HTTP service: the values of an answer, failures that keep
// the last good values and say so once per run of failures.
#include "support/StandFakes.h"
#include "support/WeatherFixture.h"
#include "support/Printers.h"

#include "common/Notifier.h"
#include "session/TestProtocol.h"
#include "teststand/Correction.h"
#include "teststand/StandCycle.h"
#include "teststand/StandPrint.h"
#include "teststand/WeatherClient.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;

namespace {

// A stand cycle whose weather comes from a local service, for the given place.
struct WeatherStand {
    explicit WeatherStand(std::optional<WeatherPlace> place) { client.SetSource(service.Url(), place); }
    test::WeatherFixture service;
    WeatherClient client;
    TestProtocol protocol;
    StandProtocol stand{protocol};
    RecordingNotifier notifier;
    test::FakeStandEcu ecu;
    test::FakeInstruments meters;
    StandCycle cycle{ecu, meters, stand, notifier, &client};
    QSignalSpy fetched{&client, &WeatherClient::Fetched};
};

} // namespace

TEST(Weather, ParsesTheCurrentValues)
{
    const auto data = ParseWeatherJson(R"({"current":{"temperature_2m":-3.5,"relative_humidity_2m":81,"surface_pressure":1002.4}})");
    ASSERT_TRUE(data);
    EXPECT_DOUBLE_EQ(data->pressureMbar, 1002.4);
    EXPECT_DOUBLE_EQ(data->temperatureC, -3.5);
    EXPECT_DOUBLE_EQ(data->humidityPercent, 81);
    // Each bound itself is still air a stand can have.
    EXPECT_TRUE(ParseWeatherJson(R"({"current":{"temperature_2m":-60,"relative_humidity_2m":100,"surface_pressure":300}})"));
    EXPECT_TRUE(ParseWeatherJson(R"({"current":{"temperature_2m":60,"relative_humidity_2m":0,"surface_pressure":1100}})"));
    struct Bad {
        const char* json;
        const char* why;
    };
    const Bad cases[] = {
        {R"({"current":{"temperature_2m":1,"relative_humidity_2m":2}})", "gave no pressure"},
        {R"({"current":{"temperature_2m":1,"relative_humidity_2m":2,"surface_pressure":0}})", "implausible pressure: 0 mbar"},
        {R"({"current":{"temperature_2m":1,"relative_humidity_2m":2,"surface_pressure":1e308}})", "implausible pressure: 1e+308 mbar"},
        {R"({"current":{"temperature_2m":1,"relative_humidity_2m":2,"surface_pressure":299.9}})", "implausible pressure"},
        {R"({"current":{"temperature_2m":-500,"relative_humidity_2m":2,"surface_pressure":990}})", "implausible temperature: -500"},
        {R"({"current":{"temperature_2m":60.1,"relative_humidity_2m":2,"surface_pressure":990}})", "implausible temperature"},
        {R"({"current":{"temperature_2m":1,"relative_humidity_2m":900,"surface_pressure":990}})", "implausible humidity: 900 %"},
        {R"({"current":{"temperature_2m":1,"relative_humidity_2m":-1,"surface_pressure":990}})", "implausible humidity"},
        {R"({"current":{"temperature_2m":"x","relative_humidity_2m":2,"surface_pressure":990}})", "gave no temperature"},
        {R"({"error":true,"reason":"x"})", "gave no pressure"},
        {"not json", "not JSON"},
        {"", "not JSON"},
    };
    for (const Bad& c : cases) {
        QString why;
        EXPECT_FALSE(ParseWeatherJson(c.json, &why)) << c.json;
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << c.json << ": " << why.toStdString();
    }
}

// The time-out bounds the whole fetch, not the quiet time between bytes, and the answer is
// capped: a trickling or endless answer fails with its reason.
TEST(Weather, WholeFetchBoundedInTimeAndSize)
{
    struct Case {
        const char* what;
        std::function<void(test::WeatherFixture&)> set;
        int timeoutMs;
        const char* why;
    };
    const Case cases[] = {
        {"one byte every 20 ms", [](test::WeatherFixture& s) { s.trickleMs = 20; }, 300, "no complete answer within 0.3 s"},
        {"a body without end", [](test::WeatherFixture& s) { s.endless = true; }, 20000, "larger than 64 kB"},
        {"silent", [](test::WeatherFixture& s) { s.silent = true; }, 300, "no complete answer within 0.3 s"},
        {"implausible", [](test::WeatherFixture& s) { s.body = R"({"current":{"temperature_2m":21,"relative_humidity_2m":40,"surface_pressure":1e308}})"; },
         5000, "implausible pressure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WeatherFixture service;
        c.set(service);
        WeatherClient client;
        client.SetSource(service.Url(), 48.1, 11.58);
        client.SetTimeoutMs(c.timeoutMs);
        QSignalSpy fetched(&client, &WeatherClient::Fetched);
        client.Fetch();
        ASSERT_TRUE(fetched.wait(c.timeoutMs + 10000));
        EXPECT_FALSE(fetched[0][0].value<std::optional<WeatherData>>());
        EXPECT_TRUE(client.LastError().contains(QLatin1String(c.why))) << client.LastError().toStdString();
    }
}

TEST(Weather, NoPlaceNoFetch)
{
    test::WeatherFixture service;
    WeatherClient client;
    client.SetSource(service.Url(), std::nullopt);
    QSignalSpy fetched(&client, &WeatherClient::Fetched);
    client.Fetch();
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_FALSE(fetched[0][0].value<std::optional<WeatherData>>());
    EXPECT_EQ(client.LastError(), "no place set");
    EXPECT_TRUE(service.requests.isEmpty());
}

TEST(Weather, FetchFromTheService)
{
    test::WeatherFixture service;
    WeatherClient client;
    client.SetSource(service.Url(), 48.1, 11.58);
    QSignalSpy fetched(&client, &WeatherClient::Fetched);
    client.Fetch();
    client.Fetch(); // one fetch at a time
    ASSERT_TRUE(fetched.wait(5000));
    const auto data = fetched[0][0].value<std::optional<WeatherData>>();
    ASSERT_TRUE(data);
    EXPECT_DOUBLE_EQ(data->pressureMbar, 997.2);
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_EQ(service.requests[0],
              "GET /v1/forecast?latitude=48.1000&longitude=11.5800&current=temperature_2m,relative_humidity_2m,"
              "surface_pressure HTTP/1.1");

    // A silent service ends with the time-out, not with a frozen window.
    service.silent = true;
    client.SetTimeoutMs(200);
    client.Fetch();
    ASSERT_TRUE(fetched.wait(3000));
    EXPECT_FALSE(fetched[1][0].value<std::optional<WeatherData>>());
}

TEST(Weather, FailuresKeepTheLastValuesAndSaySoOnce)
{
    WeatherStand rig(WeatherPlace{52.52, 13.41});
    auto& [service, client, protocol, stand, notifier, ecu, meters, cycle, fetched] = rig;

    cycle.Load(); // fetches
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientPressure).value(), 997.2);
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientTemp).value(), 21.3);
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientHumidity).value(), 40);

    // Said as a notice the window shows without a modal box: the fetch may end while a tick
    // waits for the ECU, and a box there would hold up every tick until OK.
    QSignalSpy notices(&cycle, &StandCycle::Notice);
    service.status = 503;
    for (int n = 0; n < 3; ++n) {
        cycle.Get_Weather();
        ASSERT_TRUE(fetched.wait(5000));
    }
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), "Wetterdaten nicht abgerufen!");
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(cycle.Display().weatherStatus.startsWith("Wetterdaten nicht abgerufen!"));
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientPressure).value(), 997.2);
    cycle.TurbineUpdateTick();
    cycle.ProcessTick();
    ASSERT_TRUE(cycle.CurrentIsaFactor());
    EXPECT_NEAR(*cycle.CurrentIsaFactor(), (1013.25 / 997.2) * (294.3 / 288), 1e-6);

    // Good again, then failing again: a new run of failures says it once more.
    service.status = 200;
    cycle.Get_Weather();
    ASSERT_TRUE(fetched.wait(5000));
    service.body = "{}";
    cycle.Get_Weather();
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(notices.count(), 2);
}

// No built-in place: without one nothing is fetched and nothing says a fetch failed; the
// source of the values in use is shown and printed.
TEST(Weather, AmbientSourceFollowsWhereTheValuesComeFrom)
{
    WeatherStand rig(std::nullopt);
    auto& [service, client, protocol, stand, notifier, ecu, meters, cycle, fetched] = rig;

    cycle.Load();
    for (int n = 0; n < 3002; ++n) // past the periodic refresh
        cycle.ProcessTick();
    QCoreApplication::processEvents(); // a refused fetch would be told on the next turn
    EXPECT_EQ(fetched.count(), 0);
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_EQ(cycle.Display().weatherStatus, "");
    EXPECT_EQ(cycle.Display().ambientSource, "none: no place set");
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientPressure).value(), 997);
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientTemp).value(), 21);
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientHumidity).value(), 40);

    cycle.SetAmbientByHand(LocaleText(15), LocaleText(1013.25), LocaleText(55));
    EXPECT_EQ(cycle.Display().ambientSource, "typed by hand");
    cycle.TurbineUpdateTick();
    cycle.ProcessTick();
    EXPECT_NEAR(cycle.CurrentIsaFactor().value_or(0), 1.0, 1e-9);

    client.SetSource(service.Url(), 48.1, 11.58);
    cycle.Get_Weather();
    ASSERT_TRUE(fetched.wait(5000));
    const QString source = cycle.Display().ambientSource;
    EXPECT_TRUE(source.startsWith("fetched ") && source.endsWith(" for 48.1000, 11.5800")) << source.toStdString();
    // A failed fetch keeps the values, and with them their source.
    service.status = 503;
    cycle.Get_Weather();
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(cycle.Display().ambientSource, source);

    PrintValues v;
    v.ambientSource = source;
    const QStringList lines = ReportAmbientLines(v);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Ambient values: \t" + source);
    EXPECT_TRUE(lines[6].startsWith("ECU: "));
}
