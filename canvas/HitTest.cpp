/*
 * Finds what lies under a client point of the canvas: the pivot marker, a handle of the one
 * selected layer, or the body of a layer. Each layer's rectangle is taken to client pixels and the
 * point is turned back about its centre, so the handle and containment tests run in the
 * rectangle's own axes. HitTest first leaves the selection in the layers' render marks, which
 * every later pass reads. The cursor functions turn a hit into an index of the canvas's cursor
 * table.
 */
#include "canvas/HitTest.h"

#include "canvas/CanvasGeometry.h"
#include "model/KLayerList.h"

#include <cmath>
#include <cstdlib>

namespace {

// Handles are grabbed within this many window pixels of an edge.
constexpr int grabZone = 4;

int Round(float v) {
    return int(std::lround(v));
}

// A layer's rectangle on the screen, and the point under test turned back by
// the layer's rotation into the rectangle's own axes.
struct ScreenBox {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int m = 0; // the turned point, rounded
    int l = 0;

    bool Holds() const { return left <= m && m <= right && top <= l && l <= bottom; }
};

KRectF LayerRect(const CKLayerList& list, int index, const CResizeDrag& resizing) {
    // Index 0 is the canvas: its box starts at the origin and takes its size from the list, given
    // the resize under way.
    if (index == 0) {
        const QSize size = list.GetCanvasSize(resizing.index, resizing.dragStartCentre);
        return {0, 0, float(size.width()), float(size.height())};
    }
    return list.layers[index]->GetRectF();
}

ScreenBox BoxOf(const CKLayerList& list, int index, const CCanvasGeometry& geometry, QPoint p,
                const CResizeDrag& resizing) {
    const KRectF rect = LayerRect(list, index, resizing);
    const float f = geometry.Factor();
    const KPointF s = geometry.DocToClient({rect.x, rect.y});
    const float w = rect.width * f;
    const float h = rect.height * f;
    // This is the centre of the covered pixels: s.x 10 and w 20 give 19.5, midway between left 10
    // and right 29.
    const KPointF centre{s.x + (w - 1) / 2, s.y + (h - 1) / 2};
    const float degrees = -DegreesFromHundredths(list.layers[index]->GetRotation());
    const KPointF turned = RotatePoint(centre, {float(p.x()), float(p.y())}, degrees);
    return {Round(s.x),         Round(s.x + w) - 1, Round(s.y),
            Round(s.y + h) - 1, Round(turned.x),    Round(turned.y)};
}

// Near both edges of an axis, the nearer one wins; a tie goes to the far edge.
void KeepNearer(bool& nearLow, bool& nearHigh, int at, int low, int high) {
    if (nearLow && nearHigh) {
        const bool lowWins = std::abs(at - low) < std::abs(at - high);
        nearLow = lowWins;
        nearHigh = !lowWins;
    }
}

int HandleUnder(const ScreenBox& box) {
    // Near means within grabZone on either side of the edge. A corner is therefore grabbed up to
    // four pixels outside the box, while a side handle also needs the point within the other
    // axis's span.
    const auto near = [](int at, int edge) {
        return edge - grabZone <= at && at <= edge + grabZone;
    };
    bool nearL = near(box.m, box.left);
    bool nearR = near(box.m, box.right);
    bool nearT = near(box.l, box.top);
    bool nearB = near(box.l, box.bottom);
    KeepNearer(nearL, nearR, box.m, box.left, box.right);
    KeepNearer(nearT, nearB, box.l, box.top, box.bottom);
    const bool withinX = box.left <= box.m && box.m <= box.right;
    const bool withinY = box.top <= box.l && box.l <= box.bottom;
    // Left and top are tried first: m three pixels left of the left edge with l two below the top
    // gives CodeTopLeft.
    if (nearL)
        return nearT ? CodeTopLeft : nearB ? CodeBottomLeft : withinY ? CodeLeft : CodeNothing;
    if (nearT)
        return nearR ? CodeTopRight : withinX ? CodeTop : CodeNothing;
    if (nearR)
        return nearB ? CodeBottomRight : withinY ? CodeRight : CodeNothing;
    return nearB && withinX ? CodeBottom : CodeNothing;
}

std::optional<CHitRecord> PivotHit(const CKLayerList& list, const CCanvasGeometry& geometry,
                                   QPoint p) {
    if (!list.pivotMode)
        return std::nullopt;
    // Before the pivot is placed, any point places it.
    if (!list.pivotPlaced)
        return CHitRecord{HitPivot, 0, CodePlacePivot, 0};
    const KPointF q = geometry.DocToClient({list.pivotX + 0.5f, list.pivotY + 0.5f});
    // Each of the pivot's lines is grabbed along its whole length, not only near the marker.
    const bool onVertical = std::abs(p.x() - int(q.x)) <= grabZone;
    const bool onHorizontal = std::abs(p.y() - int(q.y)) <= grabZone;
    if (!onVertical && !onHorizontal)
        return std::nullopt;
    const int code = onVertical && onHorizontal ? CodePivotCentre
                     : onVertical               ? CodePivotVertical
                                                : CodePivotHorizontal;
    return CHitRecord{HitPivot, 0, code, 0};
}

int CountSelected(CKLayerList& list) {
    int n = int(list.selection.size());
    // Beside other layers the canvas does not count as selected.
    if (n > 1 && list.layers[0]->renderMark) {
        // With its mark cleared, the canvas offers no handles and is treated as unselected in the
        // body passes.
        list.layers[0]->renderMark = false;
        --n;
    }
    return n;
}

} // namespace

