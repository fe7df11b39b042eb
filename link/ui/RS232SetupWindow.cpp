/*
 * Both setup windows share PortOptions, a radio group of ports COM1 to kPortCount with the mapped
 * device and a hidden reason label beside each. RS232SetupWindow adds baud options from
 * kBaudTable, a status line fed by PortSetup::StatusChanged and a latency line. Every user choice
 * runs Probe, which calls TestComAtSettings with the selected port and baud. A busy_ counter
 * disables the option frames while PortSetup works, and a close asked for in that time waits in
 * pendingClose_ until SetBusy brings the count back to zero. RS232ForceSetupWindow offers only the
 * port group and passes the choice to onClose.
 */
#include "link/ui/RS232SetupWindow.h"

#include "common/NumberText.h"
#include "link/PortDiagnosis.h"
#include "link/PortMap.h"
#include "link/PortSetup.h"
#include "widgets/EscapeClose.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>

namespace corvane {

PortOptions::PortOptions(const PortMap& portMap, QWidget* parent) : QWidget(parent), portMap_(portMap)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    group_ = new QButtonGroup(this);
    // Button ids equal the port numbers 1..kPortCount, while devices_ and reasons_ are filled from
    // index 0, so the labels of port p sit at p - 1.
    for (int port = 1; port <= kPortCount; ++port) {
        auto* option = new QRadioButton(QStringLiteral("COM") + NumDigits(port), this);
        option->setObjectName(QStringLiteral("ComPort") + NumDigits(port));
        auto* device = new QLabel(this);
        device->setObjectName(QStringLiteral("ComDevice") + NumDigits(port));
        device->setStyleSheet(QStringLiteral("color: #5a6672;"));
        device->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* reason = new QLabel(this);
        reason->setObjectName(QStringLiteral("ComReason") + NumDigits(port));
        reason->setStyleSheet(QStringLiteral("color: #b02a2a;"));
        // The dialout command in it is there to be copied.
        reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        reason->setVisible(false);
        group_->addButton(option, port);
        grid->addWidget(option, port - 1, 0);
        grid->addWidget(device, port - 1, 1);
        grid->addWidget(reason, port - 1, 2);
        devices_ << device;
        reasons_ << reason;
    }
    // Only the device column takes spare width; the option and reason columns keep their natural
    // size.
    grid->setColumnStretch(1, 1);
    // idToggled fires for the option being unchecked as well as for the one being checked. Only
    // the checked one emits Chosen, and only while quiet_ is clear, so Select with notify false
    // reports nothing.
    connect(group_, &QButtonGroup::idToggled, this, [this](int port, bool checked) {
        if (checked && !quiet_)
            Q_EMIT Chosen(port);
    });
    RefreshDevices();
}

// Reads each port's device from the map on every call. An unmapped port shows an em dash instead
// of a description.
void PortOptions::RefreshDevices()
{
    for (int port = 1; port <= kPortCount; ++port) {
        const QString device = portMap_.Device(port);
        devices_[port - 1]->setText(device.isEmpty() ? QStringLiteral("\u2014")
                                                     : DescribeDevice(device, portMap_.Info(port)));
    }
}

// checkedId is -1 when no option is checked; max turns that into 0, the value callers treat as
// none.
int PortOptions::Selected() const { return std::max(0, group_->checkedId()); }

void PortOptions::Select(int port, bool notify)
{
    // button returns null for an id outside 1..kPortCount, so such a port is ignored.
    QAbstractButton* option = group_->button(port);
    if (!option)
        return;
    quiet_ = !notify; // only a newly selected option reports (and probes)
    option->setChecked(true);
    quiet_ = false;
}

void PortOptions::SetAvailable(int port, bool available)
{
    if (QAbstractButton* option = group_->button(port))
        option->setEnabled(available);
}

// The option and the reason label both carry the full Text as tooltip, while the label shows only
// the short Reason. A diagnosis that has not Failed hides the label again, so a stale reason from
// an earlier scan disappears.
void PortOptions::SetUnavailable(int port, const PortDiagnosis& why)
{
    QAbstractButton* option = group_->button(port);
    if (!option)
        return;
    option->setEnabled(!why.Failed());
    option->setToolTip(why.Text());
    QLabel* reason = reasons_[port - 1];
    reason->setText(why.Reason());
    reason->setToolTip(why.Text());
    reason->setVisible(why.Failed());
}

bool PortOptions::IsAvailable(int port) const
{
    // False both for a port without an option and for a greyed one.
    const QAbstractButton* option = group_->button(port);
    return option && option->isEnabled();
}

