#pragma once
// Message boxes and the beep for the windowed program.
#include "common/Notifier.h"

#include <QPointer>

class QWidget;

namespace corvane {

class WidgetNotifier : public Notifier {
public:
    // Boxes belong to the window the operator works in (an open dialog, the active window),
    // else to `parent` when it is set.
    void SetParent(QWidget* parent);
    QWidget* Owner() const;
    // A box with an OK button; an empty title gives the program's title.
    void Message(const QString& text, const QString& title = QString()) override;
    void Beep() override;

private:
    QPointer<QWidget> parent_;
};

} // namespace corvane
