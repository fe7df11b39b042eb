// The weather layer against a local HTTP service: the values of an answer, failures that keep
// the last good values and say so once per run of failures.
#include "StandFakes.h"
#include "WeatherFixture.h"
#include "support/Printers.h"

#include "common/Notifier.h"
#include "session/TestProtocol.h"
#include "teststand/Correction.h"
#include "teststand/StandCycle.h"
#include "teststand/WeatherClient.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::stand;

TEST(Weather, ParsesTheCurrentValues)
{
    const auto data = ParseWeatherJson(R"({"current":{"temperature_2m":-3.5,"relative_humidity_2m":81,"surface_pressure":1002.4}})");
    ASSERT_TRUE(data);
    EXPECT_DOUBLE_EQ(data->pressureMbar, 1002.4);
    EXPECT_DOUBLE_EQ(data->temperatureC, -3.5);
    EXPECT_DOUBLE_EQ(data->humidityPercent, 81);
    for (const char* bad : {R"({"current":{"temperature_2m":1,"relative_humidity_2m":2}})",
                            R"({"current":{"temperature_2m":1,"relative_humidity_2m":2,"surface_pressure":0}})",
                            R"({"current":{"temperature_2m":"x","relative_humidity_2m":2,"surface_pressure":990}})",
                            R"({"error":true,"reason":"x"})", "not json", ""})
        EXPECT_FALSE(ParseWeatherJson(bad)) << bad;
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
    test::WeatherFixture service;
    WeatherClient client;
    client.SetSource(service.Url(), 52.52, 13.41);
    TestProtocol protocol;
    StandProtocol stand(protocol);
    RecordingNotifier notifier;
    test::FakeStandEcu ecu;
    test::FakeInstruments meters;
    StandCycle cycle(ecu, meters, stand, notifier, &client);
    QSignalSpy fetched(&client, &WeatherClient::Fetched);

    cycle.Load(); // fetches
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientPressure).value(), 997.2);
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientTemp).value(), 21.3);
    EXPECT_EQ(LocaleNumber(cycle.Inputs().ambientHumidity).value(), 40);

    service.status = 503;
    for (int n = 0; n < 3; ++n) {
        cycle.Get_Weather();
        ASSERT_TRUE(fetched.wait(5000));
    }
    EXPECT_EQ(notifier.messages, QStringList{"Wetterdaten nicht abgerufen!"});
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
    EXPECT_EQ(notifier.messages.size(), 2);
}
