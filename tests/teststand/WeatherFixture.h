/*
 * Serves a loopback HTTP endpoint on a port the system picks. Each connection's bytes are gathered
 * until the headers end, then the request line is logged in requests and, unless silent, status
 * and body are sent back and the connection closed. Tests may change the public fields between
 * fetches; the next request uses them.
 */
#pragma once
// A local HTTP weather service: answers every GET with the set status and body, or stays
// silent. Records the request lines.
#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::test {

class WeatherFixture : public QObject {
public:
    WeatherFixture()
    {
        // Port 0 lets the system choose a free port, which Url reads back through serverPort.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    // Only the blank line ending the headers is awaited; no request body is read.
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    requests << QString::fromLatin1(request_.left(request_.indexOf("\r\n")));
                    request_.clear();
                    if (silent)
                        return;
                    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                                        "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                    socket->write(answer);
                    socket->disconnectFromHost();
                });
                // Each socket is freed after it disconnects, including unanswered ones once the
                // client drops them.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/v1/forecast").arg(server_.serverPort()); }

    int status = 200;
    QByteArray body = R"({"latitude":52.5,"current":{"time":"2026-12-13T02:00","temperature_2m":21.3,)"
                      R"("relative_humidity_2m":40,"surface_pressure":997.2}})";
    bool silent = false;
    QStringList requests;

private:
    QTcpServer server_;
    QByteArray request_;
};

} // namespace corvane::test
