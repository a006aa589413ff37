/*
 * Runs one select gesture at a time: a click, a rubber band, a move, a handle resize or a pivot
 * drag. Press records the hit, the state pressed on and the client point, opens a gesture on the
 * document, and sets up the handle or pivot helper; the move helper is made at the first real
 * move. Drag dispatches on the pressed hit once the pointer has gone more than a pixel, Release
 * finishes whichever helper began and applies click or band selection, and EndGesture resets all
 * of it. Each drag and release first checks that the document still holds a state this gesture
 * knows, and otherwise abandons it.
 */
#include "canvas/tools/SelectTool.h"

#include "canvas/CanvasGeometry.h"
#include "canvas/tools/SelectionFrames.h"
#include "document/OvrelaDoc.h"
#include "edits/SelectionEdits.h"
#include "gui/AppSettings.h"

#include <QPainter>

#include <cstdlib>

namespace {

bool CtrlIn(int flags) {
    return flags & FlagCtrl;
}

} // namespace

CLiveRule CSelectTool::LiveRule() const {
    return {host.Settings().useLowRes, host.Settings().pixelsRealTime};
}

// Press creates only the helper matching the hit kind, so at most one exists per gesture; one that
// has not begun has pushed nothing, and the null result makes StateIsCurrent compare against the
// pressed state.
LayerListPtr CSelectTool::EditState() const {
    if (move && move->Begun())
        return move->State();
    if (handle && handle->Begun())
        return handle->State();
    if (pivot && pivot->Begun())
        return pivot->State();
    return nullptr;
}

bool CSelectTool::StateIsCurrent() const {
    const COvrelaDoc* doc = host.Document();
    const LayerListPtr current = doc ? doc->Current() : nullptr;
    const LayerListPtr edited = EditState();
    return current && current == (edited ? edited : pressedState);
}

// An edit is ended only if a helper began one and the document still has it open.
void CSelectTool::Abandon() {
    COvrelaDoc* doc = host.Document();
    if (doc && EditState() && doc->editOpen)
        doc->EndEdit(host.View(), HINT_ALL);
    EndGesture();
    host.RefreshLayout();
}

void CSelectTool::EndGesture() {
    down = false;
    pressedState.reset();
    move.reset();
    handle.reset();
    pivot.reset();
    snapBase.reset();
    movedIndices.clear();
    guides = {};
    // Only a gesture Press opened is closed, so a second call leaves the document alone.
    if (COvrelaDoc* doc = host.Document(); doc && gestureOpen)
        doc->CloseGesture();
    gestureOpen = false;
}

CResizeDrag CSelectTool::Resizing() const {
    if (!down || !handle)
        return {};
    return {handle->Index(), handle->StartCentre()};
}

// The last event is kept so Press and Cancel can replay a missing release at the last known
// position.
void CSelectTool::Move(const CPointerEvent& event) {
    last = event;
    if (down)
        Drag(event);
    else
        Hover(event);
}

void CSelectTool::Hover(const CPointerEvent& event) {
    const COvrelaDoc* doc = host.Document();
    if (!doc || !doc->Current())
        return;
    const CHitResult result = host.HitTest(event.client, true);
    host.ReportPointer(result.docPoint);
    host.SetCursorIndex(HoverCursor(result.hit, *doc->Current()));
}

void CSelectTool::Press(const CPointerEvent& event) {
    if (down)
        Release(last); // a release that never came ends the drag before
    COvrelaDoc* doc = host.Document();
    const LayerListPtr list = doc ? doc->Current() : nullptr;
    if (!list)
        return;
    const CHitResult result = host.HitTest(event.client, true);
    down = true;
    started = false;
    rubberBand = false;
    last = event;
    pressedState = list;
    // Every press on a document with a current state opens a gesture; EndGesture is what closes
    // it.
    gestureOpen = true;
    doc->OpenGesture();
    press = {event.client, result.docPoint, result.hit, event.flags, false, {}};
    lastDoc = result.docPoint;
    const int index = result.hit.index;
    const bool ctrl = CtrlIn(event.flags);
    switch (result.hit.kind) {
    case HitBody:
        // Index 0 never takes this path; a press on it goes through SelectLayer and, once dragged,
        // Drag turns it into a rubber band.
        if (index >= 1 && list->IsSelected(index)) {
            // The selection waits for the release: a click picks the layer in front.
            press.onSelected = true;
            // Passing false makes the hit test ignore the selection, giving the layer actually in
            // front at the point.
            press.frontmost = host.HitTest(event.client, false).hit;
        } else {
            SelectLayer(*doc, host.View(), index, ctrl);
            host.Invalidate();
        }
        break;
    case HitHandle:
        handle.emplace(*list, index, result.hit.code, press.doc);
        break;
    case HitPivot:
        if (result.hit.code == CodePlacePivot) {
            // The press places the pivot and the same drag moves it.
            press.hit.code = CodePivotCentre;
            started = true;
            pivot.emplace(CodePivotCentre);
            pivot->Place(*doc, host.View(), press.doc);
            host.RepaintOverlay();
        } else {
            pivot.emplace(result.hit.code);
        }
        break;
    default:
        ClearSelection(*doc, host.View(), ctrl);
        host.Invalidate();
        break;
    }
    host.TakeFocus();
}

