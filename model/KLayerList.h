#pragma once

#include "model/KLayer.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <optional>
#include <vector>

class CArchive;
class CKLayerC;
class CKLayerI;

// One complete state of a project: the layers back to front (index 0 is always
// the canvas, the last one is drawn on top), the selection, the pivot used for
// turning and resizing about a fixed point, and a memo of the panes' focus.
// The undo buffer keeps a sequence of these; reordering, deleting, inserting and
// pivot changes are made only on a freshly pushed copy.
class CKLayerList {
public:
    explicit CKLayerList(std::shared_ptr<CCacheMan> cacheMan);

    // A deep copy: no layer object is shared with the source.
    std::shared_ptr<CKLayerList> Clone() const;

    // Reads or writes the list record. Reading replaces the layers; a list whose
    // first layer is not the one canvas is refused, selection entries that point
    // past the layers are dropped.
    void SerializeList(CArchive& ar, bool internal);

    std::shared_ptr<CKLayerC> Canvas() const;
    int Count() const { return int(layers.size()); }

    // The size of the composite. While the layer at resizingIndex is resized by a
    // drag and is turned, its box is turned about the drag-start centre instead.
    QSize GetCanvasSize(int resizingIndex = -1,
                        std::optional<KPointF> dragStartCentre = std::nullopt) const;

    void MarkSelectedForRender();
    void SelectMarked();
    void SelectAll();
    bool IsSelected(int index) const;

    bool CanReorder() const;
    void BringToFront();
    void SendToBack();
    void DeleteSelected();
    // Inserts the block in reverse order at position (clamped above the canvas,
    // negative meaning the front) and selects exactly the inserted layers.
    void InsertLayers(const std::vector<LayerPtr>& block, int position, bool keepPivots);

    // Switching the automatic size off keeps the size currently shown.
    void SetCanvasAutoSize(bool on);
    // Ends a canvas-edge drag: the pending rectangle becomes the fixed size and the
    // layers move so that the canvas origin stays at (0, 0).
    void CommitCanvasResize();

    void SetPivotPoint(KPointF point);
    bool RotateAboutPivot(CKLayerI& layer, float newRotation);
    bool AnchorAfterResize(CKLayer& layer);
    void RefreshLayerPivot(CKLayer& layer);

    std::shared_ptr<CCacheMan> cacheMan;
    std::vector<LayerPtr> layers;
    std::vector<uint32_t> selection;

    // Where the panes' keyboard focus was when this state was left; never saved.
    QPointer<QObject> focusWindow;
    int32_t editSelStart = 0;
    int32_t editSelEnd = 0;
    int32_t listTopIndex = -1;

    // A solo is on: the layers remember in hiddenBeforeSolo what to show when it
    // ends. Never saved; any other change of what is hidden ends it.
    bool soloActive = false;

    bool pivotMode = false;
    bool pivotPlaced = false;
    float pivotX = 0;
    float pivotY = 0;

private:
    bool PivotActive() const { return pivotMode && pivotPlaced; }
    KPointF PivotPoint() const { return {pivotX, pivotY}; }
    std::vector<LayerPtr> TakeMarkedLayers();
    QRect CanvasBoxOf(int index, int resizingIndex, std::optional<KPointF> dragStartCentre) const;
};

using LayerListPtr = std::shared_ptr<CKLayerList>;
