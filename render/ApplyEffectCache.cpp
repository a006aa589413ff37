/*
 * Supplies each layer's picture with its negative and flips applied, caching variants by image
 * key, negative flag and effective flips. Layers without effects get the cache manager's bitmap
 * directly and add no entry. BeginPass clears every used mark, GetPicture marks each entry it
 * returns or creates, and EndPass with remove drops the unmarked entries.
 */
#include "render/ApplyEffectCache.h"

#include "imaging/CacheMan.h"
#include "model/KLayerI.h"

namespace {

struct Flips {
    bool vertical = false;
    bool horizontal = false;
};

Flips FlipsOf(const CKLayerI& layer) {
    // The rotation angle is read but dropped; only the flips matter here.
    float angle = 0;
    Flips flips;
    layer.GetEffectiveRotation(angle, flips.vertical, flips.horizontal);
    return flips;
}

} // namespace

bool SameEffectKey(const CKLayerI& a, const CKLayerI& b) {
    const Flips fa = FlipsOf(a);
    const Flips fb = FlipsOf(b);
    return a.imageKey.compare(b.imageKey, Qt::CaseInsensitive) == 0 && a.negative == b.negative &&
           fa.vertical == fb.vertical && fa.horizontal == fb.horizontal;
}

QImage CApplyEffectCache::GetPicture(CCacheMan& cacheMan,
                                     const std::shared_ptr<const CKLayerI>& layer) {
    const Flips flips = FlipsOf(*layer);
    // With no effects the stored bitmap is drawn as it is, so nothing is cached.
    if (!layer->negative && !flips.vertical && !flips.horizontal) {
        const BitmapPtr holder = cacheMan.GetImage(layer->imageKey);
        return holder ? holder->Bitmap() : QImage();
    }
    // A hit is marked used, so this pass's EndPass keeps it.
    for (const auto& entry : entries) {
        if (SameEffectKey(*entry->layer, *layer)) {
            entry->used = true;
            return entry->picture;
        }
    }
    QImage picture = MakeVariant(cacheMan, *layer);
    // A failed variant is not cached, so the next call tries again.
    if (picture.isNull())
        return picture;
    // The entry holds the layer, keeping it alive as long as the entry lasts, and starts marked
    // used.
    entries.push_back(std::make_shared<CAECItem>(CAECItem{layer, picture, true}));
    return picture;
}

// The negative first, then the mirror, which commutes with it. Variants are
// kept premultiplied: they are only ever drawn, and drawing them is faster so.
QImage MakeEffectVariant(const QImage& source, bool negative, bool flipVertical,
                         bool flipHorizontal) {
    QImage picture = source;
    if (negative) {
        CBitmapHolder inverted;
        // If inverting fails, the caller gets a null image.
        if (!inverted.CopyNegativeFrom(picture))
            return {};
        picture = inverted.Bitmap();
    }
    if (flipVertical || flipHorizontal)
        picture = picture.mirrored(flipHorizontal, flipVertical);
    picture.convertTo(QImage::Format_ARGB32_Premultiplied); // in place: the copy is ours alone
    return picture;
}

bool HasEffects(const CKLayerI& layer) {
    const Flips flips = FlipsOf(layer);
    return layer.negative || flips.vertical || flips.horizontal;
}

void EffectiveFlips(const CKLayerI& layer, bool& flipVertical, bool& flipHorizontal) {
    const Flips flips = FlipsOf(layer);
    flipVertical = flips.vertical;
    flipHorizontal = flips.horizontal;
}

QImage CApplyEffectCache::MakeVariant(CCacheMan& cacheMan, const CKLayerI& layer) const {
    const BitmapPtr source = cacheMan.GetImage(layer.imageKey);
    if (!source || !source->HasBitmap())
        return {};
    const Flips flips = FlipsOf(layer);
    return MakeEffectVariant(source->Bitmap(), layer.negative, flips.vertical, flips.horizontal);
}

void CApplyEffectCache::BeginPass() {
    for (const auto& entry : entries)
        entry->used = false;
    inPass = true;
}

void CApplyEffectCache::EndPass(bool remove) {
    if (remove)
        std::erase_if(entries, [](const auto& entry) { return !entry->used; });
    inPass = false;
}
