#include "render/LowResCache.h"

#include "render/ApplyEffectCache.h"

bool CLRCItem::Compare(const CKLayerI& a, float factorA, const CKLayerI& b, float factorB) const {
    return SameEffectKey(a, b) && factorA == factorB;
}

// Unscaled and opaque: the painter applies both. Plain bilinear, as the copy
// only has to be quick to make.
void CLRCItem::Build(CCacheMan& cacheMan, CApplyEffectCache& effects,
                     const std::shared_ptr<const CKLayerI>& source, float factor) {
    BuildScaled(cacheMan, effects, source, factor, Look{});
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
