// The left button on the canvas: selecting by click and rubber band, moving
// and copying the selection, resizing one layer by its handles, placing and
// dragging the pivot. A drag that changes the document is one continuous edit.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QPoint Rounded(KPointF p) {
    return {int(std::lround(p.x)), int(std::lround(p.y))};
}

KPointF ToPointF(QPoint p) {
    return {float(p.x()), float(p.y())};
}

} // namespace

void COvrelaCtrl::mousePressEvent(QMouseEvent* event) {
    lastPointer = event->position().toPoint();
    lastFlags = MouseKeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::RightButton)
        RightPress(lastPointer);
    else if (event->button() == Qt::LeftButton)
        Press(lastPointer, lastFlags);
    else
        event->ignore();
}

void COvrelaCtrl::mouseMoveEvent(QMouseEvent* event) {
    lastPointer = event->position().toPoint();
    lastFlags = MouseKeyFlags(event->buttons(), event->modifiers());
    ResyncMouseMove(lastFlags);
}

void COvrelaCtrl::mouseReleaseEvent(QMouseEvent* event) {
    lastPointer = event->position().toPoint();
    lastFlags = MouseKeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        Release(lastFlags);
    else if (event->button() == Qt::RightButton)
        RightRelease(lastPointer);
    else
        event->ignore();
}

void COvrelaCtrl::ResyncMouseMove(int flags) {
    if (drag.buttonDown)
        Drag(lastPointer, flags);
    else
        Hover(lastPointer);
}

LayerListPtr COvrelaCtrl::BeginDragEdit(int liveEdit) {
    drag.editBegun = true;
    drag.editState = Document()->BeginEdit(&view, liveEdit);
    return drag.editState;
}

// The drag works on the state it pressed on, or on the state its edit pushed.
// Commands wait while it lasts, so anything else is a state it knows nothing
// of: the drag then ends without touching it.
bool COvrelaCtrl::DragStateIsCurrent() const {
    const LayerListPtr current = CurrentList();
    return current && current == (drag.editBegun ? drag.editState : drag.pressState);
}

void COvrelaCtrl::AbandonDrag() {
    COvrelaDoc* doc = Document();
    if (doc && drag.editBegun && doc->editOpen)
        doc->EndEdit(&view, HINT_ALL);
    EndGesture();
    RefreshLayout();
}

void COvrelaCtrl::EndGesture() {
    drag.buttonDown = false;
    drag.pressState.reset();
    drag.editState.reset();
    if (COvrelaDoc* doc = Document(); doc && drag.gestureOpen)
        doc->CloseGesture();
    drag.gestureOpen = false;
}

void COvrelaCtrl::ChangeSelection(const std::function<void(CKLayerList&)>& change) {
    if (const LayerListPtr list = CurrentList())
        change(*list);
    TellViews(HINT_SELECTION);
    RefreshModified();
    Invalidate();
}

void COvrelaCtrl::Hover(QPoint at) {
    const LayerListPtr list = CurrentList();
    if (!list)
        return;
    const CHitResult result = HitTest(at, true);
    ReportPointer(result.docPoint);
    SetCursorIndex(HoverCursor(result.hit, *list));
}

