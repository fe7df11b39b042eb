#pragma once
// Escape closes a dialog-like window the way its title-bar button does (a plain QWidget window
// does not do this by itself, unlike QDialog). The key reaches the window from any child that
// leaves it unhandled, as in a QDialog.
class QWidget;

namespace corvane {

void CloseOnEscape(QWidget* window);

} // namespace corvane
