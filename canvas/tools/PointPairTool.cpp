/*
 * Lets the user align the selected picture layer by pairs of points: a point on the picture, then
 * the document position it should land on. The pairs are fitted to a transform, and Shown hands
 * the canvas a copied layer list in which that layer is moved by the fit; Apply places the layer
 * through PlaceImageLayer. The fit and preview are cached and rebuilt by Refit only when marked
 * stale or when the layer or document state changes. Follow drops the pairs and their undo history
 * whenever the alignable layer's index changes.
 */
#include "canvas/tools/PointPairTool.h"

#include "align/LayerPlacement.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/tools/SelectionFrames.h"
#include "document/OvrelaDoc.h"
#include "edits/AlignEdits.h"
#include "model/KLayerI.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// How near, in window pixels, the pointer must be to a marker to grab it.
constexpr double grabRadius = 7;
// The radius of the drawn markers in window pixels, a little under grabRadius, so a press just
// outside the ring still grabs it.
constexpr double markerRadius = 6;

const QColor pictureColour(255, 160, 0);
const QColor targetColour(0, 200, 255);

double Distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Picture points name pixel centres: the picture covers half a pixel beyond
// its first and last centres.
bool OnPicture(const CKLayerI& layer, QPointF point) {
    // A picture 4 pixels wide has centres 0 to 3, so x from -0.5 to 3.5 lies on it.
    return point.x() >= -0.5 && point.y() >= -0.5 && point.x() <= layer.naturalWidth - 0.5 &&
           point.y() <= layer.naturalHeight - 0.5;
}

void DrawNumber(QPainter& painter, QPointF at, int number, const QColor& colour) {
    // The number is drawn first in black, one pixel down and to the right, as a shadow that shows
    // on any background.
    const QRectF box(at + QPointF(markerRadius + 1, -markerRadius - 13), QSizeF(24, 14));
    painter.setPen(Qt::black);
    painter.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(number));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::number(number));
}

void DrawPictureMarker(QPainter& painter, QPointF at, int number) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(at, markerRadius, markerRadius);
    painter.setPen(QPen(pictureColour, 1.5));
    painter.drawEllipse(at, markerRadius, markerRadius);
    painter.drawPoint(at);
    DrawNumber(painter, at, number, pictureColour);
}

void DrawTargetMarker(QPainter& painter, QPointF at, int number) {
    const double r = markerRadius;
    QPainterPath cross;
    cross.moveTo(at.x() - r, at.y());
    cross.lineTo(at.x() + r, at.y());
    cross.moveTo(at.x(), at.y() - r);
    cross.lineTo(at.x(), at.y() + r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawPath(cross);
    painter.setPen(QPen(targetColour, 1.5));
    painter.drawPath(cross);
    // The number is pushed down by 2r + 12 = 24 pixels, so its box runs from 5 to 19 pixels below
    // the centre, while the picture marker's box runs from 19 to 5 above it. When both ends meet,
    // their numbers do not overlap.
    DrawNumber(painter, at + QPointF(0, 2 * r + 12), number, targetColour);
}

} // namespace

int CPointPairTool::LayerIndex() const {
    const COvrelaDoc* doc = host.Document();
    const LayerListPtr list = doc ? doc->Current() : nullptr;
    return list ? AlignableLayer(*list) : -1;
}

std::shared_ptr<const CKLayerI> CPointPairTool::Layer() const {
    // Follow runs first, so a caller never sees pairs that were placed on another layer.
    Follow();
    if (layerIndex < 0)
        return nullptr;
    return std::dynamic_pointer_cast<const CKLayerI>(
        host.Document()->Current()->layers[size_t(layerIndex)]);
}

void CPointPairTool::Follow() const {
    const int index = LayerIndex();
    // Only a change of index clears the pairs. The same index holding a new layer keeps them, and
    // Refit notices the new layer pointer.
    if (index == layerIndex)
        return;
    layerIndex = index;
    pairs.clear();
    history.clear();
    stale = true;
}

void CPointPairTool::Refit() const {
    const COvrelaDoc* doc = host.Document();
    const LayerListPtr current = doc ? doc->Current() : nullptr;
    const auto layer = Layer();
    // The cache holds while nothing has marked it stale and the layer and the document's state are
    // the very objects it was built from.
    if (!stale && layer == fittedLayer && current == previewBase)
        return;
    stale = false;
    fittedLayer = layer;
    previewBase = current;
    preview.reset();
    previewList.reset();
    fit = PointFit{};
    if (!layer)
        return;
    const PictureTransform now = LayerTransform(*layer);
    fit.transform = now;
    std::vector<PointPair> complete;
    for (const Pair& pair : pairs) {
        // Only pairs with a target take part. Each picture point is mapped through the layer's
        // present transform into document coordinates and set beside its target.
        if (pair.target)
            complete.push_back({now.Map(pair.picture), *pair.target});
    }
    if (complete.empty())
        return;
    fit = FitPointPairs(complete, now, options);
    const ImageLayerPlacement placement = PlacementFor(*layer, fit.transform);
    // There is no preview when the fit is none, when it would not move the layer, or when the
    // scaled width or height would not fit.
    if (fit.kind == FitKind::None || placement == PlacementOf(*layer) ||
        !ScaledSizeFits(layer->naturalWidth, placement.scaleX) ||
        !ScaledSizeFits(layer->naturalHeight, placement.scaleY))
        return;
    // The clone takes the placement, so the document's own layer stays untouched until Apply.
    preview = std::static_pointer_cast<CKLayerI>(layer->Clone());
    ApplyPlacement(*preview, placement);
    // The other layers are shared with the document's state, only read.
    previewList = std::make_shared<CKLayerList>(*current);
    previewList->layers[size_t(layerIndex)] = preview;
}

