#pragma once

#include "model/KLayer.h"

// A picture placed on the canvas. The layer holds no pixels: it names its picture
// file in the document's temporary store by imageKey, and the cache manager decodes
// that file on demand. Its rectangle is (x, y) with the float size natural size
// times scale; width and height keep the integer size the panes show.
class CKLayerI : public CKLayer {
public:
    explicit CKLayerI(std::shared_ptr<CCacheMan> cacheMan) : CKLayer(std::move(cacheMan)) {}

    LayerPtr Clone() const override;
    // A clone with its own copy of the picture file under a fresh key; empty
    // when the file cannot be copied.
    LayerPtr Duplicate() const override;
    bool Equals(const CKLayer& other) const override;
    int GetType() const override { return LayerTypeImage; }
    void SerializeRecord(CArchive& ar, bool internal) override;
    QString GetDisplayName() const override;

    bool HasPendingGeometry() const override { return hasPendingGeometry; }
    void ClearPendingGeometry() override { hasPendingGeometry = false; }
    QRect GetBounds() const override;
    KRectF GetRectF() const override;
    KRectF GetPendingRectF() const override;
    float GetRotation() const override { return rotation; }

    void SetPivotAt(KPointF point) override;
    void ClearPivot() override { hasPivot = false; }
    bool HasPivot() const override { return hasPivot; }

    // The turn to draw with: a turn within one degree of a half turn becomes both
    // flips plus a small residual turn, so flipped copies can be shared. Returns
    // whether the turn was folded that way.
    bool GetEffectiveRotation(float& angle, bool& flipV, bool& flipH) const;

    // Moves the layer so that its own pivot lands on the canvas point pivot when
    // the layer is turned by degrees.
    void AnchorToPivot(KPointF pivot, float degrees);

    // Typed sizes and scales keep the integer size and the scale coupled; with
    // keepAspect the other axis takes the same scale.
    void SetWidthValue(int32_t w, bool keepAspect);
    void SetHeightValue(int32_t h, bool keepAspect);
    void SetScaleXValue(float s, bool keepAspect);
    void SetScaleYValue(float s, bool keepAspect);

    // Is a change of the layer shown while it happens (the layer is live-editable):
    // reduced copies are allowed, or the picture is small enough to draw at full
    // resolution.
    bool CanShowLive(bool useLowRes, int64_t pixelsRealTime) const;

    // A drag of a picture that is not live-editable changes a pending geometry
    // that is committed when the drag ends.
    void BeginPendingGeometry();
    void CommitPendingGeometry();

    QString name;
    QString imageKey;
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    float scaleX = 1;
    float scaleY = 1;
    bool interpolate = false;
    float opacity = 100;
    float rotation = 0;
    bool flipVertical = false;
    bool flipHorizontal = false;
    bool negative = false;
    bool hasPendingGeometry = false;
    int32_t pendingX = 0;
    int32_t pendingY = 0;
    int32_t pendingWidth = 0;
    int32_t pendingHeight = 0;
    float pendingScaleX = 1;
    float pendingScaleY = 1;
    bool positionUndetermined = false;
    bool hasPivot = false;
    float layerPivotX = 0;
    float layerPivotY = 0;

private:
    void SetScaleX(float s);
    void SetScaleY(float s);
};

using ImageLayerPtr = std::shared_ptr<CKLayerI>;

class CBitmapHolder;

// A new layer showing a decoded picture (pasted or dropped data), or else the
// picture file at path, which the cache manager stores under a new key. The
// layer is named after the last part of path. Empty when the picture cannot be
// decoded or stored.
ImageLayerPtr CreateImageLayer(const std::shared_ptr<CCacheMan>& cacheMan,
                               const std::shared_ptr<CBitmapHolder>& bitmap, const QString& path);

// Integer size for a scaled length: a product that overshoots a whole number by
// less than a ten-thousandth of its value rounds down to it, anything more rounds up.
int32_t SizeFromScale(float v);