CHitResult HitTest(CKLayerList& list, const CCanvasGeometry& geometry, QPoint p,
                   bool preferSelected, bool hitInteriorOnSel, const CResizeDrag& resizing) {
    list.MarkSelectedForRender();
    CHitResult result{{}, geometry.DocPointAt(p)};
    if (const auto pivot = PivotHit(list, geometry, p)) {
        result.hit = *pivot;
        return result;
    }
    const bool selectedFirst = hitInteriorOnSel && preferSelected;
    if (CountSelected(list) == 1) {
        // Only the frontmost marked layer is tried for handles, since every path through the body
        // ends in a return or a break.
        for (int i = list.Count() - 1; i >= 0; --i) {
            if (!list.layers[i]->renderMark)
                continue;
            // A hidden layer is not drawn: its handles are not there to grab.
            if (list.layers[i]->hidden)
                break;
            const ScreenBox box = BoxOf(list, i, geometry, p, resizing);
            if (const int code = HandleUnder(box); code != CodeNothing) {
                result.hit = {HitHandle, i, code, list.layers[i]->GetRotation()};
                return result;
            }
            // The canvas at index 0 is never taken as a body here.
            if (selectedFirst && i >= 1 && box.Holds()) {
                result.hit = {HitBody, i, CodeInside, 0};
                return result;
            }
            break;
        }
    }
    const auto firstHolding = [&](int lowest, auto wanted) -> bool {
        for (int i = list.Count() - 1; i >= lowest; --i) {
            if (wanted(i) && !list.layers[i]->hidden &&
                BoxOf(list, i, geometry, p, resizing).Holds()) {
                result.hit = {HitBody, i, CodeInside, 0};
                return true;
            }
        }
        return false;
    };
    const auto marked = [&](int i) { return list.layers[i]->renderMark; };
    // Selected layers above the canvas are searched first, then the unselected ones from the
    // front. Without that preference, the frontmost visible layer holding the point wins.
    if (selectedFirst) {
        if (!firstHolding(1, marked))
            firstHolding(0, [&](int i) { return !marked(i); });
    } else {
        firstHolding(0, [](int) { return true; });
    }
    return result;
}

int TurnedHandleCursor(int code, float rotation) {
    const float a = std::fabs(rotation);
    // Rotation is in hundredths of a degree, folded into one turn and rounded to eighths. 9000
    // gives k 2, so a code of 1 yields 3. A negative rotation turns the other way: -9000 gives 1 +
    // 6 = 7.
    const int k = Round((a - 36000 * std::floor(a / 36000)) / 4500);
    const int c = code - 1 + (rotation >= 0 ? k : 8 - k);
    return ((c % 8) + 8) % 8 + 1;
}

int HoverCursor(const CHitRecord& hit, const CKLayerList& list) {
    if (hit.kind == HitBody && hit.index >= 1 && list.layers[hit.index]->renderMark)
        return CursorMove;
    if (hit.kind == HitHandle)
        return TurnedHandleCursor(hit.code, hit.rotation);
    // Other hits use their code as the cursor index: CodeNothing 0 is CursorArrow, and
    // CodePlacePivot 10 is CursorPlacePivot.
    return hit.code;
}
