#pragma once

#include "render/ImageResizeCache.h"

// A picture reduced by one factor (one half, one quarter or one eighth) that
// stands in for a large picture while it is being changed. It carries neither
// the layer's scale nor its opacity: the painter applies both.
class CLRCItem : public CIRCItem {
public:
    // Same picture shown the same way and the same factor.
    bool Compare(const CKLayerI& a, float factorA, const CKLayerI& b, float factorB) const override;
    void Build(CCacheMan& cacheMan, CApplyEffectCache& effects,
               const std::shared_ptr<const CKLayerI>& source, float factor) override;
};

// A few reduced pictures in order of use, the most recent last. Passes never
// sweep it; only its capacity and Clear remove entries.
class CLowResCache : public CImageResizeCache {
public:
    explicit CLowResCache(int capacity) : capacity(capacity) {}

    void BeginPass() override { inPass = true; }
    void EndPass() override { inPass = false; }
    // A hit becomes the most recently used entry.
    std::optional<QImage> Find(const CKLayerI& layer, float factor) override;
    // After adding, drops the least recently used entries beyond the capacity.
    QImage Create(CCacheMan& cacheMan, CApplyEffectCache& effects,
                  const std::shared_ptr<const CKLayerI>& layer, float factor) override;

    int Capacity() const { return capacity; }

private:
    int capacity;
};

class CLowResCacheHandle : public CImageResizeCacheHandle {
public:
    explicit CLowResCacheHandle(CLowResCache* cache) : CImageResizeCacheHandle(cache) {}
};
