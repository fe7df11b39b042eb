/*
 * Gives dialogs raised by dark windows the dark palette and colours message boxes to match their
 * owner. UseDarkDialogs marks a window with a property and installs a filter owned by that window;
 * the filter sets the palette of each child dialog as Qt polishes it. StyleMessageBox reads the
 * same property from the owner's top-level window to choose between dark and light. AskSaveOnClose
 * builds its box through StyleMessageBox, so it follows the same choice.
 */
#include "widgets/WindowQuestions.h"

#include <QChildEvent>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace corvane {

namespace {

// Set on the top-level window by UseDarkDialogs and read there by StyleMessageBox.
constexpr char kDarkDialogsProperty[] = "corvaneDarkDialogs";

// Watches a dark window for dialogs it owns as they are polished, before they are shown.
class DarkDialogFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ChildPolished reaches the filter for each direct child once it is polished, before its
        // first show; a QDialog embedded as a plain child widget is skipped by the isWindow test.
        if (event->type() == QEvent::ChildPolished) {
            auto* dialog = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child());
            if (dialog && dialog->isWindow())
                dialog->setPalette(DarkPanelPalette());
        }
        // The event is passed on, never consumed.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QPalette DarkPanelPalette()
{
    const QColor text(0xf2, 0xf4, 0xf6), dim(0x9a, 0xa3, 0xad), panel(0x20, 0x24, 0x29), field(0x10, 0x12, 0x15);
    QPalette palette;
    // Active and Inactive get identical colours, so a dialog looks the same whether or not it has
    // focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, panel);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, field);
        palette.setColor(group, QPalette::AlternateBase, panel);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, QColor(0x2f, 0x35, 0x3c));
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, QColor(0x2d, 0x5f, 0x9a));
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::ToolTipBase, field);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, dim);
        palette.setColor(group, QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    }
    // Disabled fields take the panel colour, so they blend into the background while their text is
    // dimmed.
    palette.setColor(QPalette::Disabled, QPalette::Window, panel);
    palette.setColor(QPalette::Disabled, QPalette::Base, panel);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dim);
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0x2f, 0x35, 0x3c));
    return palette;
}

void UseDarkDialogs(QWidget* window)
{
    window->setProperty(kDarkDialogsProperty, true);
    // The filter is parented to the window and goes away with it; each call installs one more
    // filter.
    window->installEventFilter(new DarkDialogFilter(window));
}

void StyleMessageBox(QMessageBox& box, QWidget* owner)
{
    // The box's own style sheet wins over the one it inherits from its window, whatever that
    // one's rules say: background and text are both set here, so they always go together.
    const bool dark = owner && owner->window()->property(kDarkDialogsProperty).toBool();
    if (dark)
        box.setPalette(DarkPanelPalette());
    box.setStyleSheet(dark ? QStringLiteral("QMessageBox { background-color: #202429; } QMessageBox QLabel { color: #f2f4f6; }")
                           : QStringLiteral("QMessageBox { background-color: #f6f7f8; } QMessageBox QLabel { color: #1b1f23; }"));
}

CloseAnswer AskSaveOnClose(QWidget* window, const QString& objectName, const QString& text)
{
    QMessageBox box(QMessageBox::Question, window->windowTitle(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    box.setObjectName(objectName);
    StyleMessageBox(box, window);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // exec blocks until the box closes; the default branch turns every result other than Save or
    // Discard into Cancel.
    switch (box.exec()) {
    case QMessageBox::Save: return CloseAnswer::Save;
    case QMessageBox::Discard: return CloseAnswer::Discard;
    default: return CloseAnswer::Cancel;
    }
}

} // namespace corvane
