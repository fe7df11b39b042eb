/*
 * Runs the ECU System Control window: a ServicePanel on the left and, on the right, an editable
 * listing with buttons to read it from the ECU, save and load .ecu files, write it back, compare
 * it and print it. Every exchange runs synchronously over context_.channel inside the slot that
 * starts it. Meanwhile SetRunning disables the buttons, and the read, write and compare slots
 * return at once while running_ is set. A close during an exchange only hides the window and sets
 * closeAfterRun_; the end of the run calls close again, which then goes through. File paths come
 * from the replaceable askSavePath and askLoadPath.
 */
#include "config/ui/SaveECU2Disk.h"
#include "config/ui/ListingText.h"


#include "common/Modes.h"
#include "config/ConfigListing.h"
#include "config/ConfigRestore.h"
#include "config/EcuFile.h"
#include "config/ServiceCommands.h"
#include "config/ui/CompareView.h"
#include "config/ui/Printout.h"
#include "config/ui/WriteECUResults.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "menus/ui/MenuReadProgressWindow.h"
#include "session/AppContext.h"
#include "session/WorkingWindowHost.h"
#include "widgets/EscapeClose.h"
#include "common/FileFolders.h"
#include "widgets/WindowPlacement.h"

#include "widgets/NamedButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace corvane {

namespace {

// A window opened from this one appears centred over it.
void CentreOver(QWidget* window, const QWidget* parent)
{
    // adjustSize runs first, so that rect() is the window's real size before it is centred.
    window->adjustSize();
    // Moving by the difference of the two centres puts this window's centre on the centre of the
    // parent's frame.
    window->move(parent->frameGeometry().center() - window->rect().center());
}

} // namespace

