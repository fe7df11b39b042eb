/*
 * Builds the service group box as a grid of captioned rows and turns each button click into a run
 * of service lines sent over the command channel. Each run goes through the ServiceRuns owner.
 * BeginRun must succeed first, and the owner's close check is polled between steps. The outcome
 * lands in the owner's status line, and EndRun follows so the owner can close if that was asked
 * meanwhile. Calibrate checks its input and the reset to defaults asks for confirmation before
 * starting; the key-pair unlock uses its own exchange instead of a line list, and the hardware
 * test entry only forwards to a callback the window wires.
 */
#include "config/ui/ServicePanel.h"

#include "config/ServiceCommands.h"

#include "widgets/NamedButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace corvane {

ServicePanel::ServicePanel(CommandChannel& channel, const SettingsStore& settings, ServiceRuns& runs, QWidget* parent)
    : QGroupBox(QStringLiteral("Service"), parent), channel_(channel), settings_(settings), runs_(runs)
{
    setObjectName(QStringLiteral("ServiceFrame"));
    // One row per function, caption on the left, buttons on the right.
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each row puts the caption in column 0 and the widgets from column 1 on. A nullptr still uses
    // up its column, so Reset OpCnt's single button lands in column 2, under Calibrate's Execute,
    // and column 1 stays empty.
    auto addRow = [&](const QString& caption, std::initializer_list<QWidget*> widgets) {
        auto* label = new QLabel(caption, this);
        // The expanding caption takes the spare width, so the buttons stay packed at the right.
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        grid->addWidget(label, row, 0);
        int column = 1;
        for (QWidget* widget : widgets) {
            if (widget)
                grid->addWidget(widget, row, column);
            ++column;
        }
        ++row;
    };
    calTemp_ = new QLineEdit(this);
    calTemp_->setObjectName(QStringLiteral("CalTemp"));
    calTemp_->setPlaceholderText(QStringLiteral("°C"));
    calTemp_->setMaximumWidth(70);
    auto* calibrate = NamedButton(QStringLiteral("CalibrateExecute"), QStringLiteral("Execute"), this);
    addRow(QStringLiteral("Calibrate"), {calTemp_, calibrate});
    auto* resetOpCnt = NamedButton(QStringLiteral("ResetOpCntExecute"), QStringLiteral("Execute"), this);
    addRow(QStringLiteral("Reset OpCnt"), {nullptr, resetOpCnt});
    auto* bossUnlock = NamedButton(QStringLiteral("BossKeyUnlock"), QStringLiteral("unlock"), this);
    auto* bossLock = NamedButton(QStringLiteral("BossKeyLock"), QStringLiteral("lock"), this);
    addRow(QStringLiteral("BossKey"), {bossUnlock, bossLock});
    auto* accessUnlock = NamedButton(QStringLiteral("AccessKeyUnlock"), QStringLiteral("unlock"), this);
    auto* accessLock = NamedButton(QStringLiteral("AccessKeyLock"), QStringLiteral("lock"), this);
    addRow(QStringLiteral("AccessKey"), {accessUnlock, accessLock});
    auto* unlockKeys = NamedButton(QStringLiteral("UnlockKeysExecute"), QStringLiteral("Execute"), this);
    addRow(QStringLiteral("Unlock via Keys1/Key2 Codes"), {nullptr, unlockKeys});
    auto* learnRc = NamedButton(QStringLiteral("LearnRcExecute"), QStringLiteral("Execute"), this);
    addRow(QStringLiteral("Ask \"Learn RC/ Cal.Temp\""), {nullptr, learnRc});
    auto* defaults = NamedButton(QStringLiteral("Command15"), QStringLiteral("Reset ECU to defaults"), this);
    // Reset to defaults and Hardware Test each get a row of their own spanning all three columns.
    grid->addWidget(defaults, row++, 0, 1, 3);
    auto* hardware = NamedButton(QStringLiteral("Command21"), QStringLiteral("Hardware Test"), this);
    grid->addWidget(hardware, row++, 0, 1, 3);
    // This stretch row takes the free height, which keeps Close at the bottom of the panel.
    grid->setRowStretch(row++, 1);
    auto* closeButton = NamedButton(QStringLiteral("Command2"), QStringLiteral("Close"), this);
    grid->addWidget(closeButton, row++, 0, 1, 3);
    // Close is not in this list, so SetButtonsEnabled never disables it.
    buttons_ = {calibrate, resetOpCnt, bossUnlock, bossLock, accessUnlock, accessLock, unlockKeys, learnRc, defaults, hardware};

    connect(calibrate, &QPushButton::clicked, this, &ServicePanel::Calibrate);
    connect(resetOpCnt, &QPushButton::clicked, this, &ServicePanel::ResetOpCount);
    // The unlock and lock buttons share one slot each, and the lambda passes the direction.
    connect(bossUnlock, &QPushButton::clicked, this, [this] { BossKey(true); });
    connect(bossLock, &QPushButton::clicked, this, [this] { BossKey(false); });
    connect(accessUnlock, &QPushButton::clicked, this, [this] { AccessKey(true); });
    connect(accessLock, &QPushButton::clicked, this, [this] { AccessKey(false); });
    connect(unlockKeys, &QPushButton::clicked, this, &ServicePanel::UnlockViaKeys);
    connect(learnRc, &QPushButton::clicked, this, &ServicePanel::LearnRc);
    connect(defaults, &QPushButton::clicked, this, &ServicePanel::ResetToDefaults);
    connect(hardware, &QPushButton::clicked, this, &ServicePanel::HardwareTest);
    connect(closeButton, &QPushButton::clicked, this, &ServicePanel::CloseClicked);

    // The default answer is No, so only an explicit Yes lets the reset go ahead.
    confirmDefaults = [this] {
        return QMessageBox::question(this, QStringLiteral("Reset ECU to defaults"),
                                     QStringLiteral("This erases the ECU's whole configuration and restores the factory "
                                                    "values.\n\nReset the ECU to its defaults?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
}

// Touches only the run buttons collected in the constructor.
void ServicePanel::SetButtonsEnabled(bool enabled)
{
    for (QPushButton* button : std::as_const(buttons_))
        button->setEnabled(enabled);
}

void ServicePanel::Run(const QString& what, const QStringList& lines)
{
    // BeginRun refuses while another run of the window is going, so a second click does nothing
    // and sends nothing.
    if (!runs_.BeginRun())
        return;
    // A close while the steps run ends the sequence after the step in flight (off lines still go).
    const ServiceResult result = SendServiceLines(channel_, lines, [this] { return runs_.CloseRequested(); });
    // The status reads e.g. "Calibrate: done." on success, or "Calibrate: " followed by the
    // result's problem, flagged as a problem.
    if (result.Ok())
        runs_.SetStatus(QStringLiteral("%1: done.").arg(what), false);
    else
        runs_.SetStatus(QStringLiteral("%1: %2").arg(what, result.Problem()), true);
    // Comes after the status is set, because the owner may close the window here if a close came
    // in during the run.
    runs_.EndRun();
}

void ServicePanel::Calibrate()
{
    // Checked before validating, so a click during a run leaves the status line as it is instead
    // of showing a validation message.
    if (runs_.Running())
        return;
    // Rejects the text before anything is sent; the message describes the accepted form, e.g.
    // 21,5.
    if (!ValidCalibrationText(calTemp_->text())) {
        runs_.SetStatus(QStringLiteral("Calibrate: the temperature must be a number: an optional sign, digits and at "
                                       "most one decimal point or comma (e.g. 21,5)."),
                        true);
        return;
    }
    Run(QStringLiteral("Calibrate"), CalibrateLines(calTemp_->text()));
}

void ServicePanel::ResetOpCount() { Run(QStringLiteral("Reset OpCnt"), ResetOpCountLines()); }
void ServicePanel::BossKey(bool unlock) { Run(QStringLiteral("BossKey"), BossKeyLines(unlock)); }
void ServicePanel::AccessKey(bool unlock) { Run(QStringLiteral("AccessKey"), AccessKeyLines(unlock)); }
void ServicePanel::LearnRc() { Run(QStringLiteral("Learn RC/ Cal.Temp"), LearnRcLines()); }

void ServicePanel::UnlockViaKeys()
{
    if (!runs_.BeginRun())
        return;
    // Takes the value of RandomKey1 and the unlock constant from the settings, and passes the same
    // close check that Run uses.
    const ServiceResult result = corvane::UnlockViaKeys(channel_, RandomKey1(), UnlockConstant(settings_),
                                                        [this] { return runs_.CloseRequested(); });
    runs_.SetStatus(result.Ok() ? QStringLiteral("Unlock via Keys: the ECU accepted the key pair.")
                                : QStringLiteral("Unlock via Keys: %1").arg(result.Problem()),
                    !result.Ok());
    runs_.EndRun();
}

void ServicePanel::ResetToDefaults()
{
    // The order matters: during a run the question is never shown, and with no confirmDefaults set
    // the reset never runs.
    if (runs_.Running() || !confirmDefaults || !confirmDefaults())
        return;
    Run(QStringLiteral("Reset ECU to defaults"), DefaultsLines());
}

void ServicePanel::HardwareTest()
{
    // Does nothing during a run, or when the window has not wired the callback.
    if (!runs_.Running() && openHardwareTest)
        openHardwareTest();
}

} // namespace corvane
