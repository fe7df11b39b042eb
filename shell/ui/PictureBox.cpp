/*
 * Draws an SVG resource scaled to fit the widget with its proportions kept and centred in any
 * spare space, and reports a left-button release inside it as Clicked.
 */
#include "shell/ui/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace corvane {

PictureBox::PictureBox(const QString& resource, QWidget* parent)
    : QWidget(parent), resource_(resource), renderer_(new QSvgRenderer(resource, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize PictureBox::sizeHint() const
{
    const QSize size = renderer_->defaultSize();
    // A renderer with no valid default size, such as a resource that failed to load, falls back to
    // 320×150.
    return size.isValid() ? size : QSize(320, 150);
}

int PictureBox::heightForWidth(int width) const
{
    const QSize size = sizeHint();
    // Height follows the hint's ratio: a 320×150 picture at width 160 asks for 75, and a zero hint
    // width gives a square.
    return size.width() > 0 ? width * size.height() / size.width() : width;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF size = sizeHint();
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    // Spare width or height is split evenly on both sides.
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    renderer_->render(&painter, target);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the widget emits nothing, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace corvane
