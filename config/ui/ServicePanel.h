#pragma once
// The service area of "ECU System Control": one row per function (calibration, operation
// counter, the two keys, unlocking by key pair, learning the RC), the reset to defaults and the
// entry to the hardware test. It sits in the system control window and runs through it: one run
// at a time, the window's status line, and the window's close ending a run after its step.
#include <QGroupBox>
#include <functional>

class QLineEdit;
class QPushButton;

namespace corvane {

class CommandChannel;
class SettingsStore;

// What the panel needs of the window it sits in.
class ServiceRuns {
public:
    virtual ~ServiceRuns() = default;
    virtual bool Running() const = 0;
    // False, and nothing starts, while another run of the window is going.
    virtual bool BeginRun() = 0;
    // The run is over; the window closes now if it was closed meanwhile.
    virtual void EndRun() = 0;
    // The window was closed while the run went on: the run ends after its step in flight.
    virtual bool CloseRequested() const = 0;
    virtual void SetStatus(const QString& text, bool problem) = 0;
};

class ServicePanel : public QGroupBox {
    Q_OBJECT
public:
    ServicePanel(CommandChannel& channel, const SettingsStore& settings, ServiceRuns& runs, QWidget* parent);

    // The confirmation of "Reset ECU to defaults"; tests replace it.
    std::function<bool()> confirmDefaults;
    // "Hardware Test": wired by the window.
    std::function<void()> openHardwareTest;

    void Calibrate();
    void ResetOpCount();
    void BossKey(bool unlock);
    void AccessKey(bool unlock);
    void UnlockViaKeys();
    void LearnRc();
    void ResetToDefaults();
    void HardwareTest();

    // The buttons that start a run (every one but Close).
    void SetButtonsEnabled(bool enabled);

Q_SIGNALS:
    void CloseClicked();

private:
    void Run(const QString& what, const QStringList& lines);

    CommandChannel& channel_;
    const SettingsStore& settings_;
    ServiceRuns& runs_;
    QLineEdit* calTemp_;
    QList<QPushButton*> buttons_;
};

} // namespace corvane