RS232SetupWindow::RS232SetupWindow(PortSetup& setup, const PortMap& portMap, QWidget* parent)
    : QWidget(parent, Qt::Window), setup_(setup)
{
    setObjectName(QStringLiteral("RS232Setup"));
    setWindowTitle(QStringLiteral("Communication settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);

    auto* frames = new QHBoxLayout;
    frames->setSpacing(12);
    portFrame_ = new QGroupBox(QStringLiteral("Com-Port"), this);
    portFrame_->setObjectName(QStringLiteral("ComPortFrame"));
    auto* portLayout = new QVBoxLayout(portFrame_);
    ports_ = new PortOptions(portMap, portFrame_);
    portLayout->addWidget(ports_);
    frames->addWidget(portFrame_, 1);

    bauds_ = new QGroupBox(QStringLiteral("Baudrate"), this);
    bauds_->setObjectName(QStringLiteral("BaudrateFrame"));
    auto* baudLayout = new QVBoxLayout(bauds_);
    baudGroup_ = new QButtonGroup(this);
    // The loop starts at index 1, so entry 0 of kBaudTable gets no option. Ids equal table
    // indexes, so SelectedBaud can look the rate up directly from the checked id.
    for (int index = 1; index < int(kBaudTable.size()); ++index) {
        auto* option = new QRadioButton(NumDigits(kBaudTable[index]), bauds_);
        option->setObjectName(QStringLiteral("Baud") + NumDigits(index));
        baudGroup_->addButton(option, index);
        baudLayout->addWidget(option);
    }
    baudLayout->addStretch();
    frames->addWidget(bauds_);
    layout->addLayout(frames);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setFrameShape(QFrame::StyledPanel);
    // One text line plus 12 pixels keeps the panel from collapsing while the status is empty.
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() + 12);
    status_->setMinimumWidth(420);
    status_->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(status_);
    latency_ = new QLabel(this);
    latency_->setObjectName(QStringLiteral("PortLatency"));
    latency_->setStyleSheet(QStringLiteral("color: #5a6672;"));
    latency_->setWordWrap(true);
    // Hidden until a probe returns latency text.
    latency_->setVisible(false);
    layout->addWidget(latency_);

    auto* row = new QHBoxLayout;
    autoDetect_ = new QPushButton(QStringLiteral("AutoDetect"), this);
    autoDetect_->setObjectName(QStringLiteral("AutoDetect"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("Command1"));
    row->addWidget(autoDetect_);
    row->addStretch();
    row->addWidget(close_);
    layout->addLayout(row);

    // Status text and skipped ports come straight from PortSetup signals, not from return values.
    connect(&setup_, &PortSetup::StatusChanged, status_, &QLabel::setText);
    connect(&setup_, &PortSetup::PortSkipped, ports_, &PortOptions::SetUnavailable);
    connect(ports_, &PortOptions::Chosen, this, [this] { Probe(); });
    // Baud toggles use the window's own quiet_, set by SelectBaud, in the same way PortOptions
    // uses its flag.
    connect(baudGroup_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !quiet_)
            Probe();
    });
    connect(autoDetect_, &QPushButton::clicked, this, &RS232SetupWindow::ToggleSearch);
    // The Close button finishes with a handover; a close from the window frame comes through
    // closeEvent as Finish(false).
    connect(close_, &QPushButton::clicked, this, [this] { Finish(true); });
    CloseOnEscape(this);
}

int RS232SetupWindow::SelectedPort() const { return ports_->Selected(); }

void RS232SetupWindow::RefreshDevices() { ports_->RefreshDevices(); }

qint32 RS232SetupWindow::SelectedBaud() const
{
    const int index = baudGroup_->checkedId();
    // A checked id always starts at 1, so -1 for no selection falls through to 0.
    return index >= 1 ? kBaudTable[index] : 0;
}

void RS232SetupWindow::SelectBaud(qint32 baud, bool notify)
{
    // A rate missing from the table selects nothing and leaves the previous option checked.
    for (int index = 1; index < int(kBaudTable.size()); ++index) {
        if (kBaudTable[index] != baud)
            continue;
        QAbstractButton* option = baudGroup_->button(index);
        quiet_ = !notify;
        option->setChecked(true);
        quiet_ = false;
    }
}

void RS232SetupWindow::Start(int comPort, qint32 baud)
{
    // Both flags are cleared so that a window reopened after Finish can close again; Finish
    // returns at once while closing_ is set.
    closing_ = false;
    pendingClose_ = false;
    ports_->RefreshDevices();
    ports_->Select(comPort, false);
    SelectBaud(baud, false);
    status_->clear();
    // SetBusy(true) keeps the frames disabled while the availability scan runs.
    SetBusy(true);
    const QMap<int, PortDiagnosis> missing = setup_.UnavailablePorts();
    // Covers ports 1..kScannedPorts. A port absent from the map gets a default-constructed
    // PortDiagnosis from value(), which resets its option as SetUnavailable describes.
    for (int port = 1; port <= PortSetup::kScannedPorts; ++port)
        ports_->SetUnavailable(port, missing.value(port));
    SetBusy(false);
    if (!pendingClose_)
        Probe();
}

