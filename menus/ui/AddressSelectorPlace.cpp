/*
 * Moves the owner's direct child named "AdressSelector" so that it sits 10 units right of the
 * anchor's frame with the same top, then keeps it on screen.
 */
#include "menus/ui/AddressSelectorPlace.h"

#include "widgets/WindowPlacement.h"

#include <QWidget>

namespace corvane {

void PlaceAddressSelectorBeside(const QWidget* owner, const QWidget* anchor)
{
    if (!owner || !anchor)
        return;
    if (auto* selector = owner->findChild<QWidget*>(QStringLiteral("AdressSelector"), Qt::FindDirectChildrenOnly)) {
        const QRect frame = anchor->frameGeometry();
        selector->move(frame.left() + frame.width() + 10, frame.top());
        KeepOnScreen(selector);
    }
}

} // namespace corvane
