#pragma once
// "ECU Turbine Log data": downloads the ECU's flight log and shut-down record, shows the header
// line and the samples, saves and loads *.log files, exports the samples as CSV and the graph as
// PNG or PDF, and opens the graph window. The logic is FlightLog; this window binds it to the
// buttons, boxes, menus and file dialogs.
#include "common/AddressSelectorPlacement.h"
#include "flightlog/GraphData.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

struct AppContext;
class CommandChannel;
class EcuIdentity;
class FlightLog;
class Graphics;
class Notifier;
class WorkingWindowHost;
struct DownloadResult;

class FlightData : public QMainWindow {
    Q_OBJECT
public:
    FlightData(AppContext& context, QWidget* parent = nullptr);
    FlightData(CommandChannel& channel, EcuIdentity& identity, Notifier& notifier, QWidget* parent = nullptr);
    ~FlightData() override;

    FlightLog& Log() const { return *log_; }
    Graphics* GraphicsWindow() const;

    // The window load, each time it opens: top-left corner, address selector beside it, the log
    // counts as unsaved, the ECU identity read ("Read ShutDown Data" only with ACS firmware), and
    // the log held shown again.
    void Load();

    // The operations of the buttons and menus.
    void ReadLogFromECU();
    void ReadShutDownFromECU();
    // True when saved; false when cancelled or failed (a failure is said in a message box).
    bool SaveLogData();
    void LoadLogData();
    void ShowGraphics();
    void GraphShowRpms(int sel);
    void GraphShowEGT(int sel);
    void GraphShowAirSpeed(int sel);
    void GraphShowVoltage(int sel);
    void GraphShowRC(int sel);
    void ExportCsv();
    void ExportGraph(bool pdf);

    // Loads a log file chosen elsewhere (command line, drop). False after a message when it
    // cannot be read.
    bool OpenLogFile(const QString& path);

    // How the window asks for files and sizes; tests replace them. An empty path is a cancel.
    std::function<QString(const QString& proposed)> askSavePath;
    std::function<QString()> askOpenPath;
    std::function<QString(const QString& caption, const QString& filter, const QString& proposed)> askExportPath;
    std::function<std::optional<QSize>(bool pdf)> askExportSize;
    // The clock of the proposed file names' stamp, taken when the window opens and at each
    // download; tests replace it.
    std::function<QDateTime()> now;
    // Closes the byte-count window a block shows (the main window's "RS232 Info") once the
    // download is in; set by the main window, which owns it.
    std::function<void()> closeBlockInfo;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Show();
    void Report(const DownloadResult& result);
    void SetInfo(const QString& text, bool problem = false);
    void Download(bool shutdown);
    void GraphShow(GraphPair pair, int sel);
    Graphics* EnsureGraphics();
    bool MayClose();

    CommandChannel& channel_;
    EcuIdentity& identity_;
    Notifier& notifier_;
    WorkingWindowHost* host_ = nullptr;
    AddressSelectorPlacement addressSelector_;
    FlightLog* log_ = nullptr;
    bool saveAfterDownload_ = false; // closed during a download with "Save": offered once it is read
    QPointer<Graphics> graphics_;
    QString folder_;
    QString proposedName_; // "ddmmyy_hhmmss.log"

    QPushButton* readLog_ = nullptr;
    QPushButton* readShutdown_ = nullptr;
    QPushButton* showGraphics_ = nullptr;
    QPlainTextEdit* top_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* info_ = nullptr;
};

} // namespace corvane
