#pragma once
// Message boxes and dialogs of the dark working windows, and the question a window with unsaved
// data asks as it closes.
//
// A dark window's style sheet reaches every widget it owns, dialogs included: their labels get
// the window's light text. UseDarkDialogs gives each dialog the window raises (any QDialog owned
// by it, message boxes and file and print dialogs alike) the dark palette, so that its
// background is dark as well and every text on it stays readable.
#include <QPalette>
#include <QString>

class QMessageBox;
class QWidget;

namespace corvane {

// The palette of the dark panels: light text on a dark background, dark fields.
QPalette DarkPanelPalette();

// From now on every dialog `window` owns is shown with the dark palette.
void UseDarkDialogs(QWidget* window);

// Gives a message box owned by `owner` a look of its own: dark text on light, or light text on
// dark when `owner` belongs to a window that uses dark dialogs.
void StyleMessageBox(QMessageBox& box, QWidget* owner);

enum class CloseAnswer { Save, Discard, Cancel };

// Asks Save / Discard / Cancel as `window` closes with unsaved data (Escape or the box's close
// is Cancel). The box is modal, owned by `window` and named `objectName`.
CloseAnswer AskSaveOnClose(QWidget* window, const QString& objectName, const QString& text);

} // namespace corvane
