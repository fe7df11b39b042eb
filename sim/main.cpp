// corvane-sim: serves the virtual ECU on a pseudo-terminal until stopped.
#include "sim/VirtualEcu.h"

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    corvane::sim::VirtualEcu ecu;
    QString error;
    if (!ecu.Start(&error)) {
        QTextStream(stderr) << "corvane-sim: " << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "ECU " << ecu.DevicePath() << Qt::endl;
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    return app.exec();
}
