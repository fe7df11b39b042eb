#pragma once
// The ambient values at the stand from a weather service over HTTP: surface pressure (hPa =
// mbar; the engine breathes the air at the stand, not sea-level air), air temperature (°C) and
// relative humidity (%). By default the Open-Meteo forecast API:
//   GET <url>?latitude=<lat>&longitude=<lon>&current=temperature_2m,relative_humidity_2m,surface_pressure
//   -> {"current": {"temperature_2m": 21.3, "relative_humidity_2m": 40, "surface_pressure": 997.2, ...}}
// The fetch is asynchronous and bounded as a whole: its time-out covers everything from the
// request to the last byte, and the answer may not pass kMaxWeatherAnswer bytes. The window
// never waits for the network.
#include "teststand/StandSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane::stand {

struct WeatherData {
    double pressureMbar = 0;
    double temperatureC = 0;
    double humidityPercent = 0;
};

constexpr qint64 kMaxWeatherAnswer = 64 * 1024;

// The three values of an answer; nothing, with the reason in *why, when one is missing, not a
// number, or outside what the air at a test stand can be: pressure 300 to 1100 mbar,
// temperature -60 to 60 °C, humidity 0 to 100 %.
std::optional<WeatherData> ParseWeatherJson(const QByteArray& json, QString* why = nullptr);

// Whether the address is one the client fetches from (http or https).
bool IsWeatherUrl(const QUrl& url);

class WeatherClient : public QObject {
    Q_OBJECT
public:
    explicit WeatherClient(QObject* parent = nullptr);
    ~WeatherClient() override;

    // Without a place nothing is fetched.
    void SetSource(const QString& url, std::optional<WeatherPlace> place);
    void SetSource(const QString& url, double latitude, double longitude)
    {
        SetSource(url, WeatherPlace{latitude, longitude});
    }
    const std::optional<WeatherPlace>& Place() const { return place_; }
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
    QUrl RequestUrl() const;

    // Starts a fetch; Fetched follows (also for a failure). A fetch already under way is not
    // started twice.
    virtual void Fetch();
    bool Busy() const { return reply_ != nullptr; }
    // Ends the fetch under way at once; it fails with this reason.
    void Abort(const QString& reason);

    // The reason of the last failure, for a status line.
    QString LastError() const { return lastError_; }

Q_SIGNALS:
    void Fetched(std::optional<corvane::stand::WeatherData> data);

protected:
    QString lastError_;

private:
    void Fail(const QString& reason);

    QNetworkAccessManager* manager_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    QString url_;
    std::optional<WeatherPlace> place_;
    int timeoutMs_ = Timings{}.weatherTimeoutMs;
    QString abortReason_;
};

} // namespace corvane::stand
