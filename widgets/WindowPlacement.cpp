#include "widgets/WindowPlacement.h"

#include "common/SettingsStore.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace corvane {

namespace {

// Set on a window once it has been placed: later showings only keep it on the screen.
constexpr const char* kPlaced = "corvanePlaced";

// Sent to a window that moved itself; the installed placement answers it.
const QEvent::Type kKeepOnScreen = static_cast<QEvent::Type>(QEvent::registerEventType());

// Asks the installed placement for the area a window may use.
const QEvent::Type kAskArea = static_cast<QEvent::Type>(QEvent::registerEventType());
class AreaEvent : public QEvent {
public:
    AreaEvent() : QEvent(kAskArea) {}
    QRect area;
};

bool IsDialog(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return qobject_cast<const QDialog*>(window) || type == Qt::Dialog || type == Qt::Sheet;
}

// The window a window belongs to: its parent's window; for a dialog without a parent, the
// window the user was working in.
QWidget* Owner(const QWidget* window)
{
    if (QWidget* parent = window->parentWidget())
        return parent->window();
    if (IsDialog(window)) {
        QWidget* active = QApplication::activeWindow();
        if (active && active != window)
            return active;
    }
    return nullptr;
}

// Whether the window system has told the window its frame: a move then places that frame.
bool FrameKnown(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle && !handle->frameMargins().isNull();
}

bool Resizable(const QWidget* window)
{
    const QSize min = window->minimumSize();
    const QSize max = window->maximumSize();
    return min.width() < max.width() || min.height() < max.height();
}

} // namespace

void KeepOnScreen(QWidget* window)
{
    if (!window)
        return;
    QEvent keep(kKeepOnScreen);
    QCoreApplication::sendEvent(window, &keep);
}

QRect AvailableAreaFor(QWidget* window)
{
    AreaEvent ask;
    QCoreApplication::sendEvent(window, &ask);
    if (ask.area.isValid())
        return ask.area;
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

WindowPlacement::WindowPlacement(SettingsStore* settings, QObject* parent) : QObject(parent), settings_(settings) {}

void WindowPlacement::InstallOnApplication()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QRect WindowPlacement::AvailableArea(const QPoint& point) const
{
    if (area_)
        return *area_;
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect WindowPlacement::Fit(const QRect& frame, const QRect& area)
{
    if (!area.isValid())
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

bool WindowPlacement::Handles(const QWidget* window) const
{
    if (!window->isWindow())
        return false;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::ForeignWindow:
        return false;
    default:
        return true;
    }
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == kAskArea) {
        if (auto* window = qobject_cast<QWidget*>(watched))
            static_cast<AreaEvent*>(event)->area = AvailableArea(window->frameGeometry().center());
        return true;
    }
    if (event->type() == kKeepOnScreen) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && Handles(window) && !window->isMaximized() && !window->isFullScreen()) {
            const QMargins margins = FrameAllowance(window);
            QRect frame(FramePosition(window, margins), window->size().grownBy(margins));
            FitWindow(window, frame, margins, AvailableArea(frame.center()));
        }
        return true;
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && Handles(window)) {
            if (event->type() == QEvent::Show)
                Place(window);
            else if (window->property(kPlaced).toBool())
                Remember(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

QMargins WindowPlacement::FrameAllowance(const QWidget* window) const
{
    // Once a window has been on the screen its frame is known; before that it is estimated
    // from the title bar, so that the title bar is not placed above the screen's top. A frame
    // given to the placement stands for every window's.
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return QMargins();
    if (allowance_)
        return *allowance_;
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull())
            return known;
    }
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (frame != inner)
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return QMargins();
    return EstimatedFrame(window);
}

QMargins WindowPlacement::EstimatedFrame(const QWidget* window)
{
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(2, title, 2, 2);
}

void WindowPlacement::Place(QWidget* window)
{
    if (window->isMaximized() || window->isFullScreen())
        return; // the window system fits those
    const bool first = !window->property(kPlaced).toBool();
    window->setProperty(kPlaced, true);
    // A dialog moves into place on its own when it is shown; any other window that was moved
    // before being shown has chosen its place.
    const bool placedItself = window->testAttribute(Qt::WA_Moved) && !IsDialog(window);
    QWidget* owner = Owner(window);

    if (first && Resizable(window)) {
        if (const std::optional<QSize> size = Remembered(window))
            window->resize(size->expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    }

    const QMargins margins = FrameAllowance(window);
    QRect frame(FramePosition(window, margins), window->size().grownBy(margins));
    if (first && !placedItself) {
        const QPoint centre = owner ? owner->frameGeometry().center() : AvailableArea(window->pos()).center();
        frame.moveCenter(centre);
    }
    FitWindow(window, frame, margins, AvailableArea(frame.center()));
}

QPoint WindowPlacement::FramePosition(const QWidget* window, const QMargins& margins) const
{
    // A known frame is where the window's position says; an assumed one lies around its inside.
    if (!allowance_ && FrameKnown(window))
        return window->pos();
    return window->geometry().topLeft() - QPoint(margins.left(), margins.top());
}

void WindowPlacement::FitWindow(QWidget* window, const QRect& frame, const QMargins& margins, const QRect& area)
{
    const QRect fitted = Fit(frame, area);
    const QSize inner = fitted.size().shrunkBy(margins);
    if (inner != window->size()) {
        // A layout that wants more room than the screen has must give way.
        if (window->minimumWidth() > inner.width() || window->minimumHeight() > inner.height())
            window->setMinimumSize(window->minimumSize().boundedTo(inner));
        window->resize(inner);
    }
    // A move places the frame the window system knows of. A window it has not framed yet has
    // none: its inside goes where the frame was asked to go, so it is moved to where its inside
    // belongs, below and right of the frame assumed for it, and the title bar stays on the screen.
    if (!allowance_ && FrameKnown(window)) {
        window->move(fitted.topLeft());
        return;
    }
    const QPoint inside = fitted.topLeft() + QPoint(margins.left(), margins.top());
    window->move(inside - (window->geometry().topLeft() - window->pos()));
}

std::optional<QSize> WindowPlacement::Remembered(const QWidget* window) const
{
    if (!settings_ || window->objectName().isEmpty() || qobject_cast<const QMessageBox*>(window))
        return std::nullopt;
    const QString text = settings_->ReadText(QLatin1String(kSection), window->objectName(), QString());
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2)
        return std::nullopt;
    bool widthOk = false;
    bool heightOk = false;
    const QSize size(parts[0].trimmed().toInt(&widthOk), parts[1].trimmed().toInt(&heightOk));
    if (!widthOk || !heightOk || size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return size;
}

void WindowPlacement::Remember(QWidget* window)
{
    if (!settings_ || window->objectName().isEmpty() || !Resizable(window) || qobject_cast<QMessageBox*>(window))
        return;
    const QSize size = window->isMaximized() || window->isFullScreen() ? window->normalGeometry().size() : window->size();
    if (!size.isValid() || size.isEmpty())
        return;
    settings_->WriteText(QLatin1String(kSection), window->objectName(),
                         QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

} // namespace corvane
