#pragma once

#include <QImage>

#include <memory>
#include <optional>
#include <vector>

class CApplyEffectCache;
class CCacheMan;
class CKLayerI;

// How a resized picture is drawn from the layer's: scaled by (scaleX, scaleY)
// times the zoom, every alpha multiplied by alpha, reductions averaged first
// when highQuality is set.
struct ResizeLook {
    float scaleX = 1;
    float scaleY = 1;
    bool highQuality = false;
    float alpha = 1;
};

// The look of the resize-cache picture of an image layer: its scale, its
// interpolation and its opacity.
ResizeLook LayerLook(const CKLayerI& layer);

// Draws from, the layer's picture with its effects applied, as the compositor
// draws an unturned layer at (0, 0), into a picture of just the size it covers.
// Null when that size is 0 or past the pixel memory ceiling. Uses only what it
// is given, so it may run on any thread.
QImage MakeResizedPicture(const QImage& from, float zoom, const ResizeLook& look);

// A layer's picture as it looks at one zoom: scaled by the layer's scale and
// the zoom, with its opacity applied, so that a repaint only copies it.
class CIRCItem {
public:
    virtual ~CIRCItem() = default;

    bool Matches(const CKLayerI& other, float otherZoom) const {
        return Compare(*layer, zoom, other, otherZoom);
    }
    // Same picture shown the same way, same interpolation, opacity and integer
    // size, and the same zoomed scale. Position and rotation do not count.
    virtual bool Compare(const CKLayerI& a, float zoomA, const CKLayerI& b, float zoomB) const;
    // Makes the picture; it stays null when it cannot be made (a size of 0, or
    // one past the pixel memory ceiling).
    virtual void Build(CCacheMan& cacheMan, CApplyEffectCache& effects,
                       const std::shared_ptr<const CKLayerI>& source, float atZoom);

    std::shared_ptr<const CKLayerI> layer;
    QImage picture;
    float zoom = 1;
    bool used = false;

protected:
    using Look = ResizeLook;
    // Keeps source and atZoom, and draws the source's picture that way into a
    // picture of just the size it covers, as the compositor draws an unturned
    // layer at (0, 0).
    void BuildScaled(CCacheMan& cacheMan, CApplyEffectCache& effects,
                     const std::shared_ptr<const CKLayerI>& source, float atZoom, const Look& look);
};

// Scaled pictures kept from one repaint to the next. A pass keeps exactly the
// entries it used: moving or turning a layer reuses its entry, any other change
// makes a new one and lets the old one go.
class CImageResizeCache {
public:
    virtual ~CImageResizeCache() = default;

    virtual void Clear();
    virtual void BeginPass();
    virtual void EndPass();
    // The picture of the first entry that matches, marked used; nothing when
    // none does. An entry whose picture could not be made gives a null image.
    virtual std::optional<QImage> Find(const CKLayerI& layer, float zoom);
    virtual QImage Create(CCacheMan& cacheMan, CApplyEffectCache& effects,
                          const std::shared_ptr<const CKLayerI>& layer, float zoom);

    // The entry made at the zoom nearest to zoom, the finer of two as near,
    // among those that show the layer the same way but at another zoom:
    // what can stand in, scaled, while the entry at zoom is being made. It is
    // marked used. Nothing when there is none.
    std::shared_ptr<const CIRCItem> FindNearest(const CKLayerI& layer, float zoom);
    // Takes in a picture made elsewhere, as Create would have made it; the
    // next pass keeps it when it uses it.
    void Insert(const std::shared_ptr<const CKLayerI>& layer, float zoom, QImage picture);

    bool InPass() const { return inPass; }
    const std::vector<std::shared_ptr<CIRCItem>>& Entries() const { return entries; }

protected:
    // Index of the first matching entry, or -1.
    int IndexOf(const CKLayerI& layer, float zoom) const;
    QImage Add(std::shared_ptr<CIRCItem> item, CCacheMan& cacheMan, CApplyEffectCache& effects,
               const std::shared_ptr<const CKLayerI>& layer, float zoom);

    std::vector<std::shared_ptr<CIRCItem>> entries;
    bool inPass = false;
};

// Ends the cache's pass when it goes out of scope, also when painting is left early.
class CImageResizeCacheHandle {
public:
    explicit CImageResizeCacheHandle(CImageResizeCache* cache) : cache(cache) {}
    ~CImageResizeCacheHandle() {
        if (cache)
            cache->EndPass();
    }
    CImageResizeCacheHandle(const CImageResizeCacheHandle&) = delete;
    CImageResizeCacheHandle& operator=(const CImageResizeCacheHandle&) = delete;

private:
    CImageResizeCache* cache;
};
