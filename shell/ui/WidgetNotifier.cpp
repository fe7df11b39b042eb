#include "shell/ui/WidgetNotifier.h"

#include <QApplication>
#include <QMessageBox>

#include "widgets/WindowQuestions.h"

namespace corvane {

void WidgetNotifier::SetParent(QWidget* parent) { parent_ = parent; }

QWidget* WidgetNotifier::Owner() const
{
    // The box belongs to the window the operator works in: an open dialog, else the active
    // window (a working window over the main window), else the main window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active != parent_ && active->isVisible() && !active->windowFlags().testFlag(Qt::Popup))
        return active;
    // Over the main window: the working window it opened last, when one is on the screen.
    if (parent_) {
        const QList<QWidget*> children = parent_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if ((*it)->isVisible() && (*it)->windowType() == Qt::Window)
                return *it;
    }
    return parent_;
}

void WidgetNotifier::Message(const QString& text, const QString& title)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    QWidget* owner = Owner();
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
    StyleMessageBox(box, owner);
    box.exec();
}

void WidgetNotifier::Beep() { QApplication::beep(); }

} // namespace corvane
