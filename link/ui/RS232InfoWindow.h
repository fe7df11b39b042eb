#pragma once
// The "RS232 Info" window: running byte counts and the last line sent and received on the ECU
// line. It has no actions of its own; the channel's block reads bring it up.
#include <QWidget>

class QLabel;
class QLineEdit;

namespace corvane {

class CommandChannel;

class RS232InfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit RS232InfoWindow(CommandChannel& channel, QWidget* parent = nullptr);

private:
    QLabel* bytesSent_;
    QLabel* bytesRec_;
    QLineEdit* sent_;
    QLineEdit* received_;
};

} // namespace corvane
