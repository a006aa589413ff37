/*
 * Turns presses and drags anywhere on the canvas into the swipe divider's position. The position
 * is kept as a share of the window along x, or along y when the divider runs horizontally, so it
 * follows window resizes. MoveTo clamps and stores that share and asks the host to repaint the
 * overlay.
 */
#include "canvas/tools/SwipeTool.h"

#include <QCoreApplication>

#include "canvas/CanvasGeometry.h"

#include <algorithm>

namespace {

// The extent the divider moves along: the window's height when it runs horizontally, its width
// otherwise.
int Length(const CCanvasGeometry& geometry, bool horizontal) {
    const QSize client = geometry.ClientSize();
    return horizontal ? client.height() : client.width();
}

} // namespace

void CSwipeTool::Press(const CPointerEvent& event) {
    down = true;
    MoveTo(event.client);
}

void CSwipeTool::Move(const CPointerEvent& event) {
    host.SetCursorIndex(horizontal ? CursorSizeNS : CursorSizeWE);
    if (down)
        MoveTo(event.client);
}

void CSwipeTool::Release(const CPointerEvent& event) {
    if (!down)
        return;
    MoveTo(event.client);
    down = false;
}

QString CSwipeTool::StatusText() const {
    return QCoreApplication::translate("CSwipeTool", "ドラッグで境界を移動");
}

void CSwipeTool::SetHorizontal(bool across) {
    horizontal = across;
    host.RepaintOverlay();
}

int CSwipeTool::DividerAt() const {
    // Adds 0.5 before truncating to round to the nearest pixel: a share of 0.5 over an 801-pixel
    // width gives 400.5 + 0.5, so 401.
    return int(position * Length(host.Geometry(), horizontal) + 0.5);
}

void CSwipeTool::MoveTo(QPoint client) {
    const int length = Length(host.Geometry(), horizontal);
    // A window of zero size would divide by zero, so the previous position is kept.
    if (length <= 0)
        return;
    const int at = horizontal ? client.y() : client.x();
    position = std::clamp(double(at) / length, 0.0, 1.0);
    host.RepaintOverlay();
}
