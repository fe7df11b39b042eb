#pragma once
// The address selector "AdressSelector": in multi-address mode it picks which ECU on the shared
// line the next command goes to (1 .. MaxSlaves). The change is not stored by itself.
#include <QWidget>
#include <functional>

class QLabel;

namespace corvane {

class CommandChannel;

class AddressSelectorWindow : public QWidget {
    Q_OBJECT
public:
    // `maxSlaves` gives the highest address offered at the moment of each click.
    AddressSelectorWindow(CommandChannel& channel, std::function<int()> maxSlaves, QWidget* parent = nullptr);
    void Refresh(); // shows the channel's current address

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Step(int step);

    CommandChannel& channel_;
    std::function<int()> maxSlaves_;
    QLabel* address_;
};

} // namespace corvane
