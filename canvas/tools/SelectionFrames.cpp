/*
 * Draws the selection overlay in window coordinates: the frames of selected layers, the canvas
 * frame when only the canvas is selected, the pivot's cross lines, the rubber band and the snap
 * guides. Frames are rotated about their centre, or about the centre recorded at the press while a
 * handle drag is under way. Frames of layers with a pivot, while the pivot is shown, go in the red
 * set; other frames go in the grey set. Both are drawn as white one-pixel dots over a line of
 * their colour. Corners are rounded to whole pixels and antialiasing is off.
 */
#include "canvas/tools/SelectionFrames.h"

#include "canvas/CanvasGeometry.h"
#include "model/KLayerC.h"
#include "model/KLayerList.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

QPoint Rounded(KPointF p) {
    return {int(std::lround(p.x)), int(std::lround(p.y))};
}

// A closed outline of the four corners.
QPolygon Outline(const KCorners& corners) {
    QPolygon outline;
    for (const KPointF& corner : corners)
        outline << Rounded(corner);
    // drawPolyline leaves a shape open, so the first corner is repeated to close it.
    outline << outline.first();
    return outline;
}

// Dotted white on the background colour: the gaps show the background.
void DrawDotted(QPainter& painter, const std::vector<QPolygon>& outlines,
                const QColor& background) {
    QPen under(background, 1);
    under.setCosmetic(true);
    QPen dots(Qt::white, 1);
    dots.setCosmetic(true);
    // A 1-on, 1-off dash over the solid line gives alternating white and coloured pixels.
    dots.setDashPattern({1, 1});
    for (const QPolygon& outline : outlines) {
        painter.setPen(under);
        painter.drawPolyline(outline);
        painter.setPen(dots);
        painter.drawPolyline(outline);
    }
}

QPolygon FrameOutline(const CCanvasGeometry& geometry, const KRectF& rect, float rotation,
                      std::optional<KPointF> dragCentre) {
    const float f = geometry.Factor();
    const KPointF topLeft = geometry.DocToClient({rect.x, rect.y});
    // Only the top-left is mapped; the size is scaled by the zoom factor, which suits a mapping
    // that is a scale plus an offset.
    const KRectF onScreen{topLeft.x, topLeft.y, rect.width * f, rect.height * f};
    KCorners corners = RectCorners(onScreen);
    KPointF centre = RectCentre(onScreen);
    if (dragCentre) {
        // The recorded centre is mapped at its pixel's centre and then moved back half a window
        // pixel.
        const KPointF c = geometry.DocToClient({dragCentre->x + 0.5f, dragCentre->y + 0.5f});
        centre = {c.x - 0.5f, c.y - 0.5f};
    }
    // Layer rotations are kept in hundredths of a degree.
    RotatePoints(centre, corners, DegreesFromHundredths(rotation));
    return Outline(corners);
}

// The canvas's frame: its pending rectangle while its edges are dragged.
QPolygon CanvasFrame(const CCanvasGeometry& geometry, const CKLayerList& list,
                     const CResizeDrag& resizing) {
    const CKLayerC& canvas = *list.Canvas();
    // A pending canvas rectangle takes precedence; otherwise the size comes from the list, given
    // the resize under way.
    const QRect extent =
        canvas.pendingResize
            ? QRect(canvas.pendingX, canvas.pendingY, canvas.pendingWidth, canvas.pendingHeight)
            : QRect(QPoint(0, 0), list.GetCanvasSize(resizing.index, resizing.dragStartCentre));
    return FrameOutline(
        geometry,
        {float(extent.x()), float(extent.y()), float(extent.width()), float(extent.height())}, 0,
        std::nullopt);
}

