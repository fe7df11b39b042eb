#pragma once
// The TestRun window: the console of the engine test stand. It builds its controls and binds
// them to the measurement cycle (StandCycle) with its sequencer, and to the instruments with
// their port settings (InstrumentPortSettings); printing is StandPrinter's. Every control
// carries the name the documents give it. It opens through the main window's "TestRun" button
// (test mode) and holds the ECU line while it is open.
#include "teststand/InstrumentPortSettings.h"
#include "teststand/StandCycle.h"
#include "teststand/StandPrint.h"
#include "teststand/StandSettings.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QPrinter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace corvane {
namespace stand {
class LabelPrinterChoice;
class PrintSystem;
} // namespace stand

struct AppContext;
class Led;
class ThrustChart;
class NumLed;
class SerialPort;
class TestProtocol;

class TestRun : public QWidget {
    Q_OBJECT
public:
    TestRun(AppContext& context, TestProtocol& protocol, QWidget* parent = nullptr);
    ~TestRun() override;

    // Shows the protocol window (the main window's).
    std::function<void()> showProtocol;
    // Shows the force meter port window (RS232ForceSetup) and returns it.
    std::function<QWidget*()> showForceSetup;
    // Asks where the protocol is saved when the window closes with unsaved rows; an empty path
    // is a cancel. Tests replace it.
    std::function<QString(const QString& proposed)> askProtocolPath;
    // Stands in for the report's print dialog (tests); it gets the pre-selected printer and
    // says whether to print.
    std::function<bool(QPrinter&)> askReportPrinter;
    // The printers the window prints on (CUPS unless a test gives its own); the label printer
    // list is filled again from it.
    void UsePrintSystem(std::unique_ptr<stand::PrintSystem> system);
    // Asks where "Export CSV" writes the values measured; an empty path is a cancel.
    std::function<QString(const QString& proposed)> askCsvPath;

    // Window load: instruments on, the cycle loaded and its timers running.
    void Load();

    stand::StandCycle& Cycle() { return *cycle_; }
    stand::StandInstruments& Instruments() { return *instruments_; }
    stand::StandProtocol& Protocol() { return *standProtocol_; }
    // What "Print" and "DymoPrint" print, taken now.
    stand::PrintValues PrintData() const;

    // Force port scan (ComPortSetupForce).
    void ForcePortSetup();

Q_SIGNALS:
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct TextBinding {
        QLineEdit* edit;
        QString stand::StandInputs::*member;
    };
    struct CheckBinding {
        QCheckBox* box;
        bool stand::StandInputs::*member;
    };
    struct ColumnBinding {
        QCheckBox* box;
        bool stand::ColumnSelection::*member;
    };

    void Build();
    QWidget* BuildHeader();
    QWidget* BuildActions();
    QWidget* BuildEngine();
    QWidget* BuildInstruments();
    QWidget* BuildPeaks();
    QWidget* BuildCorrection();
    QWidget* BuildMeasurement();
    QWidget* BuildSequencer();
    QWidget* BuildColumns();
    QWidget* BuildProtocol();
    QLineEdit* Text(const QString& name, QString stand::StandInputs::*member, int width = 70);
    QCheckBox* Check(const QString& name, const QString& caption, bool stand::StandInputs::*member);
    QPushButton* Button(const QString& name, const QString& caption, std::function<void()> action);
    NumLed* Display(const QString& name, int digits, const QColor& colour);

    void ShowInputs();
    void ShowDisplay();
    void InstrumentClicked(int which, bool checked);
    void Unload();
    bool MayLeave();
    void ShowNotice(const QString& text);
    void AskAmbient();
    void PrintLabel();
    void PrintReport();

    AppContext& context_;
    TestProtocol& protocol_;
    stand::StandSettings settings_;
    std::unique_ptr<SerialPort> forcePort_, pressurePort_, torquePort_;
    std::unique_ptr<stand::StandInstruments> instruments_;
    std::unique_ptr<stand::InstrumentPortSettings> portSettings_;
    std::unique_ptr<stand::StandEcu> ecu_;
    std::unique_ptr<stand::WeatherClient> weather_;
    std::unique_ptr<stand::StandProtocol> standProtocol_;
    std::unique_ptr<stand::StandCycle> cycle_;
    std::unique_ptr<stand::PrintSystem> printSystem_;
    stand::LabelPrinterChoice* labelPrinter_ = nullptr;

    std::vector<TextBinding> texts_;
    std::vector<CheckBinding> checks_;
    std::vector<ColumnBinding> columns_;
    QMap<QString, NumLed*> displays_;
    QLabel *turbineState_ = nullptr, *ecuInfo_ = nullptr, *engineType_ = nullptr, *date_ = nullptr;
    QLabel *instrumentFault_ = nullptr, *weatherStatus_ = nullptr, *sequencerStatus_ = nullptr;
    QLabel* ambientSource_ = nullptr;
    Led *stable_ = nullptr, *forceLed0_ = nullptr, *forceLed1_ = nullptr, *staleLed_ = nullptr;
    Led *forceFault_ = nullptr, *pressureFault_ = nullptr, *torqueFault_ = nullptr;
    QLineEdit *forceCom_ = nullptr, *pressureCom_ = nullptr, *torqueCom_ = nullptr;
    QCheckBox *useForce_ = nullptr, *useNewForce_ = nullptr, *usePressure_ = nullptr, *useTorque_ = nullptr;
    QCheckBox *takeSamples_ = nullptr, *useIsa_ = nullptr, *useStand_ = nullptr;
    QPushButton *command8_ = nullptr, *collect2_ = nullptr, *collectIncr_ = nullptr, *sweep_ = nullptr;
    QList<QPushButton*> engineButtons_; // set points, start and stop: none for another ECU
    QPlainTextEdit* rows_ = nullptr;
    ThrustChart* chart_ = nullptr;
    QList<stand::RowValues> measured_; // every measurement since the window opened
    void ExportCsv();
    QTimer* forceTimer_ = nullptr; // ForceTimer: no work of its own; off while the force port is scanned
    bool loaded_ = false;
    bool unloaded_ = false;
};

} // namespace corvane
