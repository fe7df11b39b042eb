#pragma once
// A picture from the program's resources drawn at any size with its proportions kept; a click
// emits Clicked (the logo opens the About window).
#include <QWidget>

class QSvgRenderer;

namespace corvane {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(const QString& resource, QWidget* parent = nullptr);
    QString Resource() const { return resource_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString resource_;
    QSvgRenderer* renderer_;
};

} // namespace corvane