SaveECU2Disk::SaveECU2Disk(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), backupFolder(DefaultDataFolder()), context_(context)
{
    setObjectName(QStringLiteral("SaveECU2Disk"));
    setWindowTitle(QStringLiteral("ECU System Control"));
    auto* outer = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* print = menuBar->addMenu(QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("Print"));
    QAction* send = print->addAction(QStringLiteral("Send to Printer"));
    send->setObjectName(QStringLiteral("Send2Printer"));
    connect(send, &QAction::triggered, this, &SaveECU2Disk::Send2Printer);
    outer->setMenuBar(menuBar);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // The panel's hardware-test request hides this window before handing over; with no
    // openHardwareTest set, it does nothing.
    service_ = new ServicePanel(context.channel, context.settings, *this, this);
    service_->openHardwareTest = [this] {
        if (!openHardwareTest)
            return;
        hide();
        openHardwareTest();
    };
    connect(service_, &ServicePanel::CloseClicked, this, &QWidget::close);
    body->addWidget(service_);

    // Configuration area.
    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    // 46 columns wide, 380 high and editable, so a listing can be changed by hand before it is
    // saved, written or compared.
    info_ = NewListingText(this, 46, 380, false);
    right->addWidget(info_, 1);

    auto* boxes = new QHBoxLayout;
    readOnly_ = new QCheckBox(QStringLiteral("Save read-only values"), this);
    readOnly_->setObjectName(QStringLiteral("ReadOnlyCheck"));
    system_ = new QCheckBox(QStringLiteral("Save System settings"), this);
    system_->setObjectName(QStringLiteral("SystemSettingsCheck"));
    noEnvRead_ = new QCheckBox(QStringLiteral("supress environment reading"), this);
    noEnvRead_->setObjectName(QStringLiteral("NoEnvRead"));
    boxes->addWidget(readOnly_);
    boxes->addWidget(system_);
    boxes->addWidget(noEnvRead_);
    boxes->addStretch();
    right->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    auto* readout = NamedButton(QStringLiteral("ReadoutButton"), QStringLiteral("Readout ECU"), this);
    auto* save = NamedButton(QStringLiteral("SaveButton"), QStringLiteral("Save data to file"), this);
    auto* load = NamedButton(QStringLiteral("LoadButton"), QStringLiteral("Load file"), this);
    auto* write = NamedButton(QStringLiteral("WriteButton"), QStringLiteral("Write to ECU"), this);
    auto* compare = NamedButton(QStringLiteral("CompareButton"), QStringLiteral("Compare with ECU"), this);
    for (QPushButton* button : {readout, save, load, write, compare})
        buttons->addWidget(button);
    right->addLayout(buttons);
    // These are the buttons that SetRunning switches on and off together.
    listingButtons_ = {readout, save, load, write, compare};
    connect(readout, &QPushButton::clicked, this, &SaveECU2Disk::ReadECU2File);
    connect(save, &QPushButton::clicked, this, &SaveECU2Disk::SaveToFile);
    connect(load, &QPushButton::clicked, this, &SaveECU2Disk::LoadFromFile);
    connect(write, &QPushButton::clicked, this, &SaveECU2Disk::WriteFile2ECU);
    connect(compare, &QPushButton::clicked, this, &SaveECU2Disk::CompareWithEcu);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ReadoutProgress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    right->addWidget(progress_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusLabel"));
    status_->setWordWrap(true);
    right->addWidget(status_);

    // The service buttons stay off until Open has finished the identity read.
    service_->SetButtonsEnabled(false);
    CloseOnEscape(this);

    askSavePath = [this](const QString& proposed) {
        QFileDialog dialog(this, QStringLiteral("Save data to file"), DefaultFileFolder(),
                           QStringLiteral("ECU-files (*.ecu)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog adds ".ecu" itself, so a name typed without it is checked for overwriting as
        // the file it will be.
        dialog.setDefaultSuffix(QStringLiteral("ecu"));
        dialog.selectFile(proposed + QStringLiteral(".ecu"));
        // value(0) gives an empty string when nothing is selected, as after a cancel, and callers
        // treat an empty path as no file.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    askLoadPath = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Load file"), DefaultFileFolder(),
                                            QStringLiteral("ECU-files (*.ecu)"));
    };
}

SaveECU2Disk::~SaveECU2Disk() = default;

WriteECUResults* SaveECU2Disk::Results() const { return results_; }
CompareView* SaveECU2Disk::Comparison() const { return compare_; }

void SaveECU2Disk::Open()
{
    // The window's place: the top left corner of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    KeepOnScreen(this);
    // The address selector is placed beside this window; closeEvent moves it back beside the
    // parent.
    context_.addressSelector.Beside(this);
    SetRunning(true);
    // The identity read runs as a run, so the buttons stay off during it. Afterwards the service
    // buttons are enabled even if the read failed, and only the status reports the failure.
    const bool identified = ReadEcuIdentity(context_.channel, context_.identity);
    SetRunning(false);
    service_->SetButtonsEnabled(true);
    if (!identified)
        SetStatus(QStringLiteral("The ECU did not answer the identity read."), true);
    // The window may have been closed during the read. In that case closeEvent only hid it, so the
    // close is completed here.
    if (closeAfterRun_)
        close();
}

QString SaveECU2Disk::ListingText() const { return info_->toPlainText(); }
void SaveECU2Disk::SetListingText(const QString& text) { info_->setPlainText(text); }
QString SaveECU2Disk::StatusText() const { return status_->text(); }

void SaveECU2Disk::SetStatus(const QString& text, bool problem)
{
    status_->setText(text);
    // An empty style sheet clears the red left by an earlier problem.
    status_->setStyleSheet(problem ? QStringLiteral("color: #b02a2a;") : QString());
}

void SaveECU2Disk::SetRunning(bool running)
{
    // The slots and closeEvent check running_, and the service panel's buttons follow the listing
    // buttons.
    running_ = running;
    for (QPushButton* button : listingButtons_)
        button->setEnabled(!running);
    service_->SetButtonsEnabled(!running);
}

bool SaveECU2Disk::BeginRun()
{
    // A second run is refused, not queued.
    if (running_)
        return false;
    SetRunning(true);
    return true;
}

void SaveECU2Disk::EndRun()
{
    SetRunning(false);
    // The close that closeEvent put off happens here, once the run is over.
    if (closeAfterRun_)
        close();
}

ReadProgress SaveECU2Disk::EnvironmentProgress()
{
    ReadProgress progress;
    // The progress window is created on the first read and kept for later ones; each read shows it
    // again from 0.
    progress.started = [this] {
        if (!progressWindow_)
            progressWindow_ = new MenuReadProgressWindow(this);
        progressWindow_->SetPercent(0);
        progressWindow_->show();
    };
    progress.advanced = [this](double percent) {
        if (progressWindow_)
            progressWindow_->SetPercent(percent);
        // The bar takes whole percents within 0..100: 104.3 gives 100 and 57.8 gives 57.
        progress_->setValue(int(std::clamp(percent, 0.0, 100.0)));
    };
    progress.finished = [this] {
        if (progressWindow_)
            progressWindow_->hide();
    };
    return progress;
}

void SaveECU2Disk::ReadMenus()
{
    const ReadProgress progress = EnvironmentProgress();
    // started and finished are called around ReadAllMenus, so the progress window is shown for the
    // whole read and hidden after it.
    progress.started();
    ReadAllMenus(context_.channel, context_.menus, context_.modes, progress);
    progress.finished();
}

void SaveECU2Disk::ReadEnvironment()
{
    ReadMenus();
    ReadEcuIdentity(context_.channel, context_.identity);
}

void SaveECU2Disk::ReadECU2File()
{
    if (running_)
        return;
    SetRunning(true);
    // The listing is cleared first and then replaced by whatever the read returns, complete or
    // not.
    info_->clear();
    SetStatus(QStringLiteral("Reading the ECU..."));
    // The two check boxes decide whether read-only values and system settings go into the listing.
    const ListingOptions options{readOnly_->isChecked(), system_->isChecked()};
    const ListingRead read = ReadEcuListing(context_.channel, context_.menus, context_.modes, context_.identity,
                                            options, EnvironmentProgress());
    info_->setPlainText(read.text);
    progress_->setValue(100);
    // Example: 3 failed reads and a failed identity read give "Incomplete: 3; the identity read
    // failed. ...", shown in red.
    if (!read.Complete())
        SetStatus(QStringLiteral("Incomplete: %1%2. Lines of failed reads show the values read before.")
                      .arg(read.failures)
                      .arg(read.identified ? QString() : QStringLiteral("; the identity read failed")),
                  true);
    else
        SetStatus(QStringLiteral("%1 parameters read.").arg(read.parameters));
    SetRunning(false);
    if (closeAfterRun_)
        close();
}

void SaveECU2Disk::SaveToFile()
{
    const EcuIdentity& id = context_.identity;
    // The proposed name comes from the pilot name, ECU type and serial of the last identity read.
    // With no askSavePath, the path is empty and nothing is saved.
    const QString path = askSavePath ? askSavePath(ProposedEcuFileName(id.PilotNameText, id.EcuType, id.EcuSerial)) : QString();
    if (path.isEmpty())
        return;
    QString error;
    // The listing is saved as it is shown, including any hand edits.
    if (!SaveEcuFile(path, info_->toPlainText(), &error)) {
        SetStatus(QStringLiteral("Not saved: %1").arg(error), true);
        QMessageBox::warning(this, QStringLiteral("Save data to file"),
                             QStringLiteral("The file %1 could not be written:\n%2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    SetStatus(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(path)));
}

void SaveECU2Disk::LoadFromFile()
{
    const QString path = askLoadPath ? askLoadPath() : QString();
    if (!path.isEmpty())
        LoadFile(path);
}

bool SaveECU2Disk::LoadFile(const QString& path)
{
    QString text, error;
    // The listing is replaced only on success, so a failed load leaves it as it was.
    if (!LoadEcuFile(path, &text, &error)) {
        SetStatus(QStringLiteral("Not loaded: %1").arg(error), true);
        QMessageBox::warning(this, QStringLiteral("Load file"),
                             QStringLiteral("The file %1 could not be read:\n%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    info_->setPlainText(text);
    SetStatus(QStringLiteral("Loaded %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void SaveECU2Disk::WriteFile2ECU()
{
    if (running_)
        return;
    // A listing with no parameter line is refused before anything is sent or any button changes.
    if (!HasParameterLine(info_->toPlainText())) {
        SetStatus(QStringLiteral("Nothing was sent: the listing holds no parameter line."), true);
        return;
    }
    SetRunning(true);
    // The results window is created once and deleted when it is closed. The QPointer below notices
    // the deletion, so a window closed during the write is no longer touched.
    if (!results_) {
        results_ = new WriteECUResults(this);
        results_->setAttribute(Qt::WA_DeleteOnClose);
        CentreOver(results_, this);
    }
    RestoreJob job;
    job.mode = ConfigRestore::Mode::Write;
    job.noEnvRead = noEnvRead_->isChecked();
    job.backupFolder = backupFolder;
    job.readEnvironment = [this] { ReadEnvironment(); };
    job.readMenus = [this] { ReadMenus(); };
    // The third argument to Start is true unless the environment read is suppressed.
    job.started = [this, &job](const QString& backup, const QString& error) {
        results_->Start(backup, error, !job.noEnvRead);
        results_->show();
        results_->raise();
    };
    QPointer<WriteECUResults> results = results_;
    // Called for each line; when there is no line, it still refreshes the error summary from the
    // counts.
    job.lineDone = [results](const std::optional<RestoreLine>& line, const RestoreCounts& counts) {
        if (!results)
            return;
        if (line)
            results->AppendLine(line->report);
        results->SetSummary(ErrorSummary(counts.errors));
    };
    const RestoreOutcome outcome = RunRestoreJob(context_.channel, context_.menus, context_.modes, context_.identity,
                                                 info_->toPlainText(), job);
    if (results)
        results->Done(outcome);
    // Aborted means no backup could be saved, so nothing was written. The status turns red in that
    // case or when any write failed.
    SetStatus(outcome.Aborted() ? QStringLiteral("Nothing was written: no backup could be saved (%1).").arg(outcome.backupError)
                                : QStringLiteral("Written: %1 values, %2 errors.").arg(outcome.counts.written).arg(outcome.counts.errors),
              outcome.Aborted() || outcome.counts.errors > 0);
    SetRunning(false);
    if (closeAfterRun_)
        close();
}

void SaveECU2Disk::CompareWithEcu()
{
    if (running_)
        return;
    SetRunning(true);
    if (!compare_) {
        compare_ = new CompareView(this);
        compare_->setAttribute(Qt::WA_DeleteOnClose);
        CentreOver(compare_, this);
    }
    // No backup folder is given in compare mode, and the started handler ignores the backup path
    // and error it receives.
    RestoreJob job;
    job.mode = ConfigRestore::Mode::Compare;
    job.noEnvRead = noEnvRead_->isChecked();
    job.readEnvironment = [this] { ReadEnvironment(); };
    job.readMenus = [this] { ReadMenus(); };
    QPointer<CompareView> view = compare_;
    job.started = [view](const QString&, const QString&) {
        if (!view)
            return;
        view->Start();
        view->show();
        view->raise();
    };
    // Only the lines are added here; the counts are shown once, by Done.
    job.lineDone = [view](const std::optional<RestoreLine>& line, const RestoreCounts&) {
        if (view && line)
            view->AddLine(*line);
    };
    const RestoreOutcome outcome = RunRestoreJob(context_.channel, context_.menus, context_.modes, context_.identity,
                                                 info_->toPlainText(), job);
    if (view)
        view->Done(outcome.counts);
    SetStatus(QStringLiteral("Compared: %1 values would change, %2 errors.").arg(outcome.counts.changed).arg(outcome.counts.errors),
              outcome.counts.errors > 0);
    SetRunning(false);
    if (closeAfterRun_)
        close();
}

void SaveECU2Disk::Send2Printer()
{
    // The listing is split into the lines the layout needs; the identity's ECU type sets the
    // printed title and the model picture.
    PrintWithDialog(this, ListingLines(info_->toPlainText()), context_.identity.EcuType);
}

void SaveECU2Disk::closeEvent(QCloseEvent* event)
{
    if (running_) {
        // Leaves the screen now; the exchange in progress ends first, then the window closes.
        closeAfterRun_ = true;
        hide();
        // When there is a host, it is told at once that the window is leaving, although the close
        // itself waits for the run to end.
        if (context_.host)
            context_.host->BeginLeave(this);
        event->ignore();
        return;
    }
    if (progressWindow_)
        progressWindow_->hide();
    // The address selector goes back beside the parent window before the window is left.
    context_.addressSelector.Beside(parentWidget());
    LeaveWindow(context_, this);
    event->accept();
}

} // namespace corvane
