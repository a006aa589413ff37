#pragma once

#include "edits/DragEdits.h"
#include "model/Geometry.h"

#include <QPoint>

#include <optional>

class CCanvasGeometry;
class CKLayerList;

enum HitKind { HitNothing = 0, HitBody = 1, HitHandle = 2, HitPivot = 3 };

// What lies under the pointer; the handles are numbered clockwise from the
// left edge, and the pivot's codes say which of its lines is grabbed.
enum HitCode {
    CodeNothing = 0,
    CodeLeft = HandleLeft,
    CodeTopLeft = HandleTopLeft,
    CodeTop = HandleTop,
    CodeTopRight = HandleTopRight,
    CodeRight = HandleRight,
    CodeBottomRight = HandleBottomRight,
    CodeBottom = HandleBottom,
    CodeBottomLeft = HandleBottomLeft,
    CodeInside = 9,
    CodePlacePivot = 10,
    CodePivotVertical = PivotVertical,
    CodePivotHorizontal = PivotHorizontal,
    CodePivotCentre = PivotCentre,
};

struct CHitRecord {
    int kind = HitNothing;
    int index = -1;
    int code = CodeNothing;
    float rotation = 0; // the layer's, for a handle
    bool operator==(const CHitRecord&) const = default;
};

// The layer being resized by one of its handles, whose box turns about the
// centre it had when the drag started.
struct CResizeDrag {
    int index = -1;
    std::optional<KPointF> dragStartCentre;
};

struct CHitResult {
    CHitRecord hit;
    QPoint docPoint; // the document pixel under the point
};

// What lies under a client point of the canvas showing list: the pivot marker
// while the pivot tool is on, a handle of the one selected layer, else the
// frontmost layer containing the point; hidden layers are never found. With preferSelected and
// hitInteriorOnSel a selected layer is found before the layers in front of it.
// Leaves the selection in the layers' render marks.
CHitResult HitTest(CKLayerList& list, const CCanvasGeometry& geometry, QPoint client,
                   bool preferSelected, bool hitInteriorOnSel, const CResizeDrag& resizing = {});

// The cursors of the canvas, by their place in its table.
enum CursorIndex {
    CursorArrow = 0,
    CursorSizeWE = 1,
    CursorSizeNWSE = 2,
    CursorSizeNS = 3,
    CursorSizeNESW = 4,
    CursorPlacePivot = 10,
    CursorMove = 14,
    cursorCount = 15,
};

// The cursor for a handle of a layer turned by rotation (hundredths of a
// degree): the sizing arrow turned with the layer, to the nearest eighth.
int TurnedHandleCursor(int code, float rotation);

// The cursor shown over a hit while no button is down.
int HoverCursor(const CHitRecord& hit, const CKLayerList& list);
