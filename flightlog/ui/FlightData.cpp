/*
 * The "ECU Turbine Log data" window: it builds the menus, three buttons and two text boxes, and
 * hands downloads, loads and saves to a FlightLog that holds the log. FlightLog's Changed signal
 * refreshes the boxes. The file dialogs, the size dialog and the clock are reached through the
 * askSavePath, askOpenPath, askExportPath, askExportSize and now members set in the constructor,
 * so they can be replaced. A download disables the window until the result returns. A close asked
 * for during it can set saveAfterDownload_, and Download then calls close() again to run the save.
 * The graph window is made on first use and reads the samples through a callback.
 */
#include "flightlog/ui/FlightData.h"

#include "common/WholeFile.h"
#include "common/Notifier.h"
#include "flightlog/FlightLog.h"
#include "flightlog/ui/FlightGraph.h"
#include "flightlog/ui/Graphics.h"
#include "link/CommandChannel.h"
#include "link/EcuIdentity.h"
#include "session/AppContext.h"
#include "widgets/EscapeClose.h"
#include "common/FileFolders.h"
#include "widgets/WindowPlacement.h"
#include "widgets/WindowQuestions.h"
#include "session/WorkingWindowHost.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

namespace {

const QString kLogFilter = QStringLiteral("Log-files (*.log)");

// Width and height of an exported picture.
std::optional<QSize> AskSize(QWidget* parent, bool pdf)
{
    // A modal dialog. Cancel gives no size, and the spin box ranges keep the size at least 200 ×
    // 150 and at most 10000 in each direction.
    QDialog dialog(parent);
    dialog.setWindowTitle(pdf ? QStringLiteral("Graph as PDF") : QStringLiteral("Graph as PNG"));
    auto* form = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    width->setObjectName(QStringLiteral("ExportWidth"));
    height->setObjectName(QStringLiteral("ExportHeight"));
    width->setRange(200, 10000);
    height->setRange(150, 10000);
    // A4 landscape in points for a PDF, a wide screen picture for a PNG.
    width->setValue(pdf ? 842 : 1600);
    height->setValue(pdf ? 595 : 900);
    const QString unit = pdf ? QStringLiteral(" pt") : QStringLiteral(" px");
    width->setSuffix(unit);
    height->setSuffix(unit);
    form->addRow(QStringLiteral("&Width:"), width);
    form->addRow(QStringLiteral("&Height:"), height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(width->value(), height->value());
}

} // namespace

FlightData::FlightData(AppContext& context, QWidget* parent)
    : FlightData(context.channel, context.identity, context.notifier, parent)
{
    // Only this constructor sets host_ and addressSelector_ from the context. The other one starts
    // from the members' defaults.
    host_ = context.host;
    addressSelector_ = context.addressSelector;
}

FlightData::FlightData(CommandChannel& channel, EcuIdentity& identity, Notifier& notifier, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      channel_(channel),
      identity_(identity),
      notifier_(notifier),
      log_(new FlightLog(channel, notifier, this))
{
    folder_ = DefaultFileFolder(); // then the folder last used
    Build();
    // Every Changed of the log rewrites both text boxes through Show.
    connect(log_, &FlightLog::Changed, this, &FlightData::Show);

    // Each of these callbacks starts in folder_, so the last folder used by a save, load or export
    // is offered next.
    askSavePath = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save Flight Data"), QDir(folder_).filePath(proposed),
                                            kLogFilter);
    };
    askOpenPath = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Load Flight Data"), folder_, kLogFilter);
    };
    askExportPath = [this](const QString& caption, const QString& filter, const QString& proposed) {
        return QFileDialog::getSaveFileName(this, caption, QDir(folder_).filePath(proposed), filter);
    };
    askExportSize = [this](bool pdf) { return AskSize(this, pdf); };
    now = [] { return QDateTime::currentDateTime(); };
    // The proposed name is taken again on every Load and after every download, successful or not.
    proposedName_ = FlightLog::ProposedFileName(now());
}

FlightData::~FlightData() = default;

Graphics* FlightData::GraphicsWindow() const { return graphics_; }

