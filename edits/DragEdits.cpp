/*
 * Runs three pointer drags on the canvas as continuous edits. Each opens BeginEdit when it first
 * needs to change something, changes the returned state on every motion, tells the views and
 * refreshes the modified flag, and EndEdit on release makes the whole drag one undo step.
 * CMoveDrag shifts the selected layers and can switch between moving and copying them at any time;
 * CHandleDrag resizes the canvas, a picture or another layer from its start edges, along a turned
 * picture's own axes; CPivotDrag places or moves the pivot point. End does nothing when no edit
 * was opened.
 */
#include "edits/DragEdits.h"

#include "document/OvrelaDoc.h"
#include "model/KLayerC.h"
#include "model/KLayerI.h"

#include <cmath>

namespace {

QPoint Rounded(KPointF p) {
    return {int(std::lround(p.x)), int(std::lround(p.y))};
}

KPointF ToPointF(QPoint p) {
    return {float(p.x()), float(p.y())};
}

} // namespace

// The copy arrangement holds every other layer as it is, a clone of each
// moving layer in its old place, and the moving layers themselves in front,
// selected. Both arrangements share the moving layers, so switching between
// them at any time moves or copies what was dragged so far.
void CMoveDrag::Begin() {
    // Step calls this on its first motion, so a press and release without motion makes no undo
    // step.
    state = doc.BeginEdit(sender, 0);
    // The loop below takes the layers this marks as the moving ones.
    state->MarkSelectedForRender();
    moveLayers = state->layers;
    moveSelection = state->selection;
    copyLayers = state->layers;
    // Starting at 1 keeps the canvas at index 0 from ever being moved or cloned.
    for (size_t i = 1; i < copyLayers.size(); ++i) {
        if (copyLayers[i]->renderMark) {
            moving.push_back(copyLayers[i]);
            // The clone stays in the old place in the copy arrangement while the original moves,
            // so both arrangements move the very same objects.
            copyLayers[i] = copyLayers[i]->Clone();
        }
    }
    for (const LayerPtr& layer : moving) {
        // With five layers of which two move, the originals are appended at 5 and 6 and the copy
        // selection is {5, 6}.
        copySelection.push_back(uint32_t(copyLayers.size()));
        copyLayers.push_back(layer);
    }
}

void CMoveDrag::Step(QPoint delta, bool copy) {
    if (!state)
        Begin();
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        (*it)->x += delta.x();
        (*it)->y += delta.y();
        state->RefreshLayerPivot(**it);
    }
    // Switching arrangement changes which layers exist, hence HINT_STRUCTURE; a plain move needs
    // only HINT_PROPERTIES.
    if (copy != copyMode) {
        copyMode = copy;
        state->layers = copy ? copyLayers : moveLayers;
        state->selection = copy ? copySelection : moveSelection;
        doc.UpdateAllViews(sender, HINT_STRUCTURE);
    } else {
        doc.UpdateAllViews(sender, HINT_PROPERTIES);
    }
    // The flag follows the history while the edit is still open, before EndEdit runs.
    doc.RefreshModified();
}

void CMoveDrag::End() {
    if (state)
        doc.EndEdit(sender, HINT_PROPERTIES);
}

CHandleDrag::CHandleDrag(const CKLayerList& list, int index, int code, QPoint pressDoc)
    : index(index), code(code), pressDoc(pressDoc) {
    // Index 0 is the canvas: its edges are its size from the origin, and no centre or picture data
    // is needed.
    if (index == 0) {
        startEdges = CEdges::Of(QRect(QPoint(0, 0), list.GetCanvasSize()));
        return;
    }
    const CKLayer& layer = *list.layers[index];
    startEdges = CEdges::Of(QRect(layer.x, layer.y, layer.width, layer.height));
    const KRectF startRect = layer.GetRectF();
    startCentre = RectCentre(startRect);
    const auto* picture = dynamic_cast<const CKLayerI*>(&layer);
    if (!picture)
        return;
    image.start = startEdges;
    image.naturalWidth = picture->naturalWidth;
    image.naturalHeight = picture->naturalHeight;
    // Records whether the two scales were equal when the drag began.
    image.uniform = picture->scaleX == picture->scaleY;
    // The pivot anchors the resize only in pivot mode, with a placed pivot, on a picture that has
    // its own pivot.
    if (list.pivotMode && list.pivotPlaced && picture->HasPivot()) {
        image.pivotAnchored = true;
        // The pivot in canvas pixels from pixel centres: pivot 9 at scale 2 with the layer at x
        // 100 gives (9 + 0.5) × 2 − 0.5 + 100 = 118.5.
        image.pivot = {(picture->layerPivotX + 0.5f) * picture->scaleX - 0.5f + startRect.x,
                       (picture->layerPivotY + 0.5f) * picture->scaleY - 0.5f + startRect.y};
        // u and v are the pivot's share of the natural size: pivot 49 of width 99 gives 49.5 / 99
        // = 0.5.
        image.u = (picture->layerPivotX + 0.5f) / float(picture->naturalWidth);
        image.v = (picture->layerPivotY + 0.5f) / float(picture->naturalHeight);
    }
}