// busy_ counts nested calls, so the frames stay disabled until every SetBusy(true) has been
// matched. For example, Start takes the count from 0 to 1 and back to 0. Once the count is back at
// 0, a close that was held is carried out.
void RS232SetupWindow::SetBusy(bool busy)
{
    busy_ += busy ? 1 : -1;
    const bool idle = busy_ == 0;
    portFrame_->setEnabled(idle);
    bauds_->setEnabled(idle);
    // While searching, the count is above zero, yet the button stays enabled so it can stop the
    // search.
    autoDetect_->setEnabled(idle || searching_); // while searching it is the stop button
    if (idle && pendingClose_)
        Finish(pendingCloseButton_);
}

void RS232SetupWindow::Probe()
{
    const int port = SelectedPort();
    // Nothing is probed without a selected port, or while another operation holds busy_.
    if (port == 0 || busy_ > 0)
        return;
    SetBusy(true);
    setup_.TestComAtSettings(port, SelectedBaud());
    // The latency line is refreshed from PortSetup after each probe and hidden when the text is
    // empty.
    latency_->setText(setup_.Latency());
    latency_->setVisible(!latency_->text().isEmpty());
    SetBusy(false);
}

void RS232SetupWindow::ToggleSearch()
{
    // A click while PortSetup reports a search only asks it to cancel; the running ToggleSearch
    // call does the cleanup.
    if (setup_.Searching()) {
        setup_.Cancel();
        return;
    }
    if (busy_ > 0)
        return;
    autoDetect_->setText(QStringLiteral("Stop"));
    searching_ = true;
    SetBusy(true);
    const std::optional<PortSetup::Found> found = setup_.AutoDetect();
    searching_ = false;
    autoDetect_->setText(QStringLiteral("AutoDetect"));
    SetBusy(false);
    // The result is applied only if no close was asked for during the search.
    if (found && !pendingClose_ && !closing_) {
        // Selecting the options found probes each newly selected one, as a user's choice does.
        ports_->Select(found->port, true);
        // Comparing first avoids a second probe when the found rate is already the checked one.
        if (SelectedBaud() != found->baud)
            SelectBaud(found->baud, true);
    }
}

void RS232SetupWindow::Finish(bool byCloseButton)
{
    // Once closing_ is set, later calls do nothing, so onClose or onDismiss runs at most once per
    // Start.
    if (closing_)
        return;
    if (busy_ > 0) {
        // A probe is on the line: stop the search and close once it has returned.
        setup_.Cancel();
        pendingClose_ = true;
        // If a Close click and a frame close both arrive while busy, the Close button wins and the
        // choice is still handed over.
        pendingCloseButton_ = pendingCloseButton_ || byCloseButton;
        hide();
        return;
    }
    closing_ = true;
    pendingClose_ = false;
    pendingCloseButton_ = false;
    hide();
    // Only the Close button hands the port and baud over; either callback may be empty.
    if (byCloseButton) {
        if (onClose)
            onClose(SelectedPort(), SelectedBaud());
    } else if (onDismiss) {
        onDismiss();
    }
}

void RS232SetupWindow::closeEvent(QCloseEvent* event)
{
    // Finish decides what follows the close. While busy, the window only hides, and the dismissal
    // comes when the count returns to zero.
    event->accept();
    Finish(false);
}

RS232ForceSetupWindow::RS232ForceSetupWindow(const PortMap& portMap, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RS232ForceSetup"));
    setWindowTitle(QStringLiteral("Force meter Communication settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    auto* frame = new QGroupBox(QStringLiteral("Com-Port"), this);
    auto* frameLayout = new QVBoxLayout(frame);
    ports_ = new PortOptions(portMap, frame);
    frameLayout->addWidget(ports_);
    layout->addWidget(frame);
    auto* status = new QLabel(this);
    status->setObjectName(QStringLiteral("Status"));
    layout->addWidget(status);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command1"));
    row->addWidget(close);
    layout->addLayout(row);
    // No Chosen connection exists in this window, so selecting a port here probes nothing; the
    // choice is read only at Close.
    connect(close, &QPushButton::clicked, this, [this] {
        hide();
        if (onClose)
            onClose(SelectedPort());
    });
    CloseOnEscape(this);
}

void RS232ForceSetupWindow::Start(int forceComPort)
{
    ports_->RefreshDevices();
    // notify is false, but with no Chosen connection the choice is not acted on either way.
    ports_->Select(forceComPort, false);
}

int RS232ForceSetupWindow::SelectedPort() const { return ports_->Selected(); }

} // namespace corvane
