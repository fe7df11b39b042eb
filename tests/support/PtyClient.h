#pragma once
// A bare POSIX client for the virtual ECU's device: opens the pseudo-terminal like any serial
// line and reads lines while waiting in a Qt event loop (socket notifier plus time-out).
#include <QByteArray>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace corvane::test {

class PtyClient {
public:
    ~PtyClient() { Close(); }

    bool Open(const QString& path)
    {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return false;
        termios tio {};
        tcgetattr(fd_, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
        return true;
    }

    void SetSpeed(speed_t speed)
    {
        termios tio {};
        tcgetattr(fd_, &tio);
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        tcsetattr(fd_, TCSANOW, &tio);
    }

    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    void Send(const QByteArray& bytes) { (void)!::write(fd_, bytes.constData(), bytes.size()); }
    void SendLine(const QString& line) { Send(line.toLatin1() + '\r'); }

    // Waits until `done` holds for the buffered input, the time-out passes or the line fails.
    template <typename Pred>
    bool WaitFor(Pred done, int timeoutMs)
    {
        Pump();
        if (done())
            return true;
        if (failed_)
            return false;
        QEventLoop loop;
        QSocketNotifier notifier(fd_, QSocketNotifier::Read);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            Pump();
            if (done() || failed_)
                loop.quit();
        });
        timer.start(timeoutMs);
        loop.exec();
        return done();
    }

    // One line (without terminator); a null string after the time-out.
    QString ReadLine(int timeoutMs = 2000)
    {
        auto hasLine = [this] { return buffer_.indexOf('\r') >= 0 || buffer_.indexOf('\n') >= 0; };
        if (!WaitFor(hasLine, timeoutMs))
            return QString();
        qsizetype end = buffer_.indexOf('\r');
        const qsizetype lf = buffer_.indexOf('\n');
        if (end < 0 || (lf >= 0 && lf < end))
            end = lf;
        const QString line = QString::fromLatin1(buffer_.left(end));
        buffer_.remove(0, end + 1);
        return line;
    }

    // Sends a command and returns echo and reply.
    QStringList Exchange(const QString& line, int timeoutMs = 2000)
    {
        SendLine(line);
        const QString echo = ReadLine(timeoutMs);
        const QString reply = ReadLine(timeoutMs);
        return {echo, reply};
    }

    // Sends a command, checks nothing and returns the reply fields (after the echo).
    QStringList Fields(const QString& line)
    {
        return Exchange(line).value(1).split(QLatin1Char(','));
    }

    // Everything that arrives within `ms`.
    QByteArray Collect(int ms)
    {
        WaitFor([] { return false; }, ms);
        QByteArray all = buffer_;
        buffer_.clear();
        return all;
    }

    bool Failed() const { return failed_; }
    QByteArray& Buffer() { return buffer_; }

private:
    void Pump()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                buffer_.append(buf, n);
                continue;
            }
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                failed_ = true;
            break;
        }
    }

    int fd_ = -1;
    QByteArray buffer_;
    bool failed_ = false;
};

} // namespace corvane::test