CHandleDrag::Motion CHandleDrag::MotionOf(const CKLayer& layer, QPoint docPoint) const {
    const auto* picture = dynamic_cast<const CKLayerI*>(&layer);
    // Without a turn the movement is the plain difference from the press point.
    if (!picture || picture->rotation == 0)
        return {docPoint - pressDoc, docPoint};
    // The handles act along the layer's own axes.
    const float back = -DegreesFromHundredths(picture->rotation);
    // Both points are turned back about the drag-start centre, so the movement is measured along
    // the layer's axes and current is the turned-back pointer.
    const QPoint current = Rounded(RotatePoint(startCentre, ToPointF(docPoint), back));
    return {current - Rounded(RotatePoint(startCentre, ToPointF(pressDoc), back)), current};
}

bool CHandleDrag::Changes(const CKLayerList& list, QPoint docPoint) const {
    const CKLayer& layer = *list.layers[index];
    const Motion motion = MotionOf(layer, docPoint);
    if (motion.movement == QPoint())
        return false;
    const auto* picture = dynamic_cast<const CKLayerI*>(&layer);
    if (index == 0 || !picture)
        return ResizeBox(startEdges, code, motion.movement) != startEdges;
    const CImageResizeResult r = ResizeImage(image, code, motion.movement, motion.current);
    // A change is any moved edge, or a scale the resize sets that differs from the layer's present
    // scale.
    return r.edges != startEdges || (r.setsScaleX && r.scaleX != picture->scaleX) ||
           (r.setsScaleY && r.scaleY != picture->scaleY);
}

bool CHandleDrag::Step(COvrelaDoc& doc, CDocView* sender, QPoint docPoint, const CLiveRule& live) {
    if (!state) {
        // For the canvas, the fixed size and the pending geometry start at the start size at the
        // origin, so the first pending values match the canvas before it moves.
        state = doc.BeginEdit(sender, 1);
        if (index == 0) {
            CKLayerC& canvas = *state->Canvas();
            const QRect start = startEdges.Rect();
            canvas.fixedWidth = start.width();
            canvas.fixedHeight = start.height();
            canvas.pendingX = canvas.pendingY = 0;
            canvas.pendingWidth = start.width();
            canvas.pendingHeight = start.height();
        }
    }
    CKLayer& layer = *state->layers[index];
    const Motion motion = MotionOf(layer, docPoint);
    auto* picture = dynamic_cast<CKLayerI*>(&layer);
    // A turned picture's position stays marked undetermined until End places it.
    if (picture && picture->rotation != 0)
        picture->positionUndetermined = true;
    bool shown = true;
    if (index == 0) {
        ResizeCanvas(*state, motion.movement);
    } else if (picture) {
        shown = ResizePicture(*picture, motion, live);
    } else {
        // Any other layer takes the resized box as its own position and size.
        const QRect box = ResizeBox(startEdges, code, motion.movement).Rect();
        layer.x = box.x();
        layer.y = box.y();
        layer.width = box.width();
        layer.height = box.height();
    }
    doc.UpdateAllViews(sender, HINT_PROPERTIES);
    doc.RefreshModified();
    return shown;
}

void CHandleDrag::ResizeCanvas(CKLayerList& list, QPoint movement) const {
    CKLayerC& canvas = *list.Canvas();
    // Only pending geometry changes during the drag; CommitCanvasResize in End makes it the
    // canvas's own.
    canvas.pendingResize = true;
    const CEdges e = ResizeBox(startEdges, code, movement);
    if (HandleMovesFarEdge(code))
        canvas.autoSize = false;
    canvas.pendingX = e.left;
    canvas.pendingY = e.top;
    canvas.pendingWidth = e.right - e.left;
    canvas.pendingHeight = e.bottom - e.top;
}

