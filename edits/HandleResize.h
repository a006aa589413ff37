#pragma once

#include "model/Geometry.h"

#include <QPoint>
#include <QRect>

// The eight handles of a layer's frame, numbered clockwise from the left edge.
enum HandleCode : int {
    HandleLeft = 1,
    HandleTopLeft = 2,
    HandleTop = 3,
    HandleTopRight = 4,
    HandleRight = 5,
    HandleBottomRight = 6,
    HandleBottom = 7,
    HandleBottomLeft = 8,
};

// The edges of a rectangle being resized: right = x + width, bottom = y + height.
struct CEdges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CEdges&) const = default;

    static CEdges Of(const QRect& r) {
        return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    }
    QRect Rect() const { return QRect(left, top, right - left, bottom - top); }
};

// Rectangles dragged by a handle keep at least this size.
inline constexpr int minimumDragSize = 4;

// Does the handle move the right or the bottom edge? Such a drag fixes the
// canvas's size.
bool HandleMovesFarEdge(int code);

// The canvas and fill layers: the handle's edges follow the movement since the
// press, stopping at the minimum size.
CEdges ResizeBox(const CEdges& start, int code, QPoint movement);

// A picture being resized: its rectangle and natural size at the press, and
// the pivot it is anchored to when the pivot tool holds one inside it.
struct CImageResize {
    CEdges start;
    int naturalWidth = 1;
    int naturalHeight = 1;
    bool uniform = false; // the scales were equal at the press: corners keep them so
    bool pivotAnchored = false;
    KPointF pivot;  // in canvas pixels
    float u = 0.5f; // the pivot's fractions of the picture's width and height
    float v = 0.5f;
};

struct CImageResizeResult {
    CEdges edges;
    bool setsScaleX = false;
    bool setsScaleY = false;
    float scaleX = 1;
    float scaleY = 1;
};

// A picture's new rectangle and scales for a handle moved by movement since
// the press, the pointer now at current (both in the picture's own axes).
CImageResizeResult ResizeImage(const CImageResize& drag, int code, QPoint movement, QPoint current);
