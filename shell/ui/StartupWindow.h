#pragma once
// The main window "Startup": identity and connection texts, the engine picture, the six
// buttons that open the working windows, the menu bar and the status line. It binds to the
// shell's logic objects and holds no logic of its own.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;

namespace corvane {

class PictureBox;
class ShellRuntime;

class StartupWindow : public QMainWindow {
    Q_OBJECT
public:
    // The six buttons by object name, in their order on the window.
    static const QStringList& ButtonNames();
    // The engine pictures by object name (one resource each), in the type table's order.
    static const QStringList& PictureNames();

    explicit StartupWindow(ShellRuntime& runtime, QWidget* parent = nullptr);
    ~StartupWindow() override;

    // How a working window comes into being: `create` builds it (once, on first use; the window
    // gets this main window as owner), `afterOpen` runs each time after it is shown (for example
    // the live window's poll loop). Buttons without a registered window open a placeholder.
    using WindowFactory = std::function<QWidget*(QWidget* owner)>;
    using AfterOpen = std::function<void(QWidget* window)>;
    void RegisterWorkingWindow(const QString& buttonName, WindowFactory create, AfterOpen afterOpen = {});
    // Opens the window of one of the six buttons as the button does: take-over, show, extra step.
    // Returns the window when it opened at once; null when the line is held by another window,
    // or when a running connection check defers the opening until it has finished. `then` runs
    // with the window once it is open and its extra step has run (at once or deferred); it does
    // not run when the window cannot open.
    QWidget* OpenWorkingWindow(const QString& buttonName, const AfterOpen& then = {});
    QWidget* WorkingWindow(const QString& buttonName) const;

    // Display of the connection check.
    void SetConnectionTexts(const QString& found, const QString& info, const QString& pilot);
    // `engineType` names the type where it has no picture ("": none was reported).
    void ShowEnginePictures(const QStringList& visibleNames, const QString& engineType = QString());
    QStringList VisibleEnginePictures() const;
    // Command4 follows bit 0, Command5 bit 1 of the master mode.
    void ApplyModeVisibility(int masterMode);

    // The secondary windows, created on first use.
    QWidget* ShowAbout();
    QWidget* ShowAddressSelector();
    void CloseAddressSelector();
    // Keeps the address selector, when there is one, at the right edge of `anchor` (10 units
    // apart, same top): the main window, or the working window that uses the ECU.
    void PlaceAddressSelectorBeside(const QWidget* anchor);
    QWidget* ShowPortSetup();
    QWidget* ShowPilotForm();
    QWidget* ShowProtocol();
    QWidget* ShowRS232Info();
    void CloseRS232Info();
    // The printer chosen with "Setup Printer", used by the windows that print.
    QPrinter& Printer();

    // Hooks the program wires to its logic (kept as functions so that windows stay thin).
    std::function<QWidget*(QWidget* owner)> makeAbout;
    std::function<QWidget*(QWidget* owner)> makeAddressSelector;
    std::function<QWidget*(QWidget* owner)> makePortSetup;
    std::function<QWidget*(QWidget* owner)> makePilotForm;
    std::function<QWidget*(QWidget* owner)> makeWireless;
    // Closing the main window ends the program. True when an engine runs under PC control, so
    // that the operator is asked first.
    std::function<bool()> engineUnderPcControl;
    // The program's end once every window has gone (the application's quit by default).
    std::function<void()> endProgram;
    // Ends the program without asking (a stop signal).
    void CloseWithoutAsking();
    // A note under the connection texts (what became of PC control); empty hides it.
    void ShowNote(const QString& text);
    QString Note() const;

Q_SIGNALS:
    // The port setup window was shown (its scan and probe start from here).
    void PortSetupShown(QWidget* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct WorkingEntry {
        WindowFactory create;
        AfterOpen afterOpen;
        QPointer<QWidget> window;
    };

    void BuildMenus();
    void BuildCentre();
    void BuildStatusLine();
    void SetButtonsEnabled(bool enabled);
    void RefreshStatusLine();
    void SetupPrinter();
    QWidget* ShowSingle(QPointer<QWidget>& slot, const std::function<QWidget*(QWidget*)>& make);

    ShellRuntime& runtime_;
    QHash<QString, QPushButton*> buttons_;
    QHash<QString, WorkingEntry> working_;
    QHash<QString, PictureBox*> pictures_;
    QLabel* noPicture_ = nullptr;
    QLabel* ecuFound_ = nullptr;
    QLabel* ecuInfo_ = nullptr;
    QLabel* note_ = nullptr;
    bool closeConfirmed_ = false;
    bool quiet_ = false; // a stop signal: the program ends without any question
    QLabel* pilotName_ = nullptr;
    QLabel* infoLabel_ = nullptr;
    QLabel* sentLabel_ = nullptr;
    QLabel* receivedLabel_ = nullptr;
    QLabel* statusPort_ = nullptr;
    QLabel* statusBaud_ = nullptr;
    QLabel* statusState_ = nullptr;
    QLabel* statusError_ = nullptr;
    QLabel* statusCheck_ = nullptr;
    QPointer<QWidget> about_;
    QPointer<QWidget> selector_;
    QPointer<QWidget> portSetup_;
    QPointer<QWidget> pilotForm_;
    QPointer<QWidget> protocol_;
    QPointer<QWidget> rs232Info_;
    QPointer<QWidget> wireless_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace corvane
