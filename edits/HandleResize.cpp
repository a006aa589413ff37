/*
 * Works out the edges a handle drag gives a rectangle: plain boxes for the canvas and fill layers,
 * and pictures along with their scales. Each axis is described once by an Axis of member pointers
 * and predicates, so MoveEdge and DriveCorner serve widths and heights alike. ResizeImage either
 * moves each axis on its own or, for a corner of a picture whose scales were equal, hands over to
 * UniformCorner, where one axis drives and the other takes the same scale. When a pivot anchors
 * the drag, edges are placed so that the pivot keeps its fraction of the extent.
 */
#include "edits/HandleResize.h"

#include "model/KLayerI.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(float v) {
    return int(std::lround(v));
}

bool MovesLeft(int code) {
    return code == HandleLeft || code == HandleTopLeft || code == HandleBottomLeft;
}
bool MovesRight(int code) {
    return code == HandleRight || code == HandleTopRight || code == HandleBottomRight;
}
bool MovesTop(int code) {
    return code == HandleTop || code == HandleTopLeft || code == HandleTopRight;
}
bool MovesBottom(int code) {
    return code == HandleBottom || code == HandleBottomLeft || code == HandleBottomRight;
}
bool IsCorner(int code) {
    return code == HandleTopLeft || code == HandleTopRight || code == HandleBottomRight ||
           code == HandleBottomLeft;
}

// One axis of a rectangle being resized: across (left and right edges) or
// down (top and bottom). Both axes follow the same rules.
struct Axis {
    // Pointers to this axis's lower and higher CEdges members, so e.*low reads left or top.
    int CEdges::*low;
    int CEdges::*high;
    bool (*movesLow)(int code);
    bool (*movesHigh)(int code);
    int natural;
    float fraction; // the pivot's, of the extent
    float pivot;    // its canvas coordinate

    static Axis Across(const CImageResize& drag) {
        return {&CEdges::left,     &CEdges::right, MovesLeft,   MovesRight,
                drag.naturalWidth, drag.u,         drag.pivot.x};
    }
    static Axis Down(const CImageResize& drag) {
        return {&CEdges::top,       &CEdges::bottom, MovesTop,    MovesBottom,
                drag.naturalHeight, drag.v,          drag.pivot.y};
    }
    int Extent(const CEdges& e) const { return e.*high - e.*low; }
};

// The handle's edge on an axis follows the pointer. Anchored to the pivot, the
// edge cannot pass it and the opposite edge moves so that the pivot keeps its
// fraction of the extent.
void MoveEdge(const CImageResize& drag, const Axis& axis, int code, int move, CEdges& e) {
    // Edges are measured against the centre of the pivot's pixel, not its corner.
    const float p = axis.pivot + 0.5f;
    if (axis.movesLow(code)) {
        if (!drag.pivotAnchored) {
            // Unanchored, the moved edge stops minimumDragSize short of the other edge, which
            // stays put.
            e.*axis.low = std::min(e.*axis.low + move, e.*axis.high - minimumDragSize);
            return;
        }
        // The low edge cannot pass the pivot. Example: pivot 50 (p = 50.5) at fraction 0.5, low
        // edge 0 moved by 10: low becomes 10 and high 10 + round(40.5 / 0.5) = 91, so 50.5 sits
        // halfway across 81 pixels.
        e.*axis.low = std::min(e.*axis.low + move, int(std::floor(p)));
        e.*axis.high = e.*axis.low + Round((p - float(e.*axis.low)) / axis.fraction);
    } else if (axis.movesHigh(code)) {
        if (!drag.pivotAnchored) {
            e.*axis.high = std::max(e.*axis.high + move, e.*axis.low + minimumDragSize);
            return;
        }
        // The mirror of the low case: the high edge stops at the pivot rounded up, and the low
        // edge is set so that the pivot lies at fraction of the extent from it.
        e.*axis.high = std::max(e.*axis.high + move, int(std::ceil(p)));
        e.*axis.low = e.*axis.high - Round((float(e.*axis.high) - p) / (1 - axis.fraction));
    }
}

float Ratio(int extent, int natural) {
    return float(extent) / float(natural);
}

KPointF CornerOf(const CEdges& e, int code) {
    return {float(MovesLeft(code) ? e.left : e.right), float(MovesTop(code) ? e.top : e.bottom)};
}

int OppositeCorner(int code) {
    // Handles are numbered round the frame, so four steps on modulo eight gives the opposite
    // corner: 2 (top left) gives 6 (bottom right), and 8 gives 4.
    return (code - 1 + 4) % 8 + 1;
}

