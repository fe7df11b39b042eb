#pragma once
// A local HTTP weather service (loopback only): answers every GET with the set status and
// body, or stays silent, or trickles the answer one byte at a time, or sends a body without end.
// Records the request lines.
#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace corvane::test {

class WeatherFixture : public QObject {
public:
    WeatherFixture()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    requests << QString::fromLatin1(request_.left(request_.indexOf("\r\n")));
                    request_.clear();
                    if (silent)
                        return;
                    if (endless) {
                        socket->write("HTTP/1.1 200 X\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
                        Feed(socket, QByteArray(16384, ' '), 1);
                        return;
                    }
                    const QByteArray answer = "HTTP/1.1 " + QByteArray::number(status)
                        + " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nConnection: close\r\n\r\n" + body;
                    if (trickleMs > 0) {
                        Trickle(socket, answer);
                        return;
                    }
                    socket->write(answer);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/v1/forecast").arg(server_.serverPort()); }

    int status = 200;
    QByteArray body = R"({"latitude":52.5,"current":{"time":"2026-12-13T02:00","temperature_2m":21.3,)"
                      R"("relative_humidity_2m":40,"surface_pressure":997.2}})";
    bool silent = false;
    int trickleMs = 0;    // one byte of the answer every trickleMs
    bool endless = false; // a body that never ends, as fast as the client takes it
    QStringList requests;

private:
    // The same chunk again and again until the client goes.
    void Feed(QTcpSocket* socket, const QByteArray& chunk, int ms)
    {
        auto* timer = new QTimer(socket);
        QPointer<QTcpSocket> alive(socket);
        connect(timer, &QTimer::timeout, socket, [alive, chunk] {
            if (alive && alive->state() == QAbstractSocket::ConnectedState && alive->bytesToWrite() < 65536)
                alive->write(chunk);
        });
        timer->start(ms);
    }
    void Trickle(QTcpSocket* socket, const QByteArray& answer)
    {
        auto* timer = new QTimer(socket);
        const auto at = std::make_shared<int>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, answer, at] {
            if (*at >= answer.size() || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            socket->write(answer.mid((*at)++, 1));
        });
        timer->start(trickleMs);
    }

    QTcpServer server_;
    QByteArray request_;
};

} // namespace corvane::test
