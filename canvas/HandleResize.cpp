/*
 * Works out the new edges of a picture or box dragged by one of its eight handles. EdgeRules moves
 * one edge by the pointer's movement. It keeps either a minimum size or, with the pivot anchored,
 * the pivot at its fraction u, v of the extent. ResizeImage applies a handle's vertical edge, then
 * its horizontal one, and reports scales against the natural size. A uniform corner goes to
 * UniformCorner instead, which lets width or height drive and derives the other from the same
 * scale. ResizeBox reuses the rules with a default-built drag that holds only the start edges.
 */
#include "canvas/HandleResize.h"

#include "canvas/HitTest.h"
#include "model/KLayerI.h"

#include <algorithm>
#include <cmath>

namespace {

int Round(float v) {
    return int(std::lround(v));
}

bool MovesLeft(int code) {
    return code == CodeLeft || code == CodeTopLeft || code == CodeBottomLeft;
}
bool MovesRight(int code) {
    return code == CodeRight || code == CodeTopRight || code == CodeBottomRight;
}
bool MovesTop(int code) {
    return code == CodeTop || code == CodeTopLeft || code == CodeTopRight;
}
bool MovesBottom(int code) {
    return code == CodeBottom || code == CodeBottomLeft || code == CodeBottomRight;
}
bool IsCorner(int code) {
    return code == CodeTopLeft || code == CodeTopRight || code == CodeBottomRight ||
           code == CodeBottomLeft;
}

// One edge of a picture following the pointer. Anchored to the pivot, the edge
// cannot pass it and the opposite edge moves so that the pivot keeps its
// fraction of the extent.
class EdgeRules {
public:
    // px and py are the centre of the pivot pixel: a pivot.x of 100 gives 100.5.
    explicit EdgeRules(const CImageResize& drag)
        : drag(drag), px(drag.pivot.x + 0.5f), py(drag.pivot.y + 0.5f) {}

    void Left(CEdges& e, int dx) const {
        if (!drag.pivotAnchored) {
            e.left = std::min(e.left + dx, e.right - minimumDragSize);
            return;
        }
        // The left edge stops at the pivot's pixel, and the right edge follows so that the pivot
        // stays at fraction u. With u 0.5, px 100.5 and left at 60, right becomes 60 + round(40.5
        // / 0.5) = 141, whose midpoint is 100.5.
        e.left = std::min(e.left + dx, int(std::floor(px)));
        e.right = e.left + Round((px - float(e.left)) / drag.u);
    }
    void Top(CEdges& e, int dy) const {
        if (!drag.pivotAnchored) {
            e.top = std::min(e.top + dy, e.bottom - minimumDragSize);
            return;
        }
        e.top = std::min(e.top + dy, int(std::floor(py)));
        e.bottom = e.top + Round((py - float(e.top)) / drag.v);
    }
    void Right(CEdges& e, int dx) const {
        if (!drag.pivotAnchored) {
            e.right = std::max(e.right + dx, e.left + minimumDragSize);
            return;
        }
        // This mirrors Left: the right edge stops at the pivot and the left edge follows with the
        // fraction 1 - u.
        e.right = std::max(e.right + dx, int(std::ceil(px)));
        e.left = e.right - Round((float(e.right) - px) / (1 - drag.u));
    }
    void Bottom(CEdges& e, int dy) const {
        if (!drag.pivotAnchored) {
            e.bottom = std::max(e.bottom + dy, e.top + minimumDragSize);
            return;
        }
        e.bottom = std::max(e.bottom + dy, int(std::ceil(py)));
        e.top = e.bottom - Round((float(e.bottom) - py) / (1 - drag.v));
    }
    // The vertical edge of the handle (left or right), then its horizontal one.
    void Vertical(CEdges& e, int code, int dx) const {
        if (MovesLeft(code))
            Left(e, dx);
        else if (MovesRight(code))
            Right(e, dx);
    }
    void Horizontal(CEdges& e, int code, int dy) const {
        if (MovesTop(code))
            Top(e, dy);
        else if (MovesBottom(code))
            Bottom(e, dy);
    }

