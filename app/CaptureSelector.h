#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>

// The frozen screen, shown over every screen at once, on which the user drags
// the rectangle to capture with the left button. Esc or the right button
// cancels; a click that drags nothing chooses nothing and waits for a drag.
class CCaptureSelector : public QWidget {
    Q_OBJECT
public:
    // frozen: the picture of the whole desktop, whose place on the screens
    // (in screen points) is desktop; it may hold more pixels than points.
    CCaptureSelector(QImage frozen, const QRect& desktop);

    // Shows it over the desktop and takes the keyboard and the pointer.
    void Open();

    // The rectangle dragged so far, in screen points; empty before a drag.
    QRect Selection() const;
    // The frozen pixels of an area of the screen, given in screen points.
    QImage Picture(const QRect& area) const;

Q_SIGNALS:
    void chosen(QRect area);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPoint OnScreen(QPointF local) const;

    QImage frozen;
    QRect desktop;
    std::optional<QPoint> pressedAt;
    QPoint pointer;
};
