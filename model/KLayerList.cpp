/*
 * Keeps the document's layer stack and its selection, with the canvas layer always at index 0.
 * Reordering and deletion go through the render marks, which carry the selection while layers are
 * taken out and put back; SelectMarked turns the marks back into indices. The canvas size comes
 * from the layer boxes, and a shared pivot point anchors image layers while they turn or resize.
 */
#include "model/KLayerList.h"

#include "model/KLayerC.h"
#include "model/KLayerI.h"

#include <algorithm>
#include <cmath>

CKLayerList::CKLayerList(std::shared_ptr<CCacheMan> cacheMan) : cacheMan(std::move(cacheMan)) {
    // Canvas and the canvas size rely on this first layer always being there.
    layers.push_back(std::make_shared<CKLayerC>(this->cacheMan));
}

std::shared_ptr<CKLayerList> CKLayerList::Clone() const {
    auto copy = std::make_shared<CKLayerList>(*this);
    for (LayerPtr& layer : copy->layers)
        layer = layer->Clone();
    return copy;
}

std::shared_ptr<CKLayerC> CKLayerList::Canvas() const {
    return std::static_pointer_cast<CKLayerC>(layers.front());
}

QRect CKLayerList::CanvasBoxOf(int index, int resizingIndex,
                               std::optional<KPointF> dragStartCentre) const {
    const CKLayer& layer = *layers[index];
    if (index != resizingIndex || !dragStartCentre || layer.GetRotation() == 0)
        return layer.GetBounds();
    // The edges of a turned layer being resized stay put relative to the centre
    // it had when the drag started, not to its current centre.
    KCorners corners = RectCorners(layer.GetRectF());
    RotatePoints(*dragStartCentre, corners, DegreesFromHundredths(layer.GetRotation()));
    return CornerBounds(corners);
}

QSize CKLayerList::GetCanvasSize(int resizingIndex, std::optional<KPointF> dragStartCentre) const {
    const CKLayerC& canvas = *Canvas();
    if (!canvas.autoSize)
        return QSize(canvas.fixedWidth, canvas.fixedHeight);
    // A stack holding only the canvas gets a 100 by 100 canvas.
    if (layers.size() == 1)
        return QSize(100, 100);
    // The automatic canvas starts at (0, 0): whatever lies left of or above it
    // is cut off. Boxes stay within the box limit, so their edges add up safely.
    int width = 0;
    int height = 0;
    for (int i = 1; i < Count(); ++i) {
        const QRect box = CanvasBoxOf(i, resizingIndex, dragStartCentre);
        // A layer wholly left of or above the origin gives an edge at or below zero, which the
        // running maximum ignores.
        width = std::max(width, box.x() + box.width());
        height = std::max(height, box.y() + box.height());
    }
    return QSize(width, height);
}

void CKLayerList::MarkSelectedForRender() {
    for (const LayerPtr& layer : layers)
        layer->renderMark = false;
    // Indices beyond the stack are skipped, so a stale selection marks nothing.
    for (uint32_t index : selection) {
        if (index < layers.size())
            layers[index]->renderMark = true;
    }
}

void CKLayerList::SelectMarked() {
    selection.clear();
    for (int i = 0; i < Count(); ++i) {
        if (layers[i]->renderMark)
            selection.push_back(uint32_t(i));
    }
}

void CKLayerList::SelectAll() {
    selection.clear();
    for (int i = 0; i < Count(); ++i)
        selection.push_back(uint32_t(i));
}

bool CKLayerList::IsSelected(int index) const {
    return std::find(selection.begin(), selection.end(), uint32_t(index)) != selection.end();
}

bool CKLayerList::CanReorder() const {
    return selection.size() >= 2 || (selection.size() == 1 && selection.front() != 0);
}

// Removes the marked layers above the canvas; the result runs front to back.
std::vector<LayerPtr> CKLayerList::TakeMarkedLayers() {
    MarkSelectedForRender();
    std::vector<LayerPtr> taken;
    // Walking down from the top keeps lower indices valid while erasing, and never reaches index
    // 0, so a selected canvas stays.
    for (int i = Count() - 1; i >= 1; --i) {
        if (layers[i]->renderMark) {
            taken.push_back(layers[i]);
            layers.erase(layers.begin() + i);
        }
    }
    return taken;
}