// A picture that cannot be drawn fast enough is resized in outline: only its
// pending geometry follows the drag. Returns whether the picture is live.
bool CHandleDrag::ResizePicture(CKLayerI& layer, const Motion& motion,
                                const CLiveRule& live) const {
    // A picture with no natural size is not resized and reports not live.
    if (layer.naturalWidth <= 0 || layer.naturalHeight <= 0)
        return false;
    const bool shown = layer.CanShowLive(live.useLowRes, live.pixelsRealTime);
    // When the picture cannot be drawn live, its pending geometry is started and each assignment
    // below writes the pending fields instead of the layer's own.
    if (!shown)
        layer.BeginPendingGeometry();
    layer.hasPendingGeometry = !shown;
    const CImageResizeResult r = ResizeImage(image, code, motion.movement, motion.current);
    (shown ? layer.x : layer.pendingX) = r.edges.left;
    (shown ? layer.y : layer.pendingY) = r.edges.top;
    (shown ? layer.width : layer.pendingWidth) = r.edges.right - r.edges.left;
    (shown ? layer.height : layer.pendingHeight) = r.edges.bottom - r.edges.top;
    if (r.setsScaleX)
        (shown ? layer.scaleX : layer.pendingScaleX) = r.scaleX;
    if (r.setsScaleY)
        (shown ? layer.scaleY : layer.pendingScaleY) = r.scaleY;
    return shown;
}

// The layer was drawn turned about the drag-start centre; placed about its
// new centre, the edges that were not dragged stay put.
void CHandleDrag::PlaceTurnedPicture(CKLayerI& picture) const {
    // corner is the top-left as drawn, turned about the start centre, and newCentre the new centre
    // as drawn; turning corner back about newCentre gives the top-left that draws there.
    const float turn = DegreesFromHundredths(picture.rotation);
    const KPointF centre = RectCentre(picture.GetRectF());
    const KPointF corner = RotatePoint(startCentre, ToPointF({picture.x, picture.y}), turn);
    const KPointF newCentre = RotatePoint(startCentre, centre, turn);
    const QPoint placed = Rounded(RotatePoint(newCentre, corner, -turn));
    picture.x = placed.x();
    picture.y = placed.y();
}

void CHandleDrag::End(COvrelaDoc& doc, CDocView* sender, const CLiveRule& live) {
    if (!state)
        return;
    CKLayerList& list = *state;
    int hint = HINT_PROPERTIES;
    if (index == 0) {
        // The canvas size changes, so the views get HINT_STRUCTURE.
        list.CommitCanvasResize();
        hint = HINT_STRUCTURE;
    } else if (auto* picture = dynamic_cast<CKLayerI*>(list.layers[index].get())) {
        // A drag that ran in outline makes its pending geometry the layer's own here.
        if (!picture->CanShowLive(live.useLowRes, live.pixelsRealTime))
            picture->CommitPendingGeometry();
        // With an anchored pivot the resize already held the pivot, so only an unanchored turned
        // picture is placed again.
        if (!image.pivotAnchored && picture->rotation != 0)
            PlaceTurnedPicture(*picture);
        list.AnchorAfterResize(*picture);
        picture->positionUndetermined = false;
    }
    doc.EndEdit(sender, hint);
}

void CPivotDrag::Place(COvrelaDoc& doc, CDocView* sender, QPoint at) {
    // Opens the edit at once and places the pivot; End closes it.
    state = doc.BeginEdit(sender, 0);
    state->SetPivotPoint(ToPointF(at));
    doc.RefreshModified();
}

void CPivotDrag::Step(COvrelaDoc& doc, CDocView* sender, QPoint docPoint) {
    const CKLayerList& shown = *doc.Current();
    // A horizontal handle keeps pivotX and a vertical one pivotY, so each moves along one axis:
    // PivotHorizontal at (30, 40) with pivotX 10 gives (10, 40).
    const float x = code == PivotHorizontal ? shown.pivotX : float(docPoint.x());
    const float y = code == PivotVertical ? shown.pivotY : float(docPoint.y());
    // Before any change, a pointer still at the placed pivot opens no edit.
    if (!state && shown.pivotPlaced && x == shown.pivotX && y == shown.pivotY)
        return; // the pivot has not moved yet
    if (!state)
        state = doc.BeginEdit(sender, 0);
    state->SetPivotPoint({x, y});
    doc.RefreshModified();
}

void CPivotDrag::End(COvrelaDoc& doc, CDocView* sender) {
    // Views get HINT_ALL.
    if (state)
        doc.EndEdit(sender, HINT_ALL);
}
