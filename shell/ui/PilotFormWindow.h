#pragma once
// The pilot name window "PilotForm": shows the name the ECU holds and lets the user change it.
// The rules and the ECU write belong to the program's logic, which answers OkClicked.
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace corvane {

class PilotFormWindow : public QWidget {
    Q_OBJECT
public:
    explicit PilotFormWindow(QWidget* parent = nullptr);
    void SetName(const QString& name);
    QString Name() const;
    // While the window reads from or writes to the ECU its OK button waits.
    void SetBusy(bool busy);
    // While a working window holds the ECU line the name cannot be written either.
    void SetLineFree(bool free);

Q_SIGNALS:
    void Opened();
    void OkClicked(const QString& name);
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* name_;
    QPushButton* ok_ = nullptr;
    bool busy_ = false;
    bool lineFree_ = true;
};

} // namespace corvane
