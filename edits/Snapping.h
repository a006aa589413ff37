#pragma once

#include "model/KLayerList.h"

#include <QPoint>
#include <QRect>

#include <vector>

// Snapping while layers are dragged or resized on the canvas: the dragged
// box's edges and centre are drawn to the edges and centres of the other
// visible layers and of the canvas when they come within reach. Nothing here
// changes a layer; the drag moves the pointer by the shift found.

// How far a box's edge or centre may be from a line and still snap to it,
// in screen pixels.
inline constexpr double snapReachOnScreen = 6;

// What is dragged: the box of the moving layers (move), or of the one layer
// resized by a handle (resize, with its handle code).
struct CSnapRequest {
    bool on = false;
    QRect box;                // where it would be at the pointer, in canvas pixels
    int handleCode = 0;       // 0 for a move, else the handle (edits/HandleResize.h)
    double reach = 6;         // in canvas pixels
    std::vector<int> dragged; // layer indices that are not targets
};

// The pointer moved by shift puts the box on the guide lines: x of vertical
// lines, y of horizontal ones (canvas pixel boundaries, or centres halfway).
struct CSnapResult {
    QPoint shift;
    std::vector<double> guidesX;
    std::vector<double> guidesY;
    bool operator==(const CSnapResult&) const = default;
};

// Edges and centres of the visible layers above the canvas that are not
// dragged, and of the canvas, on each axis.
struct CSnapTargets {
    std::vector<double> xs;
    std::vector<double> ys;
};
CSnapTargets SnapTargetsOf(const CKLayerList& list, const std::vector<int>& dragged);

// The smallest shift on each axis that puts an edge or the centre of the box
// on a target within reach; none (no shift, no guides) when off. A resize
// moves only the edges its handle drags, and the centre at half their rate.
CSnapResult Snap(const CKLayerList& list, const CSnapRequest& request);
