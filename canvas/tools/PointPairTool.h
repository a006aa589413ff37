#pragma once

#include "align/PointFit.h"
#include "canvas/tools/CanvasTool.h"

#include <QPointF>

#include <optional>
#include <vector>

class CKLayerI;

// "位置合わせ": the selected picture is lined up with what lies behind it by
// pairs of points. A click on the picture starts a pair, the next click puts
// its other end on what lies behind; the numbered markers can be dragged,
// removed with a Ctrl+click and the last change to the pairs undone with
// Backspace. The fit follows every change and the canvas shows the picture
// where it would go; Enter makes that one undo step, Esc forgets the pairs
// and leaves the picture as it was. Until Enter the document is not touched.
class CPointPairTool : public CCanvasTool {
public:
    // A pair's points: on the picture in its own pixels, and on the canvas.
    struct Pair {
        QPointF picture;
        std::optional<QPointF> target; // none until its second click
        friend bool operator==(const Pair&, const Pair&) = default;
    };

    explicit CPointPairTool(CCanvasToolHost& host) : host(host) {}

    void Press(const CPointerEvent& event) override;
    void Move(const CPointerEvent& event) override;
    void Release(const CPointerEvent& event) override;
    void Cancel() override;
    bool Key(int key, int flags) override;
    bool Dragging() const override { return drag.has_value(); }
    void PaintOverlay(QPainter& painter, const CKLayerList& list) const override;
    QString StatusText() const override;
    LayerListPtr Shown(const LayerListPtr& current) const override;

    // The layer being aligned, -1 when the selection gives none.
    int LayerIndex() const;
    const std::vector<Pair>& Pairs() const {
        Follow();
        return pairs;
    }
    // The fit of the complete pairs, for the picture as the document has it.
    const PointFit& Fit() const { return fit; }
    // Each complete pair's distance, in canvas pixels, between its target and
    // where its picture point lands once the fit is applied.
    std::vector<double> Residuals() const;

    bool KeepAspect() const { return options.keepAspect; }
    void SetKeepAspect(bool on);
    bool Flipped() const { return options.flip; }
    void SetFlip(bool on);
    // The pairs fit much better mirrored, or the mirror is taken.
    bool FlipOffered() const { return fit.mirrorFitsBetter || options.flip; }

    void RemovePair(int index);
    // Takes back the last change to the pairs; false when there is none.
    bool UndoPairs();
    bool CanUndoPairs() const { return !history.empty(); }
    // Places the picture by the fit as one undo step and starts afresh;
    // false when there is nothing to apply.
    bool Apply();
    // Forgets the pairs; the picture stays as the document has it.
    void Discard();

private:
    enum class End { Picture, Target };
    struct Grab {
        int pair = -1;
        End end = End::Picture;
    };
    struct DragState {
        Grab grab;
        PictureTransform shownAtPress; // maps the pointer to the picture while dragging
    };

    // The picture the pairs belong to, or nothing.
    std::shared_ptr<const CKLayerI> Layer() const;
    // Forgets the pairs when another layer is selected, or none: they were
    // for the picture that was. Whoever looks first after the change does it.
    void Follow() const;
    void Refit() const;
    void Changed();
    void Remember();
    QPointF DocPoint(QPoint client) const;
    QPointF ClientPoint(QPointF doc) const;
    std::optional<Grab> MarkerAt(QPoint client) const;
    PictureTransform ShownTransform() const;
    void DragTo(QPoint client);

    CCanvasToolHost& host;
    mutable std::vector<Pair> pairs;
    mutable std::vector<std::vector<Pair>> history;
    std::vector<Pair> pressedPairs;
    PointFitOptions options;
    std::optional<DragState> drag;
    // Worked out from the pairs and the document's state, when either changed.
    mutable int layerIndex = -1;
    mutable std::shared_ptr<const CKLayerI> fittedLayer;
    mutable bool stale = true;
    mutable PointFit fit;
    mutable std::shared_ptr<CKLayerI> preview;
    mutable LayerListPtr previewBase;
    mutable LayerListPtr previewList;
};
