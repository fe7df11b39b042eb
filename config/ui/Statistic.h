#pragma once
// "ECU Data": the summary of the Info, MinMax, Statistics and Limits menus, with printing.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

struct AppContext;

class Statistic : public QWidget {
    Q_OBJECT
public:
    explicit Statistic(AppContext& context, QWidget* parent = nullptr);

    // Re-reads the four menus' values and shows the summary, built once.
    void UpdateInfoBox();
    void Send2Printer();
    QString InfoText() const;
    QString StatusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& context_;
    QPlainTextEdit* info_;
    QLabel* status_;
    QPushButton* update_;
    bool running_ = false;
    bool closeAfterRun_ = false;
};

} // namespace corvane
