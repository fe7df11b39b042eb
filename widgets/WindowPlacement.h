#pragma once
// Where the program's windows open, one rule for all of them, as an application-wide event
// filter installed once:
// - no window opens larger than the available screen area or reaching outside it;
// - dialogs and message boxes open centred over the window they belong to, and so do other
//   owned windows that do not place themselves;
// - a window that places itself before it is shown (top left, beside its owner) keeps that
//   place, moved only as far as needed to be on the screen;
// - window sizes are remembered per window (by object name, in the settings store) and
//   restored the next time the window opens, still within the screen.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <optional>

class QWidget;

namespace corvane {

class SettingsStore;

// For a window that moves itself while it is shown (beside its owner, to the top left): brings
// it back onto the screen as the placement does when a window opens. Does nothing where no
// placement is installed.
void KeepOnScreen(QWidget* window);

// The screen area a window may use: the installed placement's (which tests may inject), else
// the available area of the window's screen.
QRect AvailableAreaFor(QWidget* window);

class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // The settings section holding one "WIDTHxHEIGHT" text per window object name.
    static constexpr const char* kSection = "WindowSizes";

    // `settings` may be null: then sizes are not remembered.
    explicit WindowPlacement(SettingsStore* settings, QObject* parent = nullptr);

    // Places every top-level window the application shows from now on.
    void InstallOnApplication();

    // Uses this area instead of the screens' available areas (a small screen for tests).
    void SetAvailableArea(const QRect& area) { area_ = area; }
    // Uses this frame for windows whose frame the window system has not told yet, in place of
    // the estimate from the style's title bar (where the platform draws no frame, for tests).
    void SetFrameAllowance(const QMargins& margins) { allowance_ = margins; }
    // The frame assumed for a window before the window system has told its real one: a title
    // bar of the style's height and thin borders.
    static QMargins EstimatedFrame(const QWidget* window);

    // The available area for a window near `point`.
    QRect AvailableArea(const QPoint& point) const;

    // `frame` moved, and first shrunk when it is larger, so that it lies inside `area`.
    static QRect Fit(const QRect& frame, const QRect& area);

    // Applies the rules to a window about to be shown (the filter calls this).
    void Place(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Handles(const QWidget* window) const;
    void FitWindow(QWidget* window, const QRect& frame, const QMargins& margins, const QRect& area);
    QPoint FramePosition(const QWidget* window, const QMargins& margins) const;
    void Remember(QWidget* window);
    std::optional<QSize> Remembered(const QWidget* window) const;
    QMargins FrameAllowance(const QWidget* window) const;

    SettingsStore* settings_;
    std::optional<QRect> area_;
    std::optional<QMargins> allowance_;
};

} // namespace corvane
