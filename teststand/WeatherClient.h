#pragma once
// The ambient values at the stand from a weather service over HTTP: surface pressure (hPa =
// mbar; the engine breathes the air at the stand, not sea-level air), air temperature (°C) and
// relative humidity (%). By default the Open-Meteo forecast API:
//   GET <url>?latitude=<lat>&longitude=<lon>&current=temperature_2m,relative_humidity_2m,surface_pressure
//   -> {"current": {"temperature_2m": 21.3, "relative_humidity_2m": 40, "surface_pressure": 997.2, ...}}
// The fetch is asynchronous with a time-out; the window never waits for the network.
#include <QByteArray>
#include <QObject>
#include <QString>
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

// The three values of an answer; nothing when one is missing, not a number, or the pressure
// is not above 0.
std::optional<WeatherData> ParseWeatherJson(const QByteArray& json);

class WeatherClient : public QObject {
    Q_OBJECT
public:
    explicit WeatherClient(QObject* parent = nullptr);
    ~WeatherClient() override;

    void SetSource(const QString& url, double latitude, double longitude);
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
    QUrl RequestUrl() const;

    // Starts a fetch; Fetched follows (also for a failure). A fetch already under way is not
    // started twice.
    virtual void Fetch();
    bool Busy() const { return reply_ != nullptr; }

    // The reason of the last failure, for a status line.
    QString LastError() const { return lastError_; }

Q_SIGNALS:
    void Fetched(std::optional<corvane::stand::WeatherData> data);

protected:
    QString lastError_;

private:
    QNetworkAccessManager* manager_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QString url_;
    double latitude_ = 0;
    double longitude_ = 0;
    int timeoutMs_ = 5000;
};

} // namespace corvane::stand