void FlightData::Build()
{
    setObjectName(QStringLiteral("FlightData"));
    setWindowTitle(QStringLiteral("ECU Turbine Log data"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("Datei"));
    QAction* load = file->addAction(QStringLiteral("Load Flight Data"));
    load->setObjectName(QStringLiteral("Laden"));
    load->setShortcut(QKeySequence::Open);
    connect(load, &QAction::triggered, this, &FlightData::LoadLogData);
    QAction* save = file->addAction(QStringLiteral("Save Flight Data"));
    save->setObjectName(QStringLiteral("Speichern"));
    save->setShortcut(QKeySequence::Save);
    // The lambda drops SaveLogData's bool, which only MayClose uses.
    connect(save, &QAction::triggered, this, [this] { SaveLogData(); });
    file->addSeparator();
    QAction* csv = file->addAction(QStringLiteral("Export Samples as CSV..."));
    csv->setObjectName(QStringLiteral("ExportCsv"));
    connect(csv, &QAction::triggered, this, &FlightData::ExportCsv);
    QAction* png = file->addAction(QStringLiteral("Export Graph as PNG..."));
    png->setObjectName(QStringLiteral("ExportPng"));
    connect(png, &QAction::triggered, this, [this] { ExportGraph(false); });
    QAction* pdf = file->addAction(QStringLiteral("Export Graph as PDF..."));
    pdf->setObjectName(QStringLiteral("ExportPdf"));
    connect(pdf, &QAction::triggered, this, [this] { ExportGraph(true); });

    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    auto* buttons = new QHBoxLayout;
    readLog_ = new QPushButton(QStringLiteral("Read LogData From ECU"), centre);
    readLog_->setObjectName(QStringLiteral("Command2"));
    readShutdown_ = new QPushButton(QStringLiteral("Read ShutDown Data"), centre);
    readShutdown_->setObjectName(QStringLiteral("Command3"));
    showGraphics_ = new QPushButton(QStringLiteral("Show Graphics"), centre);
    showGraphics_->setObjectName(QStringLiteral("Command1"));
    connect(readLog_, &QPushButton::clicked, this, &FlightData::ReadLogFromECU);
    connect(readShutdown_, &QPushButton::clicked, this, &FlightData::ReadShutDownFromECU);
    connect(showGraphics_, &QPushButton::clicked, this, &FlightData::ShowGraphics);
    buttons->addWidget(readLog_);
    buttons->addWidget(readShutdown_);
    buttons->addWidget(showGraphics_);
    buttons->addStretch();
    layout->addLayout(buttons);

    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    // The header line over the samples with the same tab stops, so its names stand over their
    // columns, and moving sideways through the samples moves it along.
    const double tabStop = QFontMetricsF(mono).horizontalAdvance(QLatin1Char('0')) * 9;
    top_ = new QPlainTextEdit(centre);
    top_->setObjectName(QStringLiteral("FlightDataTop"));
    top_->setReadOnly(true);
    top_->setFont(mono);
    top_->setLineWrapMode(QPlainTextEdit::NoWrap);
    top_->setTabStopDistance(tabStop);
    // The header box has no scroll bars of its own. It moves only through the link from the sample
    // box's horizontal bar.
    top_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    top_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Exactly one line high: line spacing, both frames, both document margins and 2 pixels more.
    top_->setFixedHeight(QFontMetrics(mono).lineSpacing() + 2 * top_->frameWidth()
                         + int(2 * top_->document()->documentMargin()) + 2);
    top_->setFocusPolicy(Qt::NoFocus);
    text_ = new QPlainTextEdit(centre);
    text_->setObjectName(QStringLiteral("FlightDataText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(mono);
    text_->setTabStopDistance(tabStop);
    // A one-way link: scrolling the samples sideways moves the header, but not the other way
    // round.
    connect(text_->horizontalScrollBar(), &QScrollBar::valueChanged, top_->horizontalScrollBar(), &QScrollBar::setValue);
    top_->setMinimumWidth(300);
    info_ = new QLabel(centre);
    info_->setObjectName(QStringLiteral("FlightDataInfo"));
    info_->setWordWrap(true);
    layout->addWidget(top_);
    layout->addWidget(text_, 1);
    layout->addWidget(info_);
    setCentralWidget(centre);
    resize(900, 560);
    CloseOnEscape(this);
}

void FlightData::Load()
{
    // The window is shrunk to fit the available screen area before it is placed in the corner, so
    // KeepOnScreen gets a size that fits.
    if (const QScreen* shown = screen())
        resize(size().boundedTo(shown->availableGeometry().size()));
    move(0, 0);
    KeepOnScreen(this);
    addressSelector_.Beside(this);
    // Each opening marks the log as unsaved, so closing asks about saving even when the log held
    // was saved before.
    log_->WindowLoad();
    proposedName_ = FlightLog::ProposedFileName(now());
    // The identity is read before AcsFlag is used, and the shutdown button is shown only when the
    // flag is set.
    ReadEcuIdentity(channel_, identity_);
    readShutdown_->setVisible(identity_.AcsFlag);
    Show();
    const qsizetype samples = log_->Data().samples.size();
    // The info line shows the count of samples held, or nothing when the log is empty.
    SetInfo(samples > 0 ? QStringLiteral("%1 samples").arg(samples) : QString());
}

void FlightData::Show()
{
    top_->setPlainText(log_->FlightDataTop());
    text_->setPlainText(log_->FlightDataText());
}

void FlightData::SetInfo(const QString& text, bool problem)
{
    info_->setText(text);
    info_->setStyleSheet(problem ? QStringLiteral("color: #b02a2a;") : QString());
}

void FlightData::Report(const DownloadResult& result)
{
    // A refusal leaves the info line unchanged.
    if (result.outcome == DownloadResult::Refused)
        return; // the message box has been shown
    const QString problem = result.Problem();
    // On success the count read is shown. A problem is shown in red and also as a message box with
    // the window's title.
    SetInfo(problem.isEmpty() ? QStringLiteral("%1 samples read from the ECU").arg(result.samples) : problem,
            !problem.isEmpty());
    if (!problem.isEmpty())
        notifier_.Message(problem, windowTitle());
}

void FlightData::Download(bool shutdown)
{
    // A second request while a download runs returns at once.
    if (log_->Downloading())
        return;
    // Nothing else of this window runs while the block comes in.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    // The call returns only when the block has ended, and the result tells how it ended.
    const DownloadResult result = shutdown ? log_->ReadShutDownFromECU() : log_->ReadLogFromECU();
    proposedName_ = FlightLog::ProposedFileName(now());
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
    // The byte-count window the block showed goes again.
    if (closeBlockInfo)
        closeBlockInfo();
    // Closed while the block came in: the log is held for the next opening, nothing is shown.
    if (isHidden())
        return;
    Report(result);
    Show();
    // MayClose set this when the operator chose Save during the download. The new close() reaches
    // MayClose with the flag set, which then skips the question and goes straight to saving.
    if (saveAfterDownload_)
        close(); // the save the operator chose as the window was closed during the download
}

void FlightData::ReadLogFromECU() { Download(false); }

void FlightData::ReadShutDownFromECU()
{
    // Without AcsFlag the request does nothing, even if the slot is called directly.
    if (identity_.AcsFlag)
        Download(true);
}

bool FlightData::SaveLogData()
{
    // A cancelled dialog gives an empty path: nothing is saved and false tells MayClose to ask
    // again.
    const QString path = askSavePath(proposedName_);
    if (path.isEmpty())
        return false;
    // The folder is remembered even when the save then fails.
    folder_ = QFileInfo(path).absolutePath();
    const QString error = log_->SaveLogData(path);
    if (!error.isEmpty()) {
        notifier_.Message(error, windowTitle());
        return false;
    }
    return true;
}

void FlightData::LoadLogData()
{
    const QString path = askOpenPath();
    if (!path.isEmpty())
        OpenLogFile(path);
}

bool FlightData::OpenLogFile(const QString& path)
{
    // The folder is remembered before loading. On failure FlightLog keeps the log held and only
    // the message is shown.
    folder_ = QFileInfo(path).absolutePath();
    const QString error = log_->LoadLogData(path);
    if (!error.isEmpty()) {
        notifier_.Message(error, windowTitle());
        return false;
    }
    // The info line names the file and the count of samples loaded.
    SetInfo(QStringLiteral("%1 samples from %2").arg(log_->Data().samples.size()).arg(QFileInfo(path).fileName()));
    return true;
}

Graphics* FlightData::EnsureGraphics()
{
    // The graph window is made once and parented to this window. Its callback returns the samples
    // held at each call, so a later download or load shows in its next graph.
    if (!graphics_)
        graphics_ = new Graphics([this] { return log_->Data().samples; }, this);
    return graphics_;
}

void FlightData::ShowGraphics()
{
    Graphics* graphics = EnsureGraphics();
    // When ShowOverview reports false the graph window is not shown.
    if (!graphics->ShowOverview())
        return;
    if (const QScreen* shown = screen())
        graphics->resize(graphics->size().boundedTo(shown->availableGeometry().size()));
    graphics->show();
    graphics->raise();
    graphics->activateWindow();
}

// The pair is drawn into the graph window, which is made if needed but not shown by this call.
void FlightData::GraphShow(GraphPair pair, int sel) { EnsureGraphics()->ShowPair(pair, sel); }
void FlightData::GraphShowRpms(int sel) { GraphShow(GraphPair::Rpms, sel); }
void FlightData::GraphShowEGT(int sel) { GraphShow(GraphPair::Egt, sel); }
void FlightData::GraphShowAirSpeed(int sel) { GraphShow(GraphPair::AirSpeed, sel); }
void FlightData::GraphShowVoltage(int sel) { GraphShow(GraphPair::Voltage, sel); }
void FlightData::GraphShowRC(int sel) { GraphShow(GraphPair::RC, sel); }

void FlightData::ExportCsv()
{
    // The CSV name follows the proposed log name: "ddMMyy_HHmmss.log" becomes "ddMMyy_HHmmss.csv".
    const QString proposed = QFileInfo(proposedName_).completeBaseName() + QStringLiteral(".csv");
    const QString path = askExportPath(QStringLiteral("Export Samples as CSV"), QStringLiteral("CSV files (*.csv)"), proposed);
    if (path.isEmpty())
        return;
    folder_ = QFileInfo(path).absolutePath();
    QString error;
    // The CSV is written as UTF-8. The count of skipped lines is not requested.
    if (!WriteWholeFile(path, LogCsv(log_->Data()).toUtf8(), &error))
        notifier_.Message(QStringLiteral("Cannot write %1: %2").arg(QFileInfo(path).fileName(), error), windowTitle());
}

void FlightData::ExportGraph(bool pdf)
{
    // What the graph window shows, or the overview when it shows nothing yet.
    GraphData graph;
    // A graph the window already holds is exported as it stands. Otherwise the overview is built
    // from the log held.
    if (graphics_ && !graphics_->Strip()->Graph().Empty()) {
        graph = graphics_->Strip()->Graph();
    } else if (const auto overview = OverviewGraph(log_->Data().samples)) {
        graph = *overview;
    } else {
        notifier_.Message(QStringLiteral("Too few samples for a graph: at least 3 are needed."), windowTitle());
        return;
    }
    // The size is asked before the path, and cancelling either step ends the export without a
    // message.
    const auto size = askExportSize(pdf);
    if (!size)
        return;
    const QString base = QFileInfo(proposedName_).completeBaseName();
    const QString path = pdf ? askExportPath(QStringLiteral("Export Graph as PDF"), QStringLiteral("PDF files (*.pdf)"),
                                             base + QStringLiteral(".pdf"))
                             : askExportPath(QStringLiteral("Export Graph as PNG"), QStringLiteral("PNG pictures (*.png)"),
                                             base + QStringLiteral(".png"));
    if (path.isEmpty())
        return;
    folder_ = QFileInfo(path).absolutePath();
    const QString error = SaveGraphPicture(graph, path, *size, pdf);
    if (!error.isEmpty())
        notifier_.Message(error, windowTitle());
}

bool FlightData::MayClose()
{
    // Asked whenever the log is not saved, also right after opening and during a download. A
    // save that is cancelled or fails asks again: only Cancel keeps the window, only Discard
    // drops the log.
    bool ask = !saveAfterDownload_;
    // The flag is used once: a later close asks the question again.
    saveAfterDownload_ = false;
    for (;;) {
        if (ask) {
            const QString text = log_->Downloading()
                                     ? QStringLiteral("The flight log is being read from the ECU and has not been saved."
                                                      "\n\nSave it once it has been read?")
                                     : QStringLiteral("The flight log has not been saved.\n\nSave it before closing?");
            switch (AskSaveOnClose(this, QStringLiteral("SaveLogBox"), text)) {
            case CloseAnswer::Cancel: return false;
            case CloseAnswer::Discard: return true;
            case CloseAnswer::Save: break;
            }
        }
        ask = true;
        // A Save answered during a download defers the save and keeps the window open. Download
        // closes the window again when the block has ended.
        if (log_->Downloading()) {
            // The block is still coming in below this question: the save follows its end.
            saveAfterDownload_ = true;
            SetInfo(QStringLiteral("The log is offered for saving once it has been read; then the window closes."));
            return false;
        }
        // A save that is cancelled or fails loops back to the question.
        if (SaveLogData())
            return true;
    }
}

void FlightData::closeEvent(QCloseEvent* event)
{
    const bool quiet = host_ && host_->EndingQuietly();
    // A quiet ending of the host closes without the question, and so does a log that is saved
    // (LogUnsaved 0).
    if (!quiet && log_->LogUnsaved == 1 && !MayClose()) {
        event->ignore();
        return;
    }
    // Cleared so that a download ending after this close does not call close() once more.
    saveAfterDownload_ = false;
    // The address selector goes back beside the parent window.
    addressSelector_.Beside(parentWidget());
    if (graphics_)
        graphics_->hide();
    // A download still on the stack ends at once; the line goes back with the window.
    if (host_)
        host_->Leave(this);
    QMainWindow::closeEvent(event);
}

} // namespace corvane
