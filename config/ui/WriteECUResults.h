#pragma once
// "Write Data to ECU": the report of a configuration write, line by line, with the error
// summary and the backup saved before the first write.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

struct RestoreOutcome;

class WriteECUResults : public QWidget {
    Q_OBJECT
public:
    explicit WriteECUResults(QWidget* parent = nullptr);

    // The run begins: Close disabled, an empty report, where the backup went.
    void Start(const QString& backupPath, const QString& backupError, bool environmentRead);
    void AppendLine(const QString& reportLine);
    void SetSummary(const QString& text);
    // "----- DONE ------", the beep, "    DONE !" after the summary, Close enabled.
    void Done(const RestoreOutcome& outcome);

    QString ReportText() const;
    QString SummaryText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* info_;
    QLabel* errorLabel_;
    QLabel* backupLabel_;
    QPushButton* close_;
};

} // namespace corvane
