#pragma once

#include <QImage>

#include <memory>
#include <vector>

class CCacheMan;
class CKLayerI;

// Do two image layers show their picture the same way: the same key without
// regard to case, both or neither negative, and the same effective flips?
bool SameEffectKey(const CKLayerI& a, const CKLayerI& b);

// The picture as a layer with negative and the effective flips shows it:
// inverted, then mirrored, premultiplied. Uses only what it is given, so it
// may run on any thread.
QImage MakeEffectVariant(const QImage& picture, bool negative, bool flipVertical,
                         bool flipHorizontal);
// Whether the layer shows its picture other than as it is stored.
bool HasEffects(const CKLayerI& layer);
// The effective flips of a layer.
void EffectiveFlips(const CKLayerI& layer, bool& flipVertical, bool& flipHorizontal);

// One negative or mirrored variant of a picture, made from layer.
struct CAECItem {
    std::shared_ptr<const CKLayerI> layer;
    QImage picture;
    bool used = false;
};

// Keeps negative and mirrored copies of pictures so that every drawing path can
// treat a layer's picture as upright, unmirrored and ready to draw. A layer
// with neither negative nor flips gets the cache manager's picture itself.
// Entries go only at the end of a pass that asks for it.
class CApplyEffectCache {
public:
    // The picture to draw for the layer; a null image when the layer's picture
    // cannot be obtained. The image shares its pixels, so it stays valid however
    // long the caller keeps it.
    QImage GetPicture(CCacheMan& cacheMan, const std::shared_ptr<const CKLayerI>& layer);

    void BeginPass();
    // With remove, drops the entries this pass did not use.
    void EndPass(bool remove);

    bool InPass() const { return inPass; }
    const std::vector<std::shared_ptr<CAECItem>>& Entries() const { return entries; }

private:
    QImage MakeVariant(CCacheMan& cacheMan, const CKLayerI& layer) const;

    std::vector<std::shared_ptr<CAECItem>> entries;
    bool inPass = false;
};

using EffectCachePtr = std::shared_ptr<CApplyEffectCache>;

// Ends the cache's pass when it goes out of scope; unless keep is set, the
// entries the pass did not use are dropped.
class CApplyEffectCacheHandle {
public:
    CApplyEffectCacheHandle(CApplyEffectCache* cache, bool keep) : cache(cache), keep(keep) {}
    ~CApplyEffectCacheHandle() {
        if (cache)
            cache->EndPass(!keep);
    }
    CApplyEffectCacheHandle(const CApplyEffectCacheHandle&) = delete;
    CApplyEffectCacheHandle& operator=(const CApplyEffectCacheHandle&) = delete;

private:
    CApplyEffectCache* cache;
    bool keep;
};
