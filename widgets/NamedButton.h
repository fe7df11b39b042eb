#pragma once
// A push button with the object name tests and the keyboard find it by.
#include <QPushButton>

namespace corvane {

inline QPushButton* NamedButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace corvane