LayerListPtr CPointPairTool::Shown(const LayerListPtr& current) const {
    Refit();
    // The preview is shown only over the state it was built on; asked with any other state, the
    // canvas sees that state unchanged.
    return previewList && current == previewBase ? previewList : current;
}

PictureTransform CPointPairTool::ShownTransform() const {
    Refit();
    if (preview)
        return LayerTransform(*preview);
    return fittedLayer ? LayerTransform(*fittedLayer) : PictureTransform{};
}

std::vector<double> CPointPairTool::Residuals() const {
    // Each residual is the distance in document pixels from the picture point, moved by the shown
    // transform, to its target.
    const PictureTransform shown = ShownTransform();
    std::vector<double> residuals;
    for (const Pair& pair : pairs) {
        if (pair.target)
            residuals.push_back(Distance(shown.Map(pair.picture), *pair.target));
    }
    return residuals;
}

void CPointPairTool::Changed() {
    // stale makes the next Refit rebuild the fit and the preview that the composite repaint draws,
    // and ToolStateChanged lets the panel refresh.
    stale = true;
    host.RepaintComposite();
    host.ToolStateChanged();
}

void CPointPairTool::Remember() {
    history.push_back(pairs);
}

QPointF CPointPairTool::DocPoint(QPoint client) const {
    // Document points name pixel centres; the pointer is at its window
    // pixel's centre.
    const KPointF at = host.Geometry().ClientToDoc(QPointF(client) + QPointF(0.5, 0.5));
    return {at.x - 0.5, at.y - 0.5};
}

QPointF CPointPairTool::ClientPoint(QPointF doc) const {
    const KPointF at = host.Geometry().DocToClient({float(doc.x() + 0.5), float(doc.y() + 0.5)});
    return {at.x, at.y};
}

std::optional<CPointPairTool::Grab> CPointPairTool::MarkerAt(QPoint client) const {
    const QPointF pointer = QPointF(client) + QPointF(0.5, 0.5);
    const PictureTransform shown = ShownTransform();
    std::optional<Grab> nearest;
    double nearestDistance = grabRadius;
    // A target comes first where both ends of a pair meet: once the picture
    // fits, its marker lies on the target.
    const auto consider = [&](QPointF doc, int pair, End end) {
        const double d = Distance(ClientPoint(doc), pointer);
        // The strict less-than keeps the first candidate on a tie, so a target and a picture
        // marker both 3 pixels away give the target. The second test lets the first candidate
        // count at exactly grabRadius.
        if (d < nearestDistance || (!nearest && d <= grabRadius)) {
            nearestDistance = d;
            nearest = Grab{pair, end};
        }
    };
    for (int i = 0; i < int(pairs.size()); ++i) {
        if (pairs[size_t(i)].target)
            consider(*pairs[size_t(i)].target, i, End::Target);
    }
    for (int i = 0; i < int(pairs.size()); ++i)
        consider(shown.Map(pairs[size_t(i)].picture), i, End::Picture);
    return nearest;
}

void CPointPairTool::Press(const CPointerEvent& event) {
    if (drag)
        Release(event);
    host.TakeFocus();
    const auto layer = Layer();
    if (!layer)
        return;
    pressedPairs = pairs;
    const PictureTransform shown = ShownTransform();
    const QPointF at = DocPoint(event.client);
    // A pair waiting for its target takes the press wherever it is, also on
    // its own marker: the picture may fit there already.
    if (!pairs.empty() && !pairs.back().target) {
        pairs.back().target = at;
        drag = DragState{{int(pairs.size()) - 1, End::Target}, shown};
        return Changed();
    }
    if (const auto grab = MarkerAt(event.client)) {
        if (event.flags & FlagCtrl)
            return RemovePair(grab->pair);
        drag = DragState{*grab, shown};
        return;
    }
    // A free press on the picture, as it is shown now, starts a new pair whose picture end follows
    // the pointer until release. A press off the picture is ignored.
    const QPointF onPicture = shown.Unmap(at);
    if (!OnPicture(*layer, onPicture))
        return;
    pairs.push_back({onPicture, std::nullopt});
    drag = DragState{{int(pairs.size()) - 1, End::Picture}, shown};
    Changed();
}

