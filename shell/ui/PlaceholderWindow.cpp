/*
 * Lays out a top-level window with a bold heading, the capability sentence followed by a fixed
 * notice, and a Close button. The object name given is set on the widget, so it carries the name
 * the real window would have.
 */
#include "shell/ui/PlaceholderWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// Qt::Window keeps it a separate window even with a parent, which still owns it and deletes it
// with itself.
PlaceholderWindow::PlaceholderWindow(const QString& objectName, const QString& caption,
                                     const QString& capability, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto* heading = new QLabel(caption, this);
    QFont headingFont = heading->font();
    // The heading is 1.4 times the inherited size: a 9 pt font becomes 12.6 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto* text = new QLabel(capability + QStringLiteral("\n\nThis window comes with a later release of the program. "
                                                         "While it is open the connection check is paused and the "
                                                         "main window's buttons are locked, as they will be for the "
                                                         "real window."),
                            this);
    text->setObjectName(QStringLiteral("CapabilityText"));
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    layout->addWidget(text);
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    // Close runs the widget's normal close path, the same one the title bar's close button runs.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(buttons);
}

} // namespace corvane