// Is c above the line through a and b (y grows downward)?
bool AboveLine(KPointF a, KPointF b, QPoint c) {
    // A vertical line has no height at c.x, so c counts as not above it.
    if (a.x == b.x)
        return false;
    // The line's y at c.x compared with c's own y; a point on the line counts as above.
    return b.y + (a.y - b.y) / (a.x - b.x) * (float(c.x()) - b.x) >= float(c.y());
}

// A corner that keeps the scales equal: the driving axis follows the pointer
// and the other takes the same scale. Returns the scale.
float DriveCorner(const CImageResize& drag, const Axis& drive, const Axis& follow, int code,
                  int move, CEdges& e) {
    if (drag.pivotAnchored) {
        MoveEdge(drag, drive, code, move, e);
    } else if (drive.movesLow(code)) {
        // A low edge stops where the other extent would reach the minimum.
        const int least = drive.natural < follow.natural
                              ? minimumDragSize
                              : SizeFromScale(4.0f * drive.natural / float(follow.natural));
        e.*drive.low = std::min(e.*drive.low + move, e.*drive.high - least);
    } else {
        e.*drive.high = std::max(e.*drive.high + move, e.*drive.low + minimumDragSize);
    }
    // The driving axis's scale, e.g. extent 150 over natural 100 gives 1.5, and the follow axis's
    // size is its natural size at that scale.
    const float s = Ratio(drive.Extent(e), drive.natural);
    const int size = SizeFromScale(float(follow.natural) * s);
    // Anchored, the follow axis is laid around the pivot at its fraction; unanchored, only the
    // follow axis's edge on the handle's side moves.
    if (drag.pivotAnchored && follow.movesLow(code)) {
        e.*follow.low = Round(follow.pivot - float(size) * follow.fraction);
        e.*follow.high = e.*follow.low + size;
    } else if (drag.pivotAnchored) {
        e.*follow.high = Round(float(size) * (1 - follow.fraction) + follow.pivot);
        e.*follow.low = e.*follow.high - size;
    } else if (follow.movesLow(code)) {
        e.*follow.low = e.*follow.high - size;
    } else {
        e.*follow.high = e.*follow.low + size;
    }
    return s;
}

CImageResizeResult UniformCorner(const CImageResize& drag, int code, QPoint movement,
                                 QPoint current) {
    // The line runs through the dragged corner and the opposite corner, or through the pivot's
    // centre when anchored; the side of it the pointer is on chooses the driving axis.
    const KPointF a = CornerOf(drag.start, code);
    const KPointF b = drag.pivotAnchored ? KPointF{drag.pivot.x + 0.5f, drag.pivot.y + 0.5f}
                                         : CornerOf(drag.start, OppositeCorner(code));
    const bool above = AboveLine(a, b, current);
    // For a top corner the width drives below the line; for a bottom corner it drives above it.
    const bool widthDrives = MovesTop(code) ? !above : above;
    const Axis across = Axis::Across(drag);
    const Axis down = Axis::Down(drag);
    CEdges e = drag.start;
    const float s = widthDrives ? DriveCorner(drag, across, down, code, movement.x(), e)
                                : DriveCorner(drag, down, across, code, movement.y(), e);
    // Both scales are set, to the same value.
    return {e, true, true, s, s};
}

} // namespace

bool HandleMovesFarEdge(int code) {
    return MovesRight(code) || MovesBottom(code);
}

CEdges ResizeBox(const CEdges& start, int code, QPoint movement) {
    // A default CImageResize is not anchored, so each edge stops only at the minimum size; its
    // natural size and fractions go unused here.
    CImageResize plain;
    plain.start = start;
    CEdges e = start;
    MoveEdge(plain, Axis::Across(plain), code, movement.x(), e);
    MoveEdge(plain, Axis::Down(plain), code, movement.y(), e);
    return e;
}

CImageResizeResult ResizeImage(const CImageResize& drag, int code, QPoint movement,
                               QPoint current) {
    // Corners keep the scales equal only when they were equal at the press; side handles, and
    // corners of pictures with unequal scales, move each axis on its own.
    if (IsCorner(code) && drag.uniform)
        return UniformCorner(drag, code, movement, current);
    CImageResizeResult result;
    result.edges = drag.start;
    CEdges& e = result.edges;
    MoveEdge(drag, Axis::Across(drag), code, movement.x(), e);
    MoveEdge(drag, Axis::Down(drag), code, movement.y(), e);
    // A side handle sets only its own axis's scale, though scales are computed for both from the
    // edges.
    result.setsScaleX = MovesLeft(code) || MovesRight(code);
    result.setsScaleY = MovesTop(code) || MovesBottom(code);
    result.scaleX = Ratio(e.right - e.left, drag.naturalWidth);
    result.scaleY = Ratio(e.bottom - e.top, drag.naturalHeight);
    return result;
}