void PivotGuides(const CCanvasGeometry& geometry, const CKLayerList& list,
                 std::vector<QPolygon>& red) {
    const KPointF p = geometry.DocToClient({list.pivotX + 0.5f, list.pivotY + 0.5f});
    // The pivot pixel's centre is truncated to a window pixel, and each line spans the whole
    // client area.
    const int x = int(p.x);
    const int y = int(p.y);
    const QSize client = geometry.ClientSize();
    red.push_back(QPolygon({QPoint(x, 0), QPoint(x, client.height() - 1)}));
    red.push_back(QPolygon({QPoint(0, y), QPoint(client.width() - 1, y)}));
}

void Draw(QPainter& painter, const std::vector<QPolygon>& grey, const std::vector<QPolygon>& red) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawDotted(painter, grey, QColor(0x80, 0x80, 0x80));
    DrawDotted(painter, red, QColor(0xFF, 0, 0));
}

} // namespace

void DrawSelectionFrames(QPainter& painter, const CCanvasGeometry& geometry,
                         const CKLayerList& list, const CResizeDrag& resizing) {
    std::vector<QPolygon> grey;
    std::vector<QPolygon> red;
    const bool pivotShown = list.pivotMode && list.pivotPlaced;
    bool layerSelected = false;
    // The loop starts at 1 because index 0 is the canvas, framed separately below.
    for (int i = 1; i < list.Count(); ++i) {
        if (!list.IsSelected(i))
            continue;
        const CKLayer& layer = *list.layers[i];
        layerSelected = true;
        // Pending geometry is preferred, so the frame follows a change not yet made final.
        const KRectF rect = layer.HasPendingGeometry() ? layer.GetPendingRectF() : layer.GetRectF();
        const std::optional<KPointF> centre =
            resizing.index == i ? resizing.dragStartCentre : std::nullopt;
        (pivotShown && layer.HasPivot() ? red : grey)
            .push_back(FrameOutline(geometry, rect, layer.GetRotation(), centre));
    }
    // The canvas frame is drawn only when no layer is selected along with it.
    if (!layerSelected && list.IsSelected(0))
        grey.push_back(CanvasFrame(geometry, list, resizing));
    Draw(painter, grey, red);
}

void DrawPivotGuides(QPainter& painter, const CCanvasGeometry& geometry, const CKLayerList& list) {
    if (!list.pivotMode || !list.pivotPlaced)
        return;
    std::vector<QPolygon> red;
    PivotGuides(geometry, list, red);
    Draw(painter, {}, red);
}

void DrawRubberBand(QPainter& painter, const CCanvasGeometry& geometry, QPoint from, QPoint to) {
    const QPoint topLeft(std::min(from.x(), to.x()), std::min(from.y(), to.y()));
    const QPoint size = to - from;
    // Absolute sizes let the band be dragged in any direction; one pixel comes off the far corner
    // so that edge lies on the last pixel inside.
    const QPoint bottomRight = topLeft + QPoint(std::abs(size.x()), std::abs(size.y()));
    const QPoint a = Rounded(geometry.DocToClient({float(topLeft.x()), float(topLeft.y())}));
    const QPoint b =
        Rounded(geometry.DocToClient({float(bottomRight.x()), float(bottomRight.y())})) -
        QPoint(1, 1);
    Draw(painter, {QPolygon({a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a})}, {});
}

void DrawSnapGuides(QPainter& painter, const CCanvasGeometry& geometry,
                    const std::vector<double>& xs, const std::vector<double>& ys) {
    if (xs.empty() && ys.empty())
        return;
    const QSize client = geometry.ClientSize();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 0, 200), 1));
    // A line on a boundary is drawn on the first window column of the pixel after it.
    for (const double x : xs) {
        // floor keeps negative window positions on the correct column rather than truncating
        // toward zero.
        const int at = int(std::floor(geometry.DocToClient({float(x), 0}).x));
        painter.drawLine(at, 0, at, client.height());
    }
    for (const double y : ys) {
        const int at = int(std::floor(geometry.DocToClient({0, float(y)}).y));
        painter.drawLine(0, at, client.width(), at);
    }
    painter.restore();
}
