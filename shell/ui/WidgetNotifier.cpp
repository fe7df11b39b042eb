#include "shell/ui/WidgetNotifier.h"

#include <QApplication>
#include <QMessageBox>

namespace corvane {

void WidgetNotifier::SetParent(QWidget* parent) { parent_ = parent; }

void WidgetNotifier::Message(const QString& text, const QString& title)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    QMessageBox::information(parent_, caption, text, QMessageBox::Ok);
}

void WidgetNotifier::Beep() { QApplication::beep(); }

} // namespace corvane
