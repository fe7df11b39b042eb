#pragma once
// Stands in for a working window that a coming release brings. It takes part in the take-over
// like the real window will: while it is open the connection check is paused and the main
// buttons are locked; closing it gives both back.
#include <QWidget>

namespace corvane {

class PlaceholderWindow : public QWidget {
    Q_OBJECT
public:
    // `objectName` is the real window's name, `caption` its title, `capability` one sentence on
    // what the window will do.
    PlaceholderWindow(const QString& objectName, const QString& caption, const QString& capability,
                      QWidget* parent = nullptr);
};

} // namespace corvane
