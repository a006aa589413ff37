/*
 * Keeps resized, effect-applied copies of image-layer pictures, keyed by layer look and zoom, and
 * builds them. MakeResizedPicture draws a picture scaled and faded into a premultiplied canvas, or
 * shares its pixels when nothing would change. During a pass, Find, FindNearest and Add mark
 * entries as used; EndPass drops every unmarked entry and hands its picture to ReleaseOnWorker.
 * CIRCItem::Compare matches on effective scale, zoom times layer scale, while FindNearest looks
 * for the same layer scale at another zoom.
 */
#include "render/ImageResizeCache.h"

#include "imaging/LargeImage.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/PictureWorkers.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerI.h"
#include "render/ApplyEffectCache.h"
#include "render/Compositor.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsOpaque(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (std::any_of(row, row + picture.width(), [](QRgb p) { return qAlpha(p) != 255; }))
            return false;
    }
    return true;
}

// The picture's own pixels seen as premultiplied, when they are that already:
// premultiplied, or straight and opaque. Null otherwise. No pixel is copied.
QImage SharedPremultiplied(const QImage& picture) {
    if (picture.format() == QImage::Format_ARGB32_Premultiplied)
        return picture;
    if (picture.format() != QImage::Format_ARGB32 || !IsOpaque(picture))
        return {};
    // A heap copy of the image keeps the buffer alive as long as the wrapper lives; the wrapper's
    // cleanup function deletes that copy.
    auto* owner = new QImage(picture);
    // Opaque straight pixels equal their premultiplied form, since multiplying by an alpha of 255
    // changes nothing, so the bits are reinterpreted in place.
    return QImage(
        owner->constBits(), owner->width(), owner->height(), owner->bytesPerLine(),
        QImage::Format_ARGB32_Premultiplied,
        [](void* image) { delete static_cast<QImage*>(image); }, owner);
}

} // namespace

bool CIRCItem::Compare(const CKLayerI& a, float zoomA, const CKLayerI& b, float zoomB) const {
    // Matching is on effective scale: a layer of scale 2 at zoom 0.5 matches one of scale 1 at
    // zoom 1, since 2 × 0.5 = 1 × 1.
    return SameEffectKey(a, b) && a.interpolate == b.interpolate && a.opacity == b.opacity &&
           a.width == b.width && a.height == b.height && zoomA * a.scaleX == zoomB * b.scaleX &&
           zoomA * a.scaleY == zoomB * b.scaleY;
}

ResizeLook LayerLook(const CKLayerI& layer) {
    return {layer.scaleX, layer.scaleY, layer.interpolate, OpacityFactor(layer.opacity)};
}

