#pragma once
// "Compare with ECU": each parameter line of a listing beside the ECU's value, marked
// unchanged, changed, or with the error a write would report. Nothing is written.
#include <QWidget>
#include <optional>

class QLabel;
class QTableWidget;
class QPushButton;

namespace corvane {

struct RestoreLine;
struct RestoreCounts;

class CompareView : public QWidget {
    Q_OBJECT
public:
    explicit CompareView(QWidget* parent = nullptr);

    void Start();
    void AddLine(const RestoreLine& line);
    void Done(const RestoreCounts& counts);

    QString SummaryText() const;
    int Rows() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTableWidget* table_;
    QLabel* summary_;
    QPushButton* close_;
    bool running_ = false;
};

} // namespace corvane