void CKLayerList::BringToFront() {
    const std::vector<LayerPtr> taken = TakeMarkedLayers();
    // Reversed insertion restores the old relative order: marks at 2 and 4 give taken {4, 2},
    // inserted as 2 then 4.
    layers.insert(layers.end(), taken.rbegin(), taken.rend());
    SelectMarked();
}

void CKLayerList::SendToBack() {
    const std::vector<LayerPtr> taken = TakeMarkedLayers();
    layers.insert(layers.begin() + 1, taken.rbegin(), taken.rend());
    SelectMarked();
}

void CKLayerList::DeleteSelected() {
    TakeMarkedLayers();
    selection.clear();
}

void CKLayerList::InsertLayers(const std::vector<LayerPtr>& block, int position, bool keepPivots) {
    if (block.empty())
        return;
    const int count = Count();
    // An out-of-range position means the top.
    int p = position < 0 || position > count ? count : position;
    p = std::max(p, 1); // nothing goes below the canvas

    const std::vector<LayerPtr> above(layers.begin() + p, layers.end());
    layers.erase(layers.begin() + p, layers.end());
    selection.clear();

    const int n = int(block.size());
    // The block goes in reversed, so its first element ends at the highest index; the selection
    // then lists the new indices from the top down.
    layers.insert(layers.end(), block.rbegin(), block.rend());
    for (int i = p + n - 1; i >= p; --i)
        selection.push_back(uint32_t(i));
    if (!keepPivots) {
        for (int i = p; i < p + n; ++i)
            RefreshLayerPivot(*layers[i]);
    }
    layers.insert(layers.end(), above.begin(), above.end());
}

void CKLayerList::SetCanvasAutoSize(bool on) {
    CKLayerC& canvas = *Canvas();
    if (canvas.autoSize && !on) {
        // Leaving automatic sizing fixes the size shown at that moment.
        const QSize shown = GetCanvasSize();
        canvas.fixedWidth = shown.width();
        canvas.fixedHeight = shown.height();
    }
    canvas.autoSize = on;
}

void CKLayerList::CommitCanvasResize() {
    CKLayerC& canvas = *Canvas();
    canvas.fixedWidth = canvas.pendingWidth;
    canvas.fixedHeight = canvas.pendingHeight;
    // Every layer and the pivot shift by the negative of the pending origin: dx 10 takes a layer
    // at x 15 to 5. The double sum saturates near the int32 ends instead of overflowing.
    const int dx = canvas.pendingX;
    const int dy = canvas.pendingY;
    if (dx != 0 || dy != 0) {
        for (int i = 1; i < Count(); ++i) {
            layers[i]->x = SaturatingInt(double(layers[i]->x) - dx);
            layers[i]->y = SaturatingInt(double(layers[i]->y) - dy);
        }
        if (PivotActive()) {
            pivotX -= float(dx);
            pivotY -= float(dy);
        }
    }
    canvas.pendingResize = false;
}

void CKLayerList::SetPivotPoint(KPointF point) {
    pivotPlaced = true;
    pivotX = point.x;
    pivotY = point.y;
    for (const LayerPtr& layer : layers)
        layer->SetPivotAt(point);
}

bool CKLayerList::RotateAboutPivot(CKLayerI& layer, float newRotation) {
    // With an active pivot that the layer holds, the layer is moved so its pivot stays on the
    // point and true is returned. Otherwise its pivot offset is taken afresh from the point, and
    // false is returned.
    layer.rotation = newRotation;
    if (PivotActive() && layer.HasPivot()) {
        layer.AnchorToPivot(PivotPoint(), DegreesFromHundredths(newRotation));
        return true;
    }
    layer.SetPivotAt(PivotPoint());
    return false;
}

bool CKLayerList::AnchorAfterResize(CKLayer& layer) {
    // Only image layers are anchored; other layers reach SetPivotAt, which does nothing in the
    // base.
    auto* image = dynamic_cast<CKLayerI*>(&layer);
    if (image && PivotActive() && image->HasPivot()) {
        image->AnchorToPivot(PivotPoint(), DegreesFromHundredths(image->rotation));
        return true;
    }
    layer.SetPivotAt(PivotPoint());
    return false;
}

void CKLayerList::RefreshLayerPivot(CKLayer& layer) {
    // Used for inserted layers: they take the current point, or drop their pivot when none is
    // active.
    if (PivotActive())
        layer.SetPivotAt(PivotPoint());
    else
        layer.ClearPivot();
}