QImage MakeResizedPicture(const QImage& from, float zoom, const ResizeLook& look) {
    if (from.isNull())
        return {};
    const float sx = zoom * look.scaleX;
    const float sy = zoom * look.scaleY;
    // At its own size and opacity the picture is what drawing it would make:
    // the entry shares its pixels instead of holding a copy.
    if (sx == 1 && sy == 1 && look.alpha == 1) {
        QImage shared = SharedPremultiplied(from);
        if (!shared.isNull())
            return shared;
    }
    // Scales come from files: the size is checked before it becomes an int.
    const float w = std::ceil(from.width() * sx);
    const float h = std::ceil(from.height() * sy);
    if (!FitsPixelMemory(w, h))
        return {};
    QImage scaled = NewLargeImage(QSize(int(w), int(h)), QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return {};
    scaled.fill(Qt::transparent);
    CRasterTarget target(scaled);
    if (look.highQuality)
        target.SetInterpolation(InterpolationMode::HighQualityBilinear);
    // The picture is drawn at the origin, unturned, with the look's alpha applied, so opacity
    // becomes part of the entry's pixels.
    target.DrawImage(from, QRectF(-0.5, -0.5, from.width(), from.height()),
                     ImageLayerMatrix(0, 0, from.width(), from.height(), sx, sy, false, 0),
                     look.alpha);
    return scaled;
}

void CIRCItem::Build(CCacheMan& cacheMan, CApplyEffectCache& effects,
                     const std::shared_ptr<const CKLayerI>& source, float atZoom) {
    BuildScaled(cacheMan, effects, source, atZoom, LayerLook(*source));
}

void CIRCItem::BuildScaled(CCacheMan& cacheMan, CApplyEffectCache& effects,
                           const std::shared_ptr<const CKLayerI>& source, float atZoom,
                           const Look& look) {
    layer = source;
    zoom = atZoom;
    // A null source picture gives a null entry picture, which still records the layer and the
    // zoom.
    picture = MakeResizedPicture(effects.GetPicture(cacheMan, source), atZoom, look);
}

void CImageResizeCache::Clear() {
    entries.clear();
    inPass = false;
}

void CImageResizeCache::BeginPass() {
    // Every entry starts the pass unused; only those found or added again survive EndPass.
    for (const auto& entry : entries)
        entry->used = false;
    inPass = true;
}

void CImageResizeCache::EndPass() {
    std::vector<QImage> dropped;
    std::erase_if(entries, [&](const auto& entry) {
        if (entry->used)
            return false;
        // Pictures are moved out of the dropped entries so that they reach ReleaseOnWorker rather
        // than being let go inside erase_if.
        dropped.push_back(std::move(entry->picture));
        return true;
    });
    ReleaseOnWorker(std::move(dropped));
    inPass = false;
}

int CImageResizeCache::IndexOf(const CKLayerI& layer, float zoom) const {
    for (int i = 0; i < int(entries.size()); ++i) {
        // The first match wins; neither Insert nor Add checks for an existing match, so duplicates
        // are possible.
        if (entries[i]->Matches(layer, zoom))
            return i;
    }
    return -1;
}

std::optional<QImage> CImageResizeCache::Find(const CKLayerI& layer, float zoom) {
    const int index = IndexOf(layer, zoom);
    if (index < 0)
        return std::nullopt;
    // Marked used so that EndPass keeps it; the picture of a found entry may be null, which
    // differs from nullopt.
    entries[index]->used = true;
    return entries[index]->picture;
}

std::shared_ptr<const CIRCItem> CImageResizeCache::FindNearest(const CKLayerI& layer, float zoom) {
    std::shared_ptr<CIRCItem> nearest;
    float bestDistance = 0;
    for (const auto& entry : entries) {
        const CKLayerI& other = *entry->layer;
        const bool sameLook = SameEffectKey(other, layer) &&
                              other.interpolate == layer.interpolate &&
                              other.opacity == layer.opacity && other.width == layer.width &&
                              other.height == layer.height && other.scaleX == layer.scaleX &&
                              other.scaleY == layer.scaleY;
        // Entries at the requested zoom itself and entries with null pictures are skipped, so only
        // other levels are considered.
        if (!sameLook || entry->zoom == zoom || entry->picture.isNull())
            continue;
        // Distance is measured in octaves: entries at zoom 2 and 0.5 are both 1 from zoom 1, and
        // the tie goes to zoom 2, the larger picture.
        const float distance = std::abs(std::log2(entry->zoom / zoom));
        if (!nearest || distance < bestDistance ||
            (distance == bestDistance && entry->zoom > nearest->zoom)) {
            nearest = entry;
            bestDistance = distance;
        }
    }
    // Marked used so that the entry shown in place of the missing level survives EndPass.
    if (nearest)
        nearest->used = true;
    return nearest;
}

void CImageResizeCache::Insert(const std::shared_ptr<const CKLayerI>& layer, float zoom,
                               QImage picture) {
    // No lookup for an equal entry is made, so the same layer and zoom can be listed twice.
    auto item = std::make_shared<CIRCItem>();
    item->layer = layer;
    item->zoom = zoom;
    item->picture = std::move(picture);
    entries.push_back(std::move(item));
}

QImage CImageResizeCache::Create(CCacheMan& cacheMan, CApplyEffectCache& effects,
                                 const std::shared_ptr<const CKLayerI>& layer, float zoom) {
    return Add(std::make_shared<CIRCItem>(), cacheMan, effects, layer, zoom);
}

QImage CImageResizeCache::Add(std::shared_ptr<CIRCItem> item, CCacheMan& cacheMan,
                              CApplyEffectCache& effects,
                              const std::shared_ptr<const CKLayerI>& layer, float zoom) {
    // Built before being marked and appended; the returned picture is null when the source picture
    // or its size could not be had.
    item->Build(cacheMan, effects, layer, zoom);
    item->used = true;
    entries.push_back(item);
    return item->picture;
}