    KPointF Pivot() const { return {px, py}; }

private:
    const CImageResize& drag;
    float px;
    float py;
};

float Ratio(int extent, int natural) {
    return float(extent) / float(natural);
}

KPointF CornerOf(const CEdges& e, int code) {
    return {float(MovesLeft(code) ? e.left : e.right), float(MovesTop(code) ? e.top : e.bottom)};
}

int OppositeCorner(int code) {
    // Four steps round eight clockwise codes: 2 gives (1 + 4) % 8 + 1 = 6, and 8 gives 4.
    return (code - 1 + 4) % 8 + 1;
}

// Is c above the line through a and b (y grows downward)?
bool AboveLine(KPointF a, KPointF b, QPoint c) {
    // A vertical line has no above, so the pointer counts as below it.
    if (a.x == b.x)
        return false;
    // Compares the line's height at c's x with c's own: a (0, 0), b (10, 10) and c (5, 2) give 5
    // >= 2, so c is above.
    return b.y + (a.y - b.y) / (a.x - b.x) * (float(c.x()) - b.x) >= float(c.y());
}

// A corner that keeps the scales equal: the width drives and the height
// follows, or the other way round.
CImageResizeResult UniformCorner(const CImageResize& drag, int code, QPoint movement,
                                 QPoint current) {
    const EdgeRules rules(drag);
    const KPointF a = CornerOf(drag.start, code);
    // The diagonal runs from the dragged corner to the pivot when anchored, else to the opposite
    // corner.
    const KPointF b =
        drag.pivotAnchored ? rules.Pivot() : CornerOf(drag.start, OppositeCorner(code));
    const bool above = AboveLine(a, b, current);
    const bool top = MovesTop(code);
    const bool left = MovesLeft(code);
    // For a bottom handle the width drives when the pointer is above that diagonal; for a top
    // handle it drives when the pointer is below.
    const bool widthDrives = top ? !above : above;
    const int nw = drag.naturalWidth;
    const int nh = drag.naturalHeight;
    CEdges e = drag.start;
    float s = 1;
    if (widthDrives) {
        if (drag.pivotAnchored) {
            rules.Vertical(e, code, movement.x());
        } else if (left) {
            // A left edge stops where the height would reach the minimum.
            const int least = nw < nh ? minimumDragSize : SizeFromScale(4.0f * nw / float(nh));
            e.left = std::min(e.left + movement.x(), e.right - least);
        } else {
            e.right = std::max(e.right + movement.x(), e.left + minimumDragSize);
        }
        // The height follows the width's scale: with nw 200, nh 100 and a new width of 300, s is
        // 1.5 and the height comes from SizeFromScale(150).
        s = Ratio(e.right - e.left, nw);
        const int hh = SizeFromScale(float(nh) * s);
        // When anchored, the new height is laid round the pivot by v; otherwise the edge opposite
        // the dragged one stays put.
        if (drag.pivotAnchored && top) {
            e.top = Round(drag.pivot.y - float(hh) * drag.v);
            e.bottom = e.top + hh;
        } else if (drag.pivotAnchored) {
            e.bottom = Round(float(hh) * (1 - drag.v) + drag.pivot.y);
            e.top = e.bottom - hh;
        } else if (top) {
            e.top = e.bottom - hh;
        } else {
            e.bottom = e.top + hh;
        }
    } else {
        if (drag.pivotAnchored) {
            rules.Horizontal(e, code, movement.y());
        } else if (top) {
            const int least = nh < nw ? minimumDragSize : SizeFromScale(4.0f * nh / float(nw));
            e.top = std::min(e.top + movement.y(), e.bottom - least);
        } else {
            e.bottom = std::max(e.bottom + movement.y(), e.top + minimumDragSize);
        }
        s = Ratio(e.bottom - e.top, nh);
        const int ww = SizeFromScale(float(nw) * s);
        if (drag.pivotAnchored && left) {
            e.left = Round(drag.pivot.x - float(ww) * drag.u);
            e.right = e.left + ww;
        } else if (drag.pivotAnchored) {
            e.right = Round(float(ww) * (1 - drag.u) + drag.pivot.x);
            e.left = e.right - ww;
        } else if (left) {
            e.left = e.right - ww;
        } else {
            e.right = e.left + ww;
        }
    }
    // Both scales are set, and they are equal.
    return {e, true, true, s, s};
}

} // namespace

// True for the right or bottom edge and for the three corners touching them.
bool HandleMovesFarEdge(int code) {
    return MovesRight(code) || MovesBottom(code);
}

CEdges ResizeBox(const CEdges& start, int code, QPoint movement) {
    CImageResize plain;
    plain.start = start;
    const EdgeRules rules(plain);
    CEdges e = start;
    rules.Vertical(e, code, movement.x());
    rules.Horizontal(e, code, movement.y());
    return e;
}

CImageResizeResult ResizeImage(const CImageResize& drag, int code, QPoint movement,
                               QPoint current) {
    if (IsCorner(code) && drag.uniform)
        return UniformCorner(drag, code, movement, current);
    const EdgeRules rules(drag);
    CImageResizeResult result;
    result.edges = drag.start;
    CEdges& e = result.edges;
    rules.Vertical(e, code, movement.x());
    rules.Horizontal(e, code, movement.y());
    // A side handle sets one scale and a corner sets both. Each is the new extent over the natural
    // size, so 300 over 200 gives 1.5.
    result.setsScaleX = MovesLeft(code) || MovesRight(code);
    result.setsScaleY = MovesTop(code) || MovesBottom(code);
    result.scaleX = Ratio(e.right - e.left, drag.naturalWidth);
    result.scaleY = Ratio(e.bottom - e.top, drag.naturalHeight);
    return result;
}