void COvrelaCtrl::Press(QPoint at, int flags) {
    if (drag.buttonDown)
        Release(lastFlags); // a release that never came ends the drag before
    const LayerListPtr list = CurrentList();
    if (!list)
        return;
    drag = DragState{};
    const CHitResult result = HitTest(at, true);
    drag.buttonDown = true;
    drag.pressState = list;
    drag.gestureOpen = true;
    Document()->OpenGesture();
    drag.pressPoint = at;
    drag.pressFlags = flags;
    drag.pressHit = result.hit;
    drag.pressDoc = drag.lastDoc = result.docPoint;
    const int index = result.hit.index;
    const bool ctrl = flags & FlagCtrl;
    switch (result.hit.kind) {
    case HitBody:
        if (index >= 1 && list->layers[index]->renderMark) {
            // The selection waits for the release: a click picks the layer in front.
            drag.pressedOnSelected = true;
            drag.secondHit = HitTest(at, false).hit;
        } else {
            ChangeSelection([&](CKLayerList& l) {
                if (!ctrl)
                    l.selection.clear();
                l.MarkSelectedForRender();
                l.layers[index]->renderMark = true;
                l.SelectMarked();
            });
        }
        break;
    case HitHandle:
        PressOnHandle(*list);
        break;
    case HitPivot:
        if (result.hit.code == CodePlacePivot) {
            // The press places the pivot and the same drag moves it.
            drag.pressHit.code = CodePivotCentre;
            drag.dragStarted = true;
            BeginDragEdit(0)->SetPivotPoint(ToPointF(drag.pressDoc));
            RefreshModified();
            RepaintNow();
        }
        break;
    default:
        ChangeSelection([&](CKLayerList& l) {
            if (!ctrl)
                l.selection.clear();
        });
        break;
    }
    setFocus(Qt::MouseFocusReason);
}

void COvrelaCtrl::PressOnHandle(CKLayerList& list) {
    const int index = drag.pressHit.index;
    if (index == 0) {
        drag.startEdges = CEdges::Of(QRect(QPoint(0, 0), list.GetCanvasSize()));
        return;
    }
    const CKLayer& layer = *list.layers[index];
    drag.startEdges = CEdges::Of(QRect(layer.x, layer.y, layer.width, layer.height));
    drag.startRectF = layer.GetRectF();
    drag.dragStartCentre = RectCentre(drag.startRectF);
    const auto* image = dynamic_cast<const CKLayerI*>(&layer);
    if (!image)
        return;
    CImageResize& resize = drag.image;
    resize.start = drag.startEdges;
    resize.naturalWidth = image->naturalWidth;
    resize.naturalHeight = image->naturalHeight;
    resize.uniform = image->scaleX == image->scaleY;
    if (list.pivotMode && list.pivotPlaced && image->HasPivot()) {
        resize.pivotAnchored = true;
        resize.pivot = {(image->layerPivotX + 0.5f) * image->scaleX - 0.5f + drag.startRectF.x,
                        (image->layerPivotY + 0.5f) * image->scaleY - 0.5f + drag.startRectF.y};
        resize.u = (image->layerPivotX + 0.5f) / float(image->naturalWidth);
        resize.v = (image->layerPivotY + 0.5f) / float(image->naturalHeight);
    }
}

void COvrelaCtrl::Drag(QPoint at, int flags) {
    if (!DragStateIsCurrent())
        return AbandonDrag();
    const QPoint docPoint = geometry.DocPointAt(at);
    ReportPointer(docPoint);
    const QPoint moved = at - drag.pressPoint;
    if (std::abs(moved.x()) > 1 || std::abs(moved.y()) > 1)
        drag.dragStarted = true;
    const CHitRecord& hit = drag.pressHit;
    switch (hit.kind) {
    case HitPivot:
        if (drag.dragStarted)
            DragPivot(docPoint);
        break;
    case HitBody:
        if (hit.index == 0)
            drag.rubberBand = drag.rubberBand || drag.dragStarted;
        else if (!drag.dragStarted)
            SetCursorIndex(CursorArrow);
        else
            MoveLayers(docPoint, flags);
        break;
    case HitHandle:
        if (drag.dragStarted)
            ResizeLayer(docPoint);
        break;
    default:
        drag.rubberBand = drag.rubberBand || drag.dragStarted;
        break;
    }
    if (drag.rubberBand) {
        drag.lastDoc = docPoint;
        Invalidate();
    }
}

