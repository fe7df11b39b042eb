#pragma once
// The About window "frmAbout": title, version, ECU serial number, the code and number fields
// that switch operating modes and unlock menus, the protocol display switch, and the starters
// of the system information viewer and the flashing tool. The window only collects input and
// shows results; the program's logic acts on its signals.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    void SetSerial(const QString& serial); // Label1 = "SN:" + serial
    QString CodeText() const;
    QString NumberText() const;
    bool ShowComTicked() const;
    // While the window reads from the ECU its OK button waits.
    void SetReading(bool reading);

Q_SIGNALS:
    void Opened();                                         // each time the window is shown
    void OkClicked(const QString& code, const QString& number);
    void Closed(bool showCom);                             // any way of closing
    void SystemInfoClicked();
    void FlashToolClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* serial_;
    QLineEdit* code_;
    QLineEdit* number_;
    QCheckBox* showCom_;
    QPushButton* ok_ = nullptr;
};

} // namespace corvane
