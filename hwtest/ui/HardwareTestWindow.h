#pragma once
// "HardwareTest": the ECU on the bench. The window binds its displays, fields and buttons to
// HardwareTest, whose 60 ms timer alone talks to the ECU; buttons only raise requests.
#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

struct AppContext;
class HardwareTest;
class NumLed;

class HardwareTestWindow : public QWidget {
    Q_OBJECT
public:
    // The test logic is created with the window and lives as long as it; the timer starts
    // with Start (the window load).
    HardwareTestWindow(AppContext& context, QWidget* parent = nullptr);
    ~HardwareTestWindow() override;

    HardwareTest& Test() { return *test_; }
    // Places the window at the top left corner and starts the timer.
    void Start();
    // A field or display by its object name (tests and pictures).
    QLineEdit* Field(const QString& name) const { return fields_.value(name); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Build();
    void Refresh();
    QLineEdit* AddField(const QString& name, QString* value, bool readOnly = false);
    QPushButton* AddButton(const QString& name, const QString& caption);
    NumLed* AddDisplay(const QString& name);
    void HoldButton(QPushButton* button, std::function<void()> pressed, std::function<void()> released);

    AppContext& context_;
    HardwareTest* test_ = nullptr;
    bool finishing_ = false;
    QHash<QString, QLineEdit*> fields_;
    QHash<QLineEdit*, QString*> values_;
    QHash<QString, NumLed*> displays_;
    QWidget* content_ = nullptr;
    QLineEdit* gpsTime_ = nullptr;
    QList<QPushButton*> holdButtons_;
};

// Opens the hardware test from the ECU system control window `owner`: the owner hides while
// the test runs and comes back when it ends ("Close" or the window's frame). The window is
// deleted when it closes. Returns the window, shown and running.
QWidget* OpenHardwareTest(AppContext& context, QWidget* owner);

} // namespace corvane
