/*
 * Shows a frozen picture of the desktop in one frameless window over all screens and tracks a
 * left-button drag on it, in screen points. Press records pressedAt and pointer, and moves update
 * pointer and repaint while dragging. Release takes Selection, ends the drag and emits chosen
 * unless the area is empty. The right button or Esc emits cancelled.
 */
#include "app/CaptureSelector.h"

#include "edits/CaptureEdits.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Above everything and outside the window manager's care, so that nothing
// moves it off the screens' origin or puts a frame around it.
constexpr Qt::WindowFlags selectorFlags = Qt::Window | Qt::FramelessWindowHint |
                                          Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;

const QColor shade(0, 0, 0, 110);
const QColor outline(255, 255, 255);

} // namespace

CCaptureSelector::CCaptureSelector(QImage frozen, const QRect& desktop)
    : QWidget(nullptr, selectorFlags), frozen(std::move(frozen)), desktop(desktop) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    // paintEvent fills the whole window with the frozen image, so no background needs clearing
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(desktop);
}

void CCaptureSelector::Open() {
    show();
    raise();
    activateWindow();
    setFocus();
    // Without a window manager's focus the keys would go elsewhere: Esc must
    // reach here.
    grabKeyboard();
}

QRect CCaptureSelector::Selection() const {
    return pressedAt ? DraggedArea(*pressedAt, pointer) : QRect();
}

QImage CCaptureSelector::Picture(const QRect& area) const {
    // One ratio serves both axes: a 2560-pixel-wide image of a 1280-point desktop at the origin
    // turns area (10, 10, 100, 50) into pixels (20, 20, 200, 100).
    const double ratio = double(frozen.width()) / std::max(desktop.width(), 1);
    const QRect inPoints = area.intersected(desktop).translated(-desktop.topLeft());
    const QRect inPixels(
        int(std::lround(inPoints.x() * ratio)), int(std::lround(inPoints.y() * ratio)),
        int(std::lround(inPoints.width() * ratio)), int(std::lround(inPoints.height() * ratio)));
    QImage picture = frozen.copy(inPixels);
    picture.setDevicePixelRatio(1);
    return picture;
}

QPoint CCaptureSelector::OnScreen(QPointF local) const {
    return desktop.topLeft() + local.toPoint();
}

void CCaptureSelector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), frozen);
    // Selection is in screen points, and painting needs widget coordinates.
    const QRect chosen = Selection().translated(-desktop.topLeft());
    // The frozen screen shows dimmed but where the rectangle takes it.
    QRegion dimmed(rect());
    if (!chosen.isEmpty())
        dimmed -= chosen;
    painter.setClipRegion(dimmed);
    painter.fillRect(rect(), shade);
    painter.setClipping(false);
    if (chosen.isEmpty())
        return;
    painter.setPen(QPen(outline, 1, Qt::DashLine));
    // Moving the top-left out by one puts the outline on the pixels around chosen; an integer
    // rectangle's outline already falls one past its right and bottom edges.
    painter.drawRect(chosen.adjusted(-1, -1, 0, 0));
    const QString size = QStringLiteral("%1 × %2").arg(chosen.width()).arg(chosen.height());
    const QRect label = painter.fontMetrics().boundingRect(size).adjusted(-4, -2, 4, 2);
    QPoint corner = chosen.bottomLeft() + QPoint(0, 4);
    // The size label sits below the rectangle, or above it when it would run off the window's
    // bottom.
    if (corner.y() + label.height() > height())
        corner = chosen.topLeft() - QPoint(0, label.height() + 4);
    const QRect box(corner, label.size());
    painter.fillRect(box, shade);
    painter.setPen(outline);
    painter.drawText(box, Qt::AlignCenter, size);
}

void CCaptureSelector::mousePressEvent(QMouseEvent* event) {
    // The right button cancels at any time, mid-drag too.
    if (event->button() == Qt::RightButton) {
        Q_EMIT cancelled();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressedAt = pointer = OnScreen(event->position());
    update();
}

void CCaptureSelector::mouseMoveEvent(QMouseEvent* event) {
    pointer = OnScreen(event->position());
    if (pressedAt)
        update();
}

void CCaptureSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt)
        return;
    pointer = OnScreen(event->position());
    const QRect area = Selection();
    // Cleared before chosen is emitted, so Selection is empty again to any handler.
    pressedAt.reset();
    update();
    if (!area.isEmpty())
        Q_EMIT chosen(area);
}

void CCaptureSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}
