#pragma once
// The address selector of multi-address mode, a child window of the main window, is kept at the
// right edge of the window that works with the ECU (10 units apart, same top).
class QWidget;

namespace corvane {

// Moves the main window's (`owner`'s) address selector, when it has one, beside `anchor`.
void PlaceAddressSelectorBeside(const QWidget* owner, const QWidget* anchor);

} // namespace corvane