void COvrelaCtrl::DragPivot(QPoint docPoint) {
    const int code = drag.pressHit.code;
    const CKLayerList& shown = *CurrentList();
    const float x = code == CodePivotHorizontal ? shown.pivotX : float(docPoint.x());
    const float y = code == CodePivotVertical ? shown.pivotY : float(docPoint.y());
    if (!drag.editBegun && shown.pivotPlaced && x == shown.pivotX && y == shown.pivotY)
        return; // the pivot has not moved yet
    if (!drag.editBegun)
        BeginDragEdit(0);
    CKLayerList& list = *CurrentList();
    list.SetPivotPoint({x, y});
    RefreshModified();
    RepaintNow();
}

// The copy arrangement holds every other layer as it is, a clone of each
// moving layer in its old place, and the moving layers themselves in front,
// selected. Both arrangements share the moving layers, so switching between
// them at any time moves or copies what was dragged so far.
void COvrelaCtrl::BeginMove() {
    const LayerListPtr state = BeginDragEdit(0);
    state->MarkSelectedForRender();
    drag.moveLayers = state->layers;
    drag.moveSelection = state->selection;
    drag.copyLayers = state->layers;
    drag.copySelection.clear();
    drag.moving.clear();
    for (size_t i = 1; i < drag.copyLayers.size(); ++i) {
        if (drag.copyLayers[i]->renderMark) {
            drag.moving.push_back(drag.copyLayers[i]);
            drag.copyLayers[i] = drag.copyLayers[i]->Clone();
        }
    }
    for (const LayerPtr& layer : drag.moving) {
        drag.copySelection.push_back(uint32_t(drag.copyLayers.size()));
        drag.copyLayers.push_back(layer);
    }
    drag.copyMode = false;
}

void COvrelaCtrl::MoveLayers(QPoint docPoint, int flags) {
    // Enlarged, the pointer moves several screen pixels before the layers move
    // a canvas pixel; until then nothing has changed.
    if (!drag.editBegun && docPoint == drag.lastDoc)
        return SetCursorIndex(CursorMove);
    if (!drag.editBegun)
        BeginMove();
    CKLayerList& list = *CurrentList();
    const QPoint step = docPoint - drag.lastDoc;
    drag.lastDoc = docPoint;
    for (auto it = drag.moving.rbegin(); it != drag.moving.rend(); ++it) {
        (*it)->x += step.x();
        (*it)->y += step.y();
        list.RefreshLayerPivot(**it);
    }
    const bool copy = flags & FlagCtrl;
    if (copy != drag.copyMode) {
        drag.copyMode = copy;
        list.layers = copy ? drag.copyLayers : drag.moveLayers;
        list.selection = copy ? drag.copySelection : drag.moveSelection;
        TellViews(HINT_STRUCTURE);
    } else {
        TellViews(HINT_PROPERTIES);
    }
    RefreshModified();
    UpdateScrollRanges();
    compositeDirty = true;
    RepaintNow();
    SetCursorIndex(CursorMove);
}

COvrelaCtrl::HandleMotion COvrelaCtrl::MotionOnHandle(const CKLayer& layer, QPoint docPoint) const {
    const auto* image = dynamic_cast<const CKLayerI*>(&layer);
    if (!image || image->rotation == 0)
        return {docPoint - drag.pressDoc, docPoint};
    // The handles act along the layer's own axes.
    const float back = -DegreesFromHundredths(image->rotation);
    const QPoint current = Rounded(RotatePoint(drag.dragStartCentre, ToPointF(docPoint), back));
    return {current - Rounded(RotatePoint(drag.dragStartCentre, ToPointF(drag.pressDoc), back)),
            current};
}

bool COvrelaCtrl::ResizeChangesLayer(const CKLayer& layer, const HandleMotion& motion) const {
    if (motion.movement == QPoint())
        return false;
    const int code = drag.pressHit.code;
    const auto* image = dynamic_cast<const CKLayerI*>(&layer);
    if (drag.pressHit.index == 0 || !image)
        return ResizeBox(drag.startEdges, code, motion.movement) != drag.startEdges;
    const CImageResizeResult r = ::ResizeImage(drag.image, code, motion.movement, motion.current);
    return r.edges != drag.startEdges || (r.setsScaleX && r.scaleX != image->scaleX) ||
           (r.setsScaleY && r.scaleY != image->scaleY);
}

