#pragma once
// "Graphical Flight Data Diplay": the flight log chart with the menus "Track 1" and "Track 2"
// (which pair of log columns each y axis shows) and "Print" ("Print Graphics"), a button that
// shows the whole log again after zooming, and the readout of the values under the mouse.
#include "flightlog/GraphData.h"

#include <QMainWindow>
#include <functional>

class QLabel;
class QPrinter;

namespace corvane {

class FlightGraph;

class Graphics : public QMainWindow {
    Q_OBJECT
public:
    // `samples` gives the samples of the log held now (read at each graph operation).
    explicit Graphics(std::function<QStringList()> samples, QWidget* parent = nullptr);

    FlightGraph* Strip() const { return strip_; }

    // The overview: false (nothing changes) for fewer than three samples.
    bool ShowOverview();
    // A pair on axis `sel` (0: "Track 1", 1: "Track 2").
    void ShowPair(GraphPair pair, int sel);

    // "Print Graphics": the printer dialog (cancel ends silently), then the chart on one page.
    // Without any printer the picture goes to a PDF file chosen with askPdfPath.
    void PrintGraphics();
    // Draws the chart on a printer's page, as large as the page allows. False when the printer
    // cannot be used.
    bool PrintTo(QPrinter& printer);

    // File choice for printing to PDF (empty: cancelled). Defaults to a save dialog.
    std::function<QString(const QString& proposed)> askPdfPath;
    // A message in words (a failed print). Defaults to a message box.
    std::function<void(const QString& text)> tell;

private:
    std::function<QStringList()> samples_;
    FlightGraph* strip_ = nullptr;
    QLabel* readout_ = nullptr;
};

} // namespace corvane
