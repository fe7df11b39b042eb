#pragma once
// The port setup windows. "RS232Setup" chooses the ECU port and baud rate: every choice is
// probed at once, AutoDetect searches all ports and baud rates (its button stops the search),
// and Close hands the choice to the program, which stores it and reconnects. "RS232ForceSetup"
// chooses the force meter's port only. Each port option shows the device it stands for.
#include <QWidget>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvane {

class PortMap;
class PortSetup;
struct PortDiagnosis;

// Port options "COM1".."COM10" with the mapped device beside each (and what the system knows
// of it: USB description, maker, serial number); a port that cannot be opened is greyed with
// the reason beside it.
class PortOptions : public QWidget {
    Q_OBJECT
public:
    PortOptions(const PortMap& portMap, QWidget* parent = nullptr);
    void RefreshDevices();
    int Selected() const; // 0 when none is selected
    void Select(int port, bool notify);
    void SetAvailable(int port, bool available);
    // Greys the option and shows why it cannot be opened; a diagnosis without error enables it.
    void SetUnavailable(int port, const PortDiagnosis& why);
    bool IsAvailable(int port) const;

Q_SIGNALS:
    void Chosen(int port); // the user or the program selected a port

private:
    const PortMap& portMap_;
    QButtonGroup* group_;
    QList<QLabel*> devices_;
    QList<QLabel*> reasons_;
    bool quiet_ = false;
};

class RS232SetupWindow : public QWidget {
    Q_OBJECT
public:
    RS232SetupWindow(PortSetup& setup, const PortMap& portMap, QWidget* parent = nullptr);

    // Selects the current port and baud rate, runs the availability scan and probes the choice.
    void Start(int comPort, qint32 baud);
    int SelectedPort() const;
    qint32 SelectedBaud() const; // 0 when none is selected
    void SelectBaud(qint32 baud, bool notify);
    bool Busy() const { return busy_ > 0; }
    // Devices came or went: each port option shows the device it stands for now.
    void RefreshDevices();

    // The Close button: the choice (0 for a group without selection) goes to the program.
    std::function<void(int port, qint32 baud)> onClose;
    // Closed another way (window frame): no choice is handed over.
    std::function<void()> onDismiss;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Probe();
    void ToggleSearch();
    void Finish(bool byCloseButton);
    void SetBusy(bool busy);

    PortSetup& setup_;
    PortOptions* ports_;
    QGroupBox* bauds_;
    QGroupBox* portFrame_;
    QButtonGroup* baudGroup_;
    QLabel* status_;
    QLabel* latency_;
    QPushButton* autoDetect_;
    QPushButton* close_;
    int busy_ = 0;
    bool quiet_ = false;
    bool pendingClose_ = false;
    bool pendingCloseButton_ = false;
    bool closing_ = false;
    bool searching_ = false;
};

class RS232ForceSetupWindow : public QWidget {
    Q_OBJECT
public:
    RS232ForceSetupWindow(const PortMap& portMap, QWidget* parent = nullptr);
    void Start(int forceComPort);
    int SelectedPort() const;

    // The Close button hands the chosen port (0 when none) to the program.
    std::function<void(int port)> onClose;

private:
    PortOptions* ports_;
};

} // namespace corvane
