#pragma once
// The address selector of multi-address mode is a window of the main window's own. A window that
// works with the ECU keeps it at its right edge while it is open and hands it back to the main
// window as it closes; the main window, which owns the selector, fills in the placement. Where
// there is no selector (the CLI, a window tested alone) the placement is empty and does nothing.
#include <functional>

class QWidget;

namespace corvane {

struct AddressSelectorPlacement {
    std::function<void(const QWidget* anchor)> place;

    // Places the selector beside `anchor`.
    void Beside(const QWidget* anchor) const
    {
        if (place && anchor)
            place(anchor);
    }
};

} // namespace corvane