void CSelectTool::Drag(const CPointerEvent& event) {
    // Abandon returns nothing, so returning its call simply ends this drag step.
    if (!StateIsCurrent())
        return Abandon();
    host.ReportPointer(event.doc);
    const QPoint moved = event.client - press.client;
    // More than one client pixel on either axis starts the drag: a move of (1,1) stays a click,
    // (2,0) starts.
    if (std::abs(moved.x()) > 1 || std::abs(moved.y()) > 1)
        started = true;
    const CHitRecord& hit = press.hit;
    switch (hit.kind) {
    case HitPivot:
        if (started) {
            pivot->Step(*host.Document(), host.View(), event.doc);
            host.RepaintOverlay();
        }
        break;
    case HitBody:
        // Once set, the band flag stays on for the rest of the gesture.
        if (hit.index == 0)
            rubberBand = rubberBand || started;
        else if (!started)
            host.SetCursorIndex(CursorArrow);
        else
            MoveLayers(event.doc, event.flags);
        break;
    case HitHandle:
        if (started)
            ResizeLayer(event.doc, event.flags);
        break;
    default:
        rubberBand = rubberBand || started;
        break;
    }
    if (rubberBand) {
        lastDoc = event.doc;
        host.Invalidate();
    }
}

void CSelectTool::MoveLayers(QPoint docPoint, int flags) {
    if (!move) {
        move.emplace(*host.Document(), host.View());
        // The state before the move, whose selection is what moves.
        snapBase = host.Document()->Current();
        movedBox = {};
        // Only real layer indices count; the canvas at 0 and any index past the list are left out
        // of both the moved box and the moved indices.
        for (const uint32_t index : snapBase->selection) {
            if (index >= 1 && index < uint32_t(snapBase->Count())) {
                movedBox = movedBox.united(snapBase->layers[index]->GetBounds());
                movedIndices.push_back(int(index));
            }
        }
    }
    docPoint = Snapped(docPoint, flags);
    // Enlarged, the pointer moves several screen pixels before the layers move
    // a canvas pixel; until then nothing has changed.
    if (move->Begun() || docPoint != lastDoc) {
        // Steps are relative: with lastDoc at (10,10) and a snapped point of (13,9), the step is
        // (3,-1). Once the move has begun, a zero step still reaches Step.
        const QPoint step = docPoint - lastDoc;
        lastDoc = docPoint;
        move->Step(step, CtrlIn(flags));
        host.UpdateScrollRanges();
        host.RepaintComposite();
    }
    host.SetCursorIndex(CursorMove);
}

void CSelectTool::ResizeLayer(QPoint docPoint, int flags) {
    COvrelaDoc& doc = *host.Document();
    // A resize snaps against the state pressed on, since no earlier move set a base.
    if (!snapBase)
        snapBase = pressedState;
    docPoint = Snapped(docPoint, flags);
    // Until the handle would change something, no step runs, so no edit is begun.
    if (!handle->Begun() && !handle->Changes(*doc.Current(), docPoint))
        return;
    // When Step reports nothing shown, only the overlay, where the frame is, needs repainting.
    const bool shown = handle->Step(doc, host.View(), docPoint, LiveRule());
    host.UpdateScrollRanges();
    if (shown)
        host.RepaintComposite();
    else
        host.RepaintOverlay();
}

bool CSelectTool::SnapsNow(int flags) const {
    // Snapping also waits for a base, which MoveLayers or ResizeLayer set at the first drag step.
    return host.Settings().snapToLayers && !(flags & FlagAlt) && snapBase;
}