void CPointPairTool::DragTo(QPoint client) {
    if (!drag || drag->grab.pair >= int(pairs.size()))
        return;
    Pair& pair = pairs[size_t(drag->grab.pair)];
    const QPointF at = DocPoint(client);
    if (drag->grab.end == End::Target) {
        if (pair.target == at)
            return;
        pair.target = at;
    } else {
        // The picture point is unmapped through the transform shown at the press, not the preview
        // now on screen. This way the point follows the pointer while the fit it feeds keeps
        // changing.
        const QPointF onPicture = drag->shownAtPress.Unmap(at);
        if (pair.picture == onPicture)
            return;
        pair.picture = onPicture;
    }
    Changed();
}

void CPointPairTool::Move(const CPointerEvent& event) {
    host.ReportPointer(event.doc);
    if (drag)
        return DragTo(event.client);
    host.SetCursorIndex(MarkerAt(event.client) ? CursorMove : CursorArrow);
}

void CPointPairTool::Release(const CPointerEvent& event) {
    if (!drag)
        return;
    DragTo(event.client);
    Cancel();
}

// The drag ends where it is; a drag that changed the pairs can be taken back.
void CPointPairTool::Cancel() {
    if (!drag)
        return;
    drag.reset();
    // A drag that leaves the pairs as they were, such as a plain click on a marker, adds no undo
    // step.
    if (pairs != pressedPairs)
        history.push_back(pressedPairs);
    host.ToolStateChanged();
}

bool CPointPairTool::Key(int key, int) {
    Follow();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Apply();
    case Qt::Key_Escape:
        // With no pairs, Esc is left to the canvas.
        if (pairs.empty())
            return false;
        Discard();
        return true;
    case Qt::Key_Backspace:
        return UndoPairs();
    default:
        return false;
    }
}

void CPointPairTool::SetKeepAspect(bool on) {
    if (options.keepAspect == on)
        return;
    options.keepAspect = on;
    Changed();
}

void CPointPairTool::SetFlip(bool on) {
    if (options.flip == on)
        return;
    options.flip = on;
    Changed();
}

void CPointPairTool::RemovePair(int index) {
    // Refused while dragging, so the drag's pair index stays valid.
    if (drag || index < 0 || index >= int(pairs.size()))
        return;
    Remember();
    pairs.erase(pairs.begin() + index);
    Changed();
}

bool CPointPairTool::UndoPairs() {
    if (drag || history.empty())
        return false;
    // Each history entry is a whole pair list, so one undo restores the pairs as they were before
    // the last removal or drag.
    pairs = std::move(history.back());
    history.pop_back();
    Changed();
    return true;
}

bool CPointPairTool::Apply() {
    COvrelaDoc* doc = host.Document();
    if (drag || !doc)
        return false;
    // Refit runs first, so the placement applied comes from the present pairs, options and state.
    Refit();
    if (!fittedLayer || fit.kind == FitKind::None)
        return false;
    const EditOutcome outcome =
        PlaceImageLayer(*doc, host.View(), layerIndex, PlacementFor(*fittedLayer, fit.transform));
    // A refused edit keeps the pairs, so they can be changed and applied again.
    if (outcome == EditOutcome::Refused)
        return false;
    pairs.clear();
    history.clear();
    // The flip is reset after each placement, while keepAspect carries over to the next alignment.
    options.flip = false;
    stale = true;
    host.RefreshLayout();
    host.ToolStateChanged();
    return true;
}

void CPointPairTool::Discard() {
    // Unlike RemovePair and UndoPairs, this works during a drag, which it ends with no undo step.
    drag.reset();
    pairs.clear();
    history.clear();
    options.flip = false;
    Changed();
}

void CPointPairTool::PaintOverlay(QPainter& painter, const CKLayerList& list) const {
    DrawSelectionFrames(painter, host.Geometry(), list, {});
    if (!Layer())
        return;
    const PictureTransform shown = ShownTransform();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // For each pair the dashed line and the target cross come first and the picture ring last, so
    // the ring is on top where they meet.
    for (size_t i = 0; i < pairs.size(); ++i) {
        const QPointF picture = ClientPoint(shown.Map(pairs[i].picture));
        if (pairs[i].target) {
            const QPointF target = ClientPoint(*pairs[i].target);
            painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
            painter.drawLine(picture, target);
            DrawTargetMarker(painter, target, int(i) + 1);
        }
        DrawPictureMarker(painter, picture, int(i) + 1);
    }
    painter.restore();
}

QString CPointPairTool::StatusText() const {
    if (LayerIndex() < 0)
        return QCoreApplication::translate(
            "CPointPairTool", "位置合わせ: 背後にレイヤーがある画像レイヤーを1つ選択してください");
    if (!pairs.empty() && !pairs.back().target)
        return QCoreApplication::translate("CPointPairTool",
                                           "%1 番の点が背後で合う位置をクリックしてください")
            .arg(pairs.size());
    QString text =
        pairs.empty()
            ? QCoreApplication::translate("CPointPairTool",
                                          "選択した画像の上で、合わせたい点をクリックしてください")
            : QCoreApplication::translate("CPointPairTool",
                                          "次の点をクリックするか、Enter で適用、Esc で取り消し");
    // Refit runs so that mirrorFitsBetter matches the present pairs.
    Refit();
    if (fit.mirrorFitsBetter)
        text += QCoreApplication::translate("CPointPairTool", "（反転するとよく合います）");
    return text;
}
