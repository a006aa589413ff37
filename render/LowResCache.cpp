#include "render/LowResCache.h"

#include "imaging/RasterTarget.h"
#include "model/KLayerI.h"
#include "render/ApplyEffectCache.h"
#include "render/Compositor.h"

#include <cmath>

bool CLRCItem::Compare(const CKLayerI& a, float factorA, const CKLayerI& b, float factorB) const {
    return SameEffectKey(a, b) && factorA == factorB;
}

void CLRCItem::Build(CCacheMan& cacheMan, CApplyEffectCache& effects,
                     const std::shared_ptr<const CKLayerI>& source, float factor) {
    layer = source;
    zoom = factor;
    const QImage from = effects.GetPicture(cacheMan, source);
    if (from.isNull())
        return;
    const int w = int(std::ceil(from.width() * factor));
    const int h = int(std::ceil(from.height() * factor));
    if (w <= 0 || h <= 0)
        return;
    QImage reduced(w, h, QImage::Format_ARGB32_Premultiplied);
    if (reduced.isNull())
        return;
    reduced.fill(Qt::transparent);
    // Plain bilinear: the copy only has to be quick to make.
    CRasterTarget target(reduced);
    target.DrawImage(from, QRectF(-0.5, -0.5, from.width(), from.height()),
                     ImageLayerMatrix(0, 0, from.width(), from.height(), factor, factor, false, 0));
    picture = reduced;
}

std::optional<QImage> CLowResCache::Find(const CKLayerI& layer, float factor) {
    const int index = IndexOf(layer, factor);
    if (index < 0)
        return std::nullopt;
    auto entry = entries[index];
    entries.erase(entries.begin() + index);
    entry->used = true;
    entries.push_back(entry);
    return entry->picture;
}

QImage CLowResCache::Create(CCacheMan& cacheMan, CApplyEffectCache& effects,
                            const std::shared_ptr<const CKLayerI>& layer, float factor) {
    const QImage picture = Add(std::make_shared<CLRCItem>(), cacheMan, effects, layer, factor);
    // A capacity of 0 or less keeps nothing, yet the caller still gets its picture.
    while (!entries.empty() && int(entries.size()) > capacity)
        entries.erase(entries.begin());
    return picture;
}
