#pragma once
// "Set Wireless adress": the wireless modem's network and module address, read when the
// window opens and with "Read", written with "Set Adress". The window binds the fields to
// WirelessAddressing, which runs the modem dialogue.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class WirelessAddressing;

class SetWireless : public QWidget {
    Q_OBJECT
public:
    SetWireless(WirelessAddressing& modem, QWidget* parent = nullptr);

    // Off while another window holds the ECU line: the modem dialogue would run into its
    // exchanges, so reading and setting wait until the line is free.
    void SetLineFree(bool free);

Q_SIGNALS:
    // The window was opened (shown from hidden): the read follows once the line is free.
    void Opened();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing while a sequence runs ends it after its current step; the modem leaves its
    // command mode.
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();
    void UpdateButtons();

    WirelessAddressing& modem_;
    bool lineFree_ = true;
    QLineEdit* network_ = nullptr;
    QLineEdit* module_ = nullptr;
    QLabel* wait_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* set_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace corvane
