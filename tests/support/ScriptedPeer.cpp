/*
 * Opens a pseudo-terminal pair, puts the slave in raw mode and keeps it open, then watches the
 * nonblocking master with a socket notifier. Each notification runs ReadMaster, which drains the
 * master, splits the buffered bytes into lines at each CR, records them and writes back any
 * scripted answer.
 */
#include "support/ScriptedPeer.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

ScriptedPeer::ScriptedPeer()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // Any failure leaves master_ at -1, so IsOpen is false and no notifier is made.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
        return;
    }
    path_ = QString::fromLocal8Bit(ptsname(master_));
    // Raw line discipline from the start, and the slave held open so the master never sees a
    // hang-up between the test's opens and closes.
    slave_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios tio{};
    if (slave_ >= 0 && tcgetattr(slave_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
    }
    // Nonblocking, so the drain loop ends when read has nothing left instead of stalling the event
    // loop.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ScriptedPeer::ReadMaster);
}

ScriptedPeer::~ScriptedPeer()
{
    delete notifier_;
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

void ScriptedPeer::ReadMaster()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        pending_.append(buffer, int(n));
    }
    int end;
    // Example: pending "AB\rC" yields line "AB" and keeps "C" until its CR arrives.
    while ((end = pending_.indexOf('\r')) >= 0) {
        const QString line = QString::fromLatin1(pending_.left(end));
        pending_.remove(0, end + 1);
        received_ << line;
        const auto answer = script_.constFind(line);
        if (answer != script_.constEnd())
            [[maybe_unused]] auto written = ::write(master_, answer->constData(), size_t(answer->size()));
    }
}
