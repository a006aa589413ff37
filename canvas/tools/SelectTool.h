#pragma once

#include "canvas/tools/CanvasTool.h"
#include "edits/DragEdits.h"
#include "edits/Snapping.h"

#include <optional>

// The canvas's first tool: select layers by clicking and by a rubber band,
// move them (copying them with Ctrl), resize one by its handles, and place
// and drag the pivot. Every drag that changes the document is one undo step,
// begun at its first change. With snapping on, a moved or resized layer is
// drawn to the edges and centres of the others and of the canvas; Alt held
// suspends it.
class CSelectTool : public CCanvasTool {
public:
    explicit CSelectTool(CCanvasToolHost& host) : host(host) {}

    void Press(const CPointerEvent& event) override;
    void Move(const CPointerEvent& event) override;
    void Release(const CPointerEvent& event) override;
    void Cancel() override;
    bool Dragging() const override { return down; }
    CResizeDrag Resizing() const override;
    void PaintOverlay(QPainter& painter, const CKLayerList& list) const override;

private:
    // What the press found, kept until the release.
    struct PressState {
        QPoint client;
        QPoint doc;
        CHitRecord hit;
        int flags = 0;
        bool onSelected = false; // on a layer already selected
        CHitRecord frontmost;    // the layer in front there, ignoring the selection
    };

    void Hover(const CPointerEvent& event);
    void Drag(const CPointerEvent& event);
    void MoveLayers(QPoint docPoint, int flags);
    void ResizeLayer(QPoint docPoint, int flags);
    // The pointer drawn to where the dragged box meets a guide line, the
    // lines kept for the overlay; the pointer itself when nothing snaps.
    QPoint Snapped(QPoint docPoint, int flags);
    bool SnapsNow(int flags) const;
    void ReleaseHandle();
    void SelectInBand(int flags);
    // The drag works on the state it pressed on, or on the state its edit
    // pushed; commands wait while it lasts, so anything else is a state it
    // knows nothing of, and the drag then ends without touching it.
    bool StateIsCurrent() const;
    void Abandon();
    void EndGesture();
    LayerListPtr EditState() const;
    CLiveRule LiveRule() const;

    CCanvasToolHost& host;
    bool down = false;
    bool started = false; // moved more than a pixel from the press
    bool rubberBand = false;
    bool gestureOpen = false;
    PressState press;
    QPoint lastDoc;
    CPointerEvent last;
    LayerListPtr pressedState;
    std::optional<CMoveDrag> move;
    std::optional<CHandleDrag> handle;
    std::optional<CPivotDrag> pivot;
    // What a move snaps against: the state before it and the box of the
    // layers it moves there.
    LayerListPtr snapBase;
    QRect movedBox;
    std::vector<int> movedIndices;
    CSnapResult guides;
};
