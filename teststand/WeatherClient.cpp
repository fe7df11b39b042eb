#include "teststand/WeatherClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <cmath>

namespace corvane::stand {

std::optional<WeatherData> ParseWeatherJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject current = doc.object().value(QStringLiteral("current")).toObject();
    const QJsonValue p = current.value(QStringLiteral("surface_pressure"));
    const QJsonValue t = current.value(QStringLiteral("temperature_2m"));
    const QJsonValue h = current.value(QStringLiteral("relative_humidity_2m"));
    if (!p.isDouble() || !t.isDouble() || !h.isDouble())
        return std::nullopt;
    WeatherData data{p.toDouble(), t.toDouble(), h.toDouble()};
    if (!std::isfinite(data.pressureMbar) || !(data.pressureMbar > 0) || !std::isfinite(data.temperatureC)
        || !std::isfinite(data.humidityPercent))
        return std::nullopt;
    return data;
}

WeatherClient::WeatherClient(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

WeatherClient::~WeatherClient()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void WeatherClient::SetSource(const QString& url, double latitude, double longitude)
{
    url_ = url;
    latitude_ = latitude;
    longitude_ = longitude;
}

QUrl WeatherClient::RequestUrl() const
{
    QUrl url(url_);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("latitude"), QString::number(latitude_, 'f', 4));
    query.addQueryItem(QStringLiteral("longitude"), QString::number(longitude_, 'f', 4));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,relative_humidity_2m,surface_pressure"));
    url.setQuery(query);
    return url;
}

void WeatherClient::Fetch()
{
    if (reply_)
        return;
    const QUrl url = RequestUrl();
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        lastError_ = QStringLiteral("weather URL is not an http(s) address: %1").arg(url_);
        QMetaObject::invokeMethod(this, [this] { Q_EMIT Fetched(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    request.setRawHeader("Accept", "application/json");
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::finished, this, [this] {
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->deleteLater();
        std::optional<WeatherData> data;
        if (reply->error() != QNetworkReply::NoError) {
            lastError_ = reply->errorString();
        } else {
            data = ParseWeatherJson(reply->readAll());
            if (!data)
                lastError_ = QStringLiteral("the weather service gave no pressure, temperature and humidity");
        }
        Q_EMIT Fetched(data);
    });
}

} // namespace corvane::stand
