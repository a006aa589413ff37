#pragma once

#include "edits/HandleResize.h"
#include "model/Geometry.h"
#include "model/KLayerList.h"

#include <QPoint>

#include <cstdint>
#include <vector>

class CDocView;
class COvrelaDoc;

// The edits a drag on the canvas makes. Each is one continuous edit of the
// document (BeginEdit ... EndEdit): one undo step however long the drag lasts,
// begun only at the first step that changes something, so that a drag that
// changes nothing leaves no step and no modified mark. Every step tells the
// other views and lets the modified flag follow the history.

// Whether a picture is shown with every step of a resize, from the settings:
// low-resolution copies allowed, or a picture small enough to draw live.
struct CLiveRule {
    bool useLowRes = true;
    int64_t pixelsRealTime = 0;
};

// The selected layers moved by dragging; Ctrl switches at any time between
// moving them and leaving copies of them behind.
class CMoveDrag {
public:
    CMoveDrag(COvrelaDoc& doc, CDocView* sender) : doc(doc), sender(sender) {}

    bool Begun() const { return state != nullptr; }
    // The state the edit changes, once begun.
    const LayerListPtr& State() const { return state; }

    // Moves the layers by delta since the last step, as copies or not.
    void Step(QPoint delta, bool copy);
    void End();

private:
    void Begin();

    COvrelaDoc& doc;
    CDocView* sender;
    LayerListPtr state;
    // The state's layers as they were, the same with a clone of every moving
    // layer left in its place, and the moving layers, shared by both.
    std::vector<LayerPtr> moveLayers;
    std::vector<uint32_t> moveSelection;
    std::vector<LayerPtr> copyLayers;
    std::vector<uint32_t> copySelection;
    std::vector<LayerPtr> moving;
    bool copyMode = false;
};

// One layer resized by one of its handles; index 0 is the canvas, whose
// extent changes. Turned pictures are resized along their own axes.
class CHandleDrag {
public:
    // At the press on handle code of the layer at index of list, at the
    // document point pressDoc.
    CHandleDrag(const CKLayerList& list, int index, int code, QPoint pressDoc);

    int Index() const { return index; }
    bool Begun() const { return state != nullptr; }
    const LayerListPtr& State() const { return state; }
    // The centre the layer's box turns about while it is resized.
    KPointF StartCentre() const { return startCentre; }

    // Would the pointer at docPoint change the layer?
    bool Changes(const CKLayerList& list, QPoint docPoint) const;
    // Begins the edit at the first change and follows the pointer. Returns
    // whether the composite shows the change (false for a picture too large
    // to draw live, which is resized in outline).
    bool Step(COvrelaDoc& doc, CDocView* sender, QPoint docPoint, const CLiveRule& live);
    // The release: the pending geometry becomes the layer's, a turned layer is
    // placed so that the edges not dragged stay put, and the edit ends.
    void End(COvrelaDoc& doc, CDocView* sender, const CLiveRule& live);

private:
    struct Motion {
        QPoint movement; // since the press
        QPoint current;  // the pointer
    };
    Motion MotionOf(const CKLayer& layer, QPoint docPoint) const;
    void ResizeCanvas(CKLayerList& list, QPoint movement) const;
    bool ResizePicture(CKLayerI& layer, const Motion& motion, const CLiveRule& live) const;
    void PlaceTurnedPicture(CKLayerI& image) const;

    int index;
    int code;
    QPoint pressDoc;
    CEdges startEdges;
    KPointF startCentre;
    CImageResize image;
    LayerListPtr state;
};

// The pivot placed by a press or dragged by one of its lines.
class CPivotDrag {
public:
    // code: which line is dragged (CodePivotVertical moves it across only,
    // CodePivotHorizontal down only, CodePivotCentre both).
    explicit CPivotDrag(int code) : code(code) {}

    bool Begun() const { return state != nullptr; }
    const LayerListPtr& State() const { return state; }

    // Places the pivot at the point as the edit's first step.
    void Place(COvrelaDoc& doc, CDocView* sender, QPoint at);
    // Follows the pointer once the pivot moves.
    void Step(COvrelaDoc& doc, CDocView* sender, QPoint docPoint);
    void End(COvrelaDoc& doc, CDocView* sender);

private:
    int code;
    LayerListPtr state;
};

// The pivot's line codes, as the hit test names them.
enum PivotLine : int {
    PivotVertical = 11,
    PivotHorizontal = 12,
    PivotCentre = 13,
};
