/*
 * Prepares and runs the full-canvas difference count for one layer away from the interface thread.
 * On the interface thread, TakeCountWork builds both compare sides with CompareSourceList and
 * strips their cache managers. For each distinct picture key it records either the decoded picture
 * the cache manager holds or the path of its store file. It hands back nothing while store writes
 * are pending. CountDifferences then runs on a worker: DrawCountSide draws each side from those
 * records alone, and DiffImages compares the behind side with the with-layer side. The shared
 * cancelled flag is checked between layers and between these steps.
 */
#include "compare/CompareCount.h"

#include "compare/CompareSources.h"
#include "imaging/CacheMan.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/Prefetcher.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "render/ApplyEffectCache.h"
#include "render/Compositor.h"

#include <algorithm>
#include <utility>

namespace {

// The copies a worker may hold: no layer keeps the document's cache manager,
// which lives and dies on the interface thread.
LayerListPtr Detached(LayerListPtr list) {
    // A null list passes straight through, so TakeCountWork can test both sides for null once
    // afterwards.
    if (!list)
        return list;
    // The list's cache manager and every layer's are dropped. The worker gets its pictures from
    // work.pictures instead.
    list->cacheMan.reset();
    for (const LayerPtr& layer : list->layers)
        layer->cacheMan.reset();
    return list;
}

// Work whose flag pointer is empty counts as never cancelled.
bool Cancelled(const CCompareCountWork& work) {
    return work.cancelled && work.cancelled->load();
}

// The layer's picture as the effect cache gives it: the decoded picture, or
// its negative and mirrored variant. bytes keeps a store file's memory for
// the next.
QImage PictureOf(const CCompareCountWork& work, const CKLayerI& layer, QByteArray& bytes) {
    // Keys are matched without regard to case, the same rule TakeCountWork used when it recorded
    // them, so each key finds the one entry made for it.
    const auto found = std::find_if(
        work.pictures.begin(), work.pictures.end(), [&](const CCompareCountWork::Picture& p) {
            return p.key.compare(layer.imageKey, Qt::CaseInsensitive) == 0;
        });
    // A key with no record gives a null picture, which is then passed to DrawImageLayerPicture as
    // it is.
    if (found == work.pictures.end())
        return {};
    QImage picture = found->held;
    // A held picture is used first. The store file is decoded only when the cache manager held
    // none, and bytes is reused from one layer to the next.
    if (picture.isNull() && !found->store.isEmpty()) {
        const BitmapPtr decoded = DecodeStoreFile(found->store, bytes);
        if (decoded && decoded->HasBitmap())
            picture = decoded->Bitmap();
    }
    // Without effects the plain picture is drawn. Otherwise the negative and the flips from
    // EffectiveFlips are baked into a variant picture.
    if (picture.isNull() || !HasEffects(layer))
        return picture;
    bool flipV = false;
    bool flipH = false;
    EffectiveFlips(layer, flipV, flipH);
    return MakeEffectVariant(picture, layer.negative, flipV, flipH);
}

} // namespace

std::optional<CCompareCountWork> TakeCountWork(const CKLayerList& list, int index,
                                               const CDiffOptions& options, CCacheMan& cacheMan,
                                               CountWorkState& state) {
    CCompareCountWork work;
    work.behind = Detached(CompareSourceList(list, index, CompareSide::Behind));
    work.withLayer = Detached(CompareSourceList(list, index, CompareSide::WithLayer));
    work.options = options;
    // Both sides are null exactly when CanCompareLayer rejects index, for example 0 (the canvas)
    // or an index past the end.
    if (!work.behind || !work.withLayer) {
        state = CountWorkState::Impossible;
        return std::nullopt;
    }
    // A file still being written cannot be read yet, nor looked up without
    // waiting for it.
    if (cacheMan.WritesPending()) {
        state = CountWorkState::Wait;
        return std::nullopt;
    }
    const CTempStore& store = std::as_const(cacheMan).GetStore();
    // Only the with-layer side is scanned. It holds every layer of the behind side plus the
    // compared one, so its pictures cover both sides.
    for (const LayerPtr& layer : work.withLayer->layers) {
        const auto* image = dynamic_cast<const CKLayerI*>(layer.get());
        // Layers that are not image layers are skipped, and so are keys already recorded (compared
        // without regard to case). Two layers sharing one picture therefore record it once.
        if (!image || std::any_of(work.pictures.begin(), work.pictures.end(),
                                  [&](const CCompareCountWork::Picture& p) {
                                      return p.key.compare(image->imageKey, Qt::CaseInsensitive) ==
                                             0;
                                  }))
            continue;
        CCompareCountWork::Picture picture{image->imageKey, {}, {}};
        // A picture that is neither held nor found in the store keeps both fields empty, and
        // PictureOf later returns null for it.
        if (const BitmapPtr held = cacheMan.HeldImage(image->imageKey); held && held->HasBitmap())
            picture.held = held->Bitmap();
        else if (const std::optional<QString> file = store.FindFile(image->imageKey))
            picture.store = *file;
        work.pictures.push_back(std::move(picture));
    }
    state = CountWorkState::Ready;
    return work;
}

QImage DrawCountSide(const CCompareCountWork& work, const CKLayerList& side) {
    const QSize size = side.GetCanvasSize();
    // An empty canvas, a size over the memory ceiling, or a cancellation before drawing all give
    // null, which CountDifferences treats as nothing to count.
    if (size.isEmpty() || !FitsPixelMemory(size.width(), size.height()) || Cancelled(work))
        return {};
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::transparent);
    CRasterTarget target(picture);
    target.SetClipRect(QRect(QPoint(0, 0), size));
    // Layer 0 is the canvas: it is cleared to its colour here rather than drawn in the loop.
    // CompareSourceList marks every layer, so for its lists the canvas colour fills the picture.
    if (const auto canvas = side.Canvas(); canvas && canvas->renderMark)
        target.Clear(canvas->color);
    QByteArray bytes;
    for (int i = 1; i < side.Count(); ++i) {
        // Checked before each layer, so a cancelled request stops after at most one more layer.
        if (Cancelled(work))
            return {};
        const CKLayer& layer = *side.layers[i];
        // IsDrawn decides whether the layer shows. Layers that are neither image nor fill are
        // passed over.
        if (!IsDrawn(layer))
            continue;
        if (const auto* image = dynamic_cast<const CKLayerI*>(&layer))
            DrawImageLayerPicture(target, *image, PictureOf(work, *image, bytes));
        else if (const auto* fill = dynamic_cast<const CKLayerF*>(&layer))
            DrawFillLayer(target, *fill);
    }
    // The picture is converted from premultiplied to straight ARGB, the format RenderListArea
    // returns, so the count sees the pixels the compare views show.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

std::optional<CDiffResult> CountDifferences(const CCompareCountWork& work) {
    if (!work.behind || !work.withLayer)
        return std::nullopt;
    // The behind side is drawn first. If it fails, the with-layer side is never drawn.
    const QImage b = DrawCountSide(work, *work.behind);
    if (b.isNull())
        return std::nullopt;
    const QImage a = DrawCountSide(work, *work.withLayer);
    // Checked again here because a cancel that arrives during the last layer of the second side
    // would otherwise still lead to a count.
    if (a.isNull() || Cancelled(work))
        return std::nullopt;
    const CDiffResult result = DiffImages(b, a, work.options);
    if (result.size.isEmpty())
        return std::nullopt;
    return result;
}
