/*
 * Fetches the stand's ambient pressure, temperature and humidity from a weather service over HTTP
 * and checks that they are plausible. Fetch builds the request from the URL and place given to
 * SetSource, then starts one reply and a single-shot deadline. The deadline and the size check on
 * download progress both end the fetch through Abort, which records a reason and aborts the reply.
 * The reply's finished handler is where a started fetch ends: it clears reply_, takes the abort
 * reason, the network error or the parse result, and emits Fetched. A refusal before any request
 * goes through Fail, and a Fetch made while a reply is under way returns with no signal of its
 * own.
 */
#include "teststand/WeatherClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <cmath>

namespace corvane::stand {

namespace {

// Writes the reason only when the caller asked for one; why may be null.
void Say(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

} // namespace

std::optional<WeatherData> ParseWeatherJson(const QByteArray& json, QString* why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse error and a top-level array both count as "not JSON".
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        Say(why, QStringLiteral("the weather service's answer is not JSON"));
        return std::nullopt;
    }
    // A missing or non-object "current" gives an empty object, so the loop below reports the first
    // value as missing instead of failing here.
    const QJsonObject current = doc.object().value(QStringLiteral("current")).toObject();
    // One value of the answer: its JSON key, the name and unit for messages, the inclusive
    // plausible range, and where in data it goes.
    struct Value {
        const char* key;
        const char* name;
        const char* unit;
        double low, high;
        double* target;
    };
    WeatherData data;
    const Value values[] = {
        {"surface_pressure", "pressure", "mbar", 300, 1100, &data.pressureMbar},
        {"temperature_2m", "temperature", "\u00B0C", -60, 60, &data.temperatureC},
        {"relative_humidity_2m", "humidity", "%", 0, 100, &data.humidityPercent},
    };
    // The values are checked in table order and the first bad one ends the parse, so data is
    // returned only when all three passed.
    for (const Value& v : values) {
        const QJsonValue field = current.value(QLatin1String(v.key));
        // Any JSON number passes, an integer one such as humidity 40 included; a quoted "40" does
        // not.
        if (!field.isDouble()) {
            Say(why, QStringLiteral("the weather service gave no %1").arg(QLatin1String(v.name)));
            return std::nullopt;
        }
        const double x = field.toDouble();
        // The bounds are inclusive: humidity 100 passes, pressure 1100.1 does not.
        if (!std::isfinite(x) || x < v.low || x > v.high) {
            Say(why, QStringLiteral("the weather service gave an implausible %1: %2 %3 (not within %4 to %5 %3)")
                         .arg(QLatin1String(v.name))
                         .arg(x)
                         .arg(QString::fromUtf8(v.unit))
                         .arg(v.low)
                         .arg(v.high));
            return std::nullopt;
        }
        *v.target = x;
    }
    return data;
}

bool IsWeatherUrl(const QUrl& url)
{
    // A host is required, so a relative path or a URL without one is refused before any request.
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

WeatherClient::WeatherClient(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // The time-out is shown in seconds, e.g. 2500 ms as "2.5 s".
        Abort(QStringLiteral("no complete answer within %1 s").arg(timeoutMs_ / 1000.0));
    });
}

WeatherClient::~WeatherClient()
{
    // The reply is disconnected before the abort so that its finished handler, which emits Fetched
    // and writes members, does not run for an object being destroyed.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void WeatherClient::SetSource(const QString& url, std::optional<WeatherPlace> place)
{
    url_ = url;
    place_ = place;
}

QUrl WeatherClient::RequestUrl() const
{
    // Without a place the stored URL is returned unchanged.
    QUrl url(url_);
    if (!place_)
        return url;
    // Items already in the stored URL's query are kept; the place is written with four decimals,
    // e.g. 48.13743 as "48.1374".
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("latitude"), QString::number(place_->latitude, 'f', 4));
    query.addQueryItem(QStringLiteral("longitude"), QString::number(place_->longitude, 'f', 4));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,relative_humidity_2m,surface_pressure"));
    url.setQuery(query);
    return url;
}

void WeatherClient::Fail(const QString& reason)
{
    lastError_ = reason;
    // Queued, so Fetched never arrives inside the call to Fetch, just as with a network answer.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT Fetched(std::nullopt); }, Qt::QueuedConnection);
}

void WeatherClient::Fetch()
{
    // A fetch under way is left alone; this call gets no Fetched of its own.
    if (reply_)
        return;
    if (!place_) {
        Fail(QStringLiteral("no place set"));
        return;
    }
    const QUrl url = RequestUrl();
    if (!IsWeatherUrl(url)) {
        // The message shows the URL as set, without the query added to it.
        Fail(QStringLiteral("weather URL is not an http(s) address: %1").arg(url_));
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    // Cleared so that a reason left by an earlier aborted fetch is not reported for this one.
    abortReason_.clear();
    reply_ = manager_->get(request);
    deadline_.start(timeoutMs_);
    // An answer that announces or brings more than the cap is not read on.
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // total is -1 when the size is not announced, so then only the bytes received count.
        if (received > kMaxWeatherAnswer || total > kMaxWeatherAnswer)
            Abort(QStringLiteral("the answer is larger than %1 kB").arg(kMaxWeatherAnswer / 1024));
    });
    connect(reply_, &QNetworkReply::finished, this, [this] {
        deadline_.stop();
        QNetworkReply* reply = reply_;
        // reply_ is cleared before Fetched is emitted, so a listener may call Fetch again from its
        // slot; the reply is deleted later because its own signal is running.
        reply_ = nullptr;
        reply->deleteLater();
        std::optional<WeatherData> data;
        // After an abort the recorded reason wins over the reply's generic cancel error.
        if (!abortReason_.isEmpty()) {
            lastError_ = abortReason_;
        } else if (reply->error() != QNetworkReply::NoError) {
            lastError_ = reply->errorString();
        } else {
            QString why;
            // At most one byte past the cap is read into memory.
            data = ParseWeatherJson(reply->read(kMaxWeatherAnswer + 1), &why);
            if (!data)
                lastError_ = why;
        }
        Q_EMIT Fetched(data);
    });
}

void WeatherClient::Abort(const QString& reason)
{
    // Without a fetch nothing happens, and the first reason stays: a deadline that fires after a
    // size abort changes nothing.
    if (!reply_ || !abortReason_.isEmpty())
        return;
    abortReason_ = reason;
    reply_->abort(); // finished follows at once
}

} // namespace corvane::stand