void COvrelaCtrl::ResizeLayer(QPoint docPoint) {
    const int index = drag.pressHit.index;
    if (!drag.editBegun) {
        const CKLayer& pressed = *CurrentList()->layers[index];
        if (!ResizeChangesLayer(pressed, MotionOnHandle(pressed, docPoint)))
            return;
        const LayerListPtr state = BeginDragEdit(1);
        if (index == 0) {
            CKLayerC& canvas = *state->Canvas();
            const QRect start = drag.startEdges.Rect();
            canvas.fixedWidth = start.width();
            canvas.fixedHeight = start.height();
            canvas.pendingX = canvas.pendingY = 0;
            canvas.pendingWidth = start.width();
            canvas.pendingHeight = start.height();
        }
    }
    CKLayerList& list = *CurrentList();
    CKLayer& layer = *list.layers[index];
    const HandleMotion motion = MotionOnHandle(layer, docPoint);
    auto* image = dynamic_cast<CKLayerI*>(&layer);
    if (image && image->rotation != 0)
        image->positionUndetermined = true;
    bool renderAgain = true;
    if (index == 0) {
        ResizeCanvas(list, motion.movement);
    } else if (image) {
        renderAgain = ResizeImageLayer(*image, motion.movement, motion.current);
    } else {
        const QRect box = ResizeBox(drag.startEdges, drag.pressHit.code, motion.movement).Rect();
        layer.x = box.x();
        layer.y = box.y();
        layer.width = box.width();
        layer.height = box.height();
    }
    TellViews(HINT_PROPERTIES);
    RefreshModified();
    UpdateScrollRanges();
    if (renderAgain)
        compositeDirty = true;
    RepaintNow();
}

void COvrelaCtrl::ResizeCanvas(CKLayerList& list, QPoint movement) {
    CKLayerC& canvas = *list.Canvas();
    const int code = drag.pressHit.code;
    canvas.pendingResize = true;
    const CEdges e = ResizeBox(drag.startEdges, code, movement);
    if (HandleMovesFarEdge(code))
        canvas.autoSize = false;
    canvas.pendingX = e.left;
    canvas.pendingY = e.top;
    canvas.pendingWidth = e.right - e.left;
    canvas.pendingHeight = e.bottom - e.top;
}

// A picture that cannot be drawn fast enough is resized in outline: only its
// pending geometry follows the drag. Returns whether the picture is live.
bool COvrelaCtrl::ResizeImageLayer(CKLayerI& layer, QPoint movement, QPoint current) {
    if (layer.naturalWidth <= 0 || layer.naturalHeight <= 0)
        return false;
    const bool live = layer.CanShowLive(settings.useLowRes, settings.pixelsRealTime);
    if (!live)
        layer.BeginPendingGeometry();
    layer.hasPendingGeometry = !live;
    const CImageResizeResult r = ::ResizeImage(drag.image, drag.pressHit.code, movement, current);
    (live ? layer.x : layer.pendingX) = r.edges.left;
    (live ? layer.y : layer.pendingY) = r.edges.top;
    (live ? layer.width : layer.pendingWidth) = r.edges.right - r.edges.left;
    (live ? layer.height : layer.pendingHeight) = r.edges.bottom - r.edges.top;
    if (r.setsScaleX)
        (live ? layer.scaleX : layer.pendingScaleX) = r.scaleX;
    if (r.setsScaleY)
        (live ? layer.scaleY : layer.pendingScaleY) = r.scaleY;
    return live;
}

