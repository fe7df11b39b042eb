#pragma once
// "ECU System Control": the configuration listing (readout, save, load, write with a report,
// compare); beside it the service panel with the service functions and the entry to the
// hardware test.
#include "config/ui/ServicePanel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvane {

struct AppContext;
struct ReadProgress;
class CompareView;
class MenuReadProgressWindow;
class WriteECUResults;

class SaveECU2Disk : public QWidget, private ServiceRuns {
    Q_OBJECT
public:
    explicit SaveECU2Disk(AppContext& context, QWidget* parent = nullptr);
    ~SaveECU2Disk() override;

    // "Hardware Test": the window hides itself and calls this; the hardware test shows it again
    // when it closes. Wired by whoever creates the window.
    std::function<void()> openHardwareTest;
    // Where a write saves the ECU's configuration first (the user's data folder by default).
    QString backupFolder;
    // Save and load dialogs; tests replace them. Empty result: cancelled.
    std::function<QString(const QString& proposed)> askSavePath;
    std::function<QString()> askLoadPath;

    // Window load: identifies the ECU and enables the service buttons.
    void Open();

    void ReadECU2File();
    void SaveToFile();
    void LoadFromFile();
    // Puts a configuration file into the listing as "Load file" does with the chosen file (also
    // for a file given on the command line). False, with the reason in the status line and a
    // message box, when it cannot be read; the listing then keeps its text.
    bool LoadFile(const QString& path);
    void WriteFile2ECU();
    void CompareWithEcu();
    void Send2Printer();

    ServicePanel* Service() const { return service_; }

    QString ListingText() const;
    void SetListingText(const QString& text);
    QString StatusText() const;
    WriteECUResults* Results() const;
    CompareView* Comparison() const;
    bool Running() const override { return running_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ReadProgress EnvironmentProgress();
    void ReadEnvironment();
    void ReadMenus();
    void SetRunning(bool running);
    void SetStatus(const QString& text, bool problem = false) override;
    // The service panel's runs.
    bool BeginRun() override;
    void EndRun() override;
    bool CloseRequested() const override { return closeAfterRun_; }

    AppContext& context_;
    QPlainTextEdit* info_;
    QCheckBox* readOnly_;
    QCheckBox* system_;
    QCheckBox* noEnvRead_;
    QProgressBar* progress_;
    QLabel* status_;
    QList<QPushButton*> listingButtons_;
    ServicePanel* service_;
    QPointer<MenuReadProgressWindow> progressWindow_;
    QPointer<WriteECUResults> results_;
    QPointer<CompareView> compare_;
    bool running_ = false;
    bool closeAfterRun_ = false;
};

} // namespace corvane
