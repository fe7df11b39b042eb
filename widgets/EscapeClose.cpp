/*
 * Installs an event filter, parented to the window so that it lives as long as the window. The
 * filter closes the window on an unmodified Escape key press and consumes that event; all other
 * keys and events pass on.
 */
#include "widgets/EscapeClose.h"

#include <QKeyEvent>
#include <QWidget>

namespace corvane {

namespace {

class EscapeFilter : public QObject {
public:
    explicit EscapeFilter(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only events addressed to the window itself are handled.
        if (watched == window_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                window_->close();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

} // namespace

void CloseOnEscape(QWidget* window) { window->installEventFilter(new EscapeFilter(window)); }

} // namespace corvane