void COvrelaCtrl::Release(int flags) {
    if (!drag.buttonDown)
        return;
    if (!DragStateIsCurrent())
        return AbandonDrag();
    COvrelaDoc* doc = Document();
    const CHitRecord& hit = drag.pressHit;
    switch (hit.kind) {
    case HitPivot:
        if (drag.editBegun) {
            doc->EndEdit(&view, HINT_ALL);
            RepaintNow();
        }
        break;
    case HitBody:
        if (hit.index < 1)
            break;
        if (drag.dragStarted) {
            if (drag.editBegun) {
                doc->EndEdit(&view, HINT_PROPERTIES);
                RefreshLayout();
            }
        } else if (drag.pressedOnSelected && drag.secondHit.index >= 0) {
            // A click on a selected layer selects the frontmost layer there;
            // with Ctrl it toggles that layer.
            ChangeSelection([&](CKLayerList& l) {
                if (!(drag.pressFlags & FlagCtrl))
                    l.selection.clear();
                l.MarkSelectedForRender();
                bool& mark = l.layers[drag.secondHit.index]->renderMark;
                mark = !mark;
                l.SelectMarked();
            });
        }
        break;
    case HitHandle:
        if (drag.dragStarted && drag.editBegun)
            ReleaseHandle();
        break;
    default:
        break;
    }
    if (drag.rubberBand)
        SelectInBand(flags);
    EndGesture();
}

void COvrelaCtrl::ReleaseHandle() {
    CKLayerList& list = *CurrentList();
    const int index = drag.pressHit.index;
    int hint = HINT_PROPERTIES;
    if (index == 0) {
        list.CommitCanvasResize();
        hint = HINT_STRUCTURE;
    } else if (auto* image = dynamic_cast<CKLayerI*>(list.layers[index].get())) {
        if (!image->CanShowLive(settings.useLowRes, settings.pixelsRealTime))
            image->CommitPendingGeometry();
        if (!drag.image.pivotAnchored && image->rotation != 0) {
            // The layer was drawn turned about the drag-start centre; placed
            // about its new centre, the edges that were not dragged stay put.
            const float turn = DegreesFromHundredths(image->rotation);
            const KPointF centre = RectCentre(image->GetRectF());
            const KPointF corner =
                RotatePoint(drag.dragStartCentre, ToPointF({image->x, image->y}), turn);
            const KPointF newCentre = RotatePoint(drag.dragStartCentre, centre, turn);
            const QPoint placed = Rounded(RotatePoint(newCentre, corner, -turn));
            image->x = placed.x();
            image->y = placed.y();
        }
        list.AnchorAfterResize(*image);
        image->positionUndetermined = false;
    }
    // The extent is that of the finished layer from here on.
    drag.buttonDown = false;
    Document()->EndEdit(&view, hint);
    RefreshLayout();
}

// Without Ctrl the band selects exactly the layers inside it; with Ctrl it
// toggles them. Turned layers count by their unturned rectangle.
void COvrelaCtrl::SelectInBand(int flags) {
    const int left = std::min(drag.pressDoc.x(), drag.lastDoc.x());
    const int right = std::max(drag.pressDoc.x(), drag.lastDoc.x());
    const int top = std::min(drag.pressDoc.y(), drag.lastDoc.y());
    const int bottom = std::max(drag.pressDoc.y(), drag.lastDoc.y());
    ChangeSelection([&](CKLayerList& list) {
        if (!(flags & FlagCtrl))
            list.selection.clear();
        list.MarkSelectedForRender();
        for (int i = 0; i < list.Count(); ++i) {
            const CKLayer& layer = *list.layers[i];
            const QRect r = i == 0 ? QRect(QPoint(0, 0), list.GetCanvasSize())
                                   : QRect(layer.x, layer.y, layer.width, layer.height);
            if (r.x() >= left && r.x() + r.width() <= right && r.y() >= top &&
                r.y() + r.height() <= bottom)
                list.layers[i]->renderMark = !list.layers[i]->renderMark;
        }
        list.SelectMarked();
    });
}

void COvrelaCtrl::CancelMode() {
    Release(lastFlags);
    if (QApplication::widgetAt(QCursor::pos()) != viewport())
        ReportNoPointer();
}
