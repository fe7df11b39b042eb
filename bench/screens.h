#pragma once
// For the programs that draw the documentation pictures: let the windows lay out and paint,
// and save a window's picture, saying whether it was written.
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace corvane::screens {

inline void Settle(int ms = 50)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool Save(QWidget* window, const QString& path)
{
    const bool ok = window && window->grab().save(path);
    std::printf("%s %s\n", qPrintable(path), ok ? "written" : "NOT written");
    return ok;
}

} // namespace corvane::screens