QPoint CSelectTool::Snapped(QPoint docPoint, int flags) {
    // Guides shown before this step must be cleared from the overlay even when snapping is now
    // off.
    const bool had = !guides.guidesX.empty() || !guides.guidesY.empty();
    guides = {};
    if (!SnapsNow(flags)) {
        if (had)
            host.RepaintOverlay();
        return docPoint;
    }
    const CKLayerList& base = *snapBase;
    CSnapRequest request;
    request.on = true;
    // The reach is given in screen pixels and turned into canvas pixels: at a factor of 4 it is a
    // quarter of snapReachOnScreen.
    request.reach = snapReachOnScreen / host.Geometry().Factor();
    const QPoint movement = docPoint - press.doc;
    if (handle) {
        const int index = handle->Index();
        // A turned layer's edges are not those of its box.
        if (index < 0 || index >= base.Count() || base.layers[index]->GetRotation() != 0)
            return docPoint;
        const CKLayer& layer = *base.layers[index];
        // Index 0 is the canvas, whose box is its whole size.
        const QRect start = index == 0 ? QRect(QPoint(0, 0), base.GetCanvasSize())
                                       : QRect(layer.x, layer.y, layer.width, layer.height);
        // The box snapped is where the pressed edges would be after the total movement from the
        // press, worked from the layer's box at the start.
        request.box = ResizeBox(CEdges::Of(start), press.hit.code, movement).Rect();
        request.handleCode = press.hit.code;
        request.dragged = {index};
    } else {
        if (movedIndices.empty())
            return docPoint;
        // The moved box is taken from the state before the move and shifted by the total movement,
        // so steps never add up rounding.
        request.box = movedBox.translated(movement);
        request.dragged = movedIndices;
    }
    guides = Snap(base, request);
    return docPoint + guides.shift;
}

void CSelectTool::Release(const CPointerEvent& event) {
    if (!down)
        return;
    if (!StateIsCurrent())
        return Abandon();
    COvrelaDoc& doc = *host.Document();
    const CHitRecord& hit = press.hit;
    switch (hit.kind) {
    case HitPivot:
        if (pivot->Begun()) {
            pivot->End(doc, host.View());
            host.RepaintOverlay();
        }
        break;
    case HitBody:
        // A band started on body index 0 is selected below, after the switch.
        if (hit.index < 1)
            break;
        if (started) {
            if (move && move->Begun()) {
                move->End();
                host.RefreshLayout();
            }
        } else if (press.onSelected && press.frontmost.index >= 0) {
            // A click on a selected layer selects the frontmost layer there;
            // with Ctrl it toggles that layer.
            ToggleLayer(doc, host.View(), press.frontmost.index, CtrlIn(press.flags));
            host.Invalidate();
        }
        break;
    case HitHandle:
        if (started && handle->Begun())
            ReleaseHandle();
        break;
    default:
        break;
    }
    // The band is applied whatever was pressed, since both the default case and body index 0 can
    // start one.
    if (rubberBand)
        SelectInBand(event.flags);
    EndGesture();
}

void CSelectTool::ReleaseHandle() {
    // The extent is that of the finished layer from here on: the views the
    // edit's end tells find no resize under way.
    CHandleDrag finished = std::move(*handle);
    handle.reset();
    finished.End(*host.Document(), host.View(), LiveRule());
    host.RefreshLayout();
}

// Without Ctrl the band selects exactly the layers inside it; with Ctrl it
// toggles them.
void CSelectTool::SelectInBand(int flags) {
    // The corners are put in order so a band drawn in any direction works: from (5,5) to (2,9) it
    // is QRect(2,5,3,4).
    const int left = std::min(press.doc.x(), lastDoc.x());
    const int right = std::max(press.doc.x(), lastDoc.x());
    const int top = std::min(press.doc.y(), lastDoc.y());
    const int bottom = std::max(press.doc.y(), lastDoc.y());
    ::SelectInBand(*host.Document(), host.View(), QRect(left, top, right - left, bottom - top),
                   CtrlIn(flags));
    host.Invalidate();
}

void CSelectTool::Cancel() {
    // Cancelling finishes the drag as a release where the pointer was last seen; nothing is
    // undone.
    Release(last);
}

void CSelectTool::PaintOverlay(QPainter& painter, const CKLayerList& list) const {
    const CCanvasGeometry& geometry = host.Geometry();
    // While a band is drawn it replaces the selection frames; snap guides show only during a
    // press.
    if (down && rubberBand)
        DrawRubberBand(painter, geometry, press.doc, lastDoc);
    else
        DrawSelectionFrames(painter, geometry, list, Resizing());
    DrawPivotGuides(painter, geometry, list);
    if (down)
        DrawSnapGuides(painter, geometry, guides.guidesX, guides.guidesY);
}
