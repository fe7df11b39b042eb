#include "shell/ui/WidgetNotifier.h"

#include <QApplication>
#include <QMessageBox>

namespace corvane {

void WidgetNotifier::SetParent(QWidget* parent) { parent_ = parent; }

QWidget* WidgetNotifier::Owner() const
{
    // The box belongs to the window the operator works in: an open dialog, else the active
    // window (a working window over the main window), else the main window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && !active->windowFlags().testFlag(Qt::Popup))
        return active;
    return parent_;
}

void WidgetNotifier::Message(const QString& text, const QString& title)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    QMessageBox::information(Owner(), caption, text, QMessageBox::Ok);
}

void WidgetNotifier::Beep() { QApplication::beep(); }

} // namespace corvane
